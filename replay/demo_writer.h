#pragma once

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "replay/demo_header.h"
#include "replay/demo_record.h"

namespace replay {

// Owns a demo file open for writing. Everything written is flushed at once,
// so a reader of the growing file always sees whole writes.
class DemoWriter {
public:
    // Creates the file, or empties an existing one. None when the file cannot
    // be created; errno then tells why.
    static std::optional<DemoWriter> Create(const std::string& path);

    bool WriteHeader(const DemoHeader& header);
    bool AppendRecord(const DemoRecord& record);

private:
    struct Closer {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    explicit DemoWriter(std::FILE* file)
        : file_(file)
    {
    }
    bool WriteAndFlush(const std::string& text);

    std::unique_ptr<std::FILE, Closer> file_;
};

} // namespace replay
