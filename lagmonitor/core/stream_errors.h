#pragma once

#include <stdexcept>
#include <string>

// Errors of the file and stream coders.
namespace lagmonitor {

class EStreamError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A file that cannot be opened: names the file and the system's reason.
class EFOpenError : public EStreamError {
public:
    EFOpenError(const std::string& path, const std::string& reason)
        : EStreamError("Cannot open file \"" + path + "\". " + reason)
    {
    }
};

// A file that cannot be created: names the file and the system's reason.
class EFCreateError : public EStreamError {
public:
    EFCreateError(const std::string& path, const std::string& reason)
        : EStreamError("Cannot create file \"" + path + "\". " + reason)
    {
    }
};

// A read that delivered no byte while bytes remained.
class EReadError : public EStreamError {
public:
    EReadError()
        : EStreamError("Stream read error")
    {
    }
};

// A write that took fewer bytes than given.
class EWriteError : public EStreamError {
public:
    EWriteError()
        : EStreamError("Stream write error")
    {
    }
};

} // namespace lagmonitor
