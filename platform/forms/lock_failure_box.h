#pragma once

#include <string>

namespace platform {
struct LockFailure;
}

namespace platform::forms {

// The end of a program whose one-instance lock cannot be made: an error box,
// captioned with the program's name, that says so with the folder and the
// reason, shown before anything else of the program. Makes the application
// object the box needs from the program's arguments; gives the program's
// exit status, 1.
int ShowLockFailure(int& argc, char** argv, const std::string& program, const LockFailure& failure);

} // namespace platform::forms
