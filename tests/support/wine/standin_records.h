#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

// One poke as the stand-in DDE server recorded it.
struct ReceivedPoke {
    std::string item;
    unsigned format = 0; // clipboard format, 1 = CF_TEXT
    std::string data; // exactly as received, a terminating zero included
    bool operator==(const ReceivedPoke&) const = default;
};

// Every poke in the record file, in order; empty when there is no file.
// Throws std::runtime_error on a damaged record.
std::vector<ReceivedPoke> ReadPokes(const std::filesystem::path& recordFile);

// What the command-line echo program wrote.
struct EchoRecord {
    unsigned long windowsPid = 0;
    std::filesystem::path currentFolder; // the Linux path Wine maps it to
    std::string commandLine; // GetCommandLineA(), byte for byte
};

// Waits until the echo program's file appears (it is renamed into place
// whole) and reads it; nullopt when none comes within the time.
std::optional<EchoRecord> WaitForEcho(const std::filesystem::path& file, std::chrono::milliseconds timeout);

} // namespace testsupport
