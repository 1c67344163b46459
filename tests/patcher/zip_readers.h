#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

// One entry of a zip archive as a reader that is not ours sees it.
struct ZipEntryInfo {
    std::string name;
    int method = -1; // 0 stored, 8 deflated
    std::uint64_t size = 0;
    std::uint32_t dosDateTime = 0; // DOS date in the high, time in the low 16 bits
    std::uint32_t externalAttributes = 0;
    std::string content;
};

// The entries in archive order, read and CRC-checked by python3's zipfile;
// none when python3 finds the file is not a valid archive. Without content,
// the entries as the central directory lists them, none read.
std::optional<std::vector<ZipEntryInfo>> ReadZipWithPython(
    const std::filesystem::path& archive, bool withContent = true);

// The output of `unzip -t` and whether it reported no errors.
struct UnzipTest {
    bool passed = false;
    std::string output;
};
UnzipTest TestZipWithUnzip(const std::filesystem::path& archive);

} // namespace testsupport
