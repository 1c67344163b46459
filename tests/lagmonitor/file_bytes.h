/*
 * Writes and reads whole files in binary mode, so CR LF and NUL bytes pass through unchanged for
 * byte-for-byte comparisons.
 */
#pragma once

#include <fstream>
#include <iterator>
#include <string>

namespace lagmonitor::test {

// Whole files as bytes.
inline void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

} // namespace lagmonitor::test
