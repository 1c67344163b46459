#pragma once

#include <string>
#include <string_view>

namespace standin {

class GameWindow;

// The stand-in's control channel: one command per line, one answer per line.
//   set int ADDR N | float ADDR X | text ADDR HEX  [... more triples]   -> ok
//   get int|float|text ADDR                        -> ok VALUE (text: 50 bytes as hex)
//   iconify | restore                              -> ok
//   exit                                           -> bye
// A text is written raw (nothing added, so no zero byte unless given). A set
// writes nothing unless every triple is valid. Failures answer "error WHY".
class CommandRunner {
public:
    explicit CommandRunner(GameWindow& window)
        : window_(window)
    {
    }

    std::string Run(std::string_view line);
    bool exitRequested() const { return exitRequested_; }

private:
    GameWindow& window_;
    bool exitRequested_ = false;
};

} // namespace standin
