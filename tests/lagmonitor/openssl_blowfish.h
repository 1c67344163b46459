#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// Blowfish from OpenSSL, a coder that is not ours, to check ours against.
namespace lagmonitor::test {

using Block = std::array<std::uint8_t, 8>;

Block OpenSslEncryptBlock(std::string_view key, const Block& plain);

// The log file's chaining, written with OpenSSL's block cipher: encrypts
// (or decrypts, by the reader's rule) with the IV made from eight 0xFF bytes.
std::string OpenSslEncodeLog(std::string_view key, std::string_view plain);
std::string OpenSslDecodeLog(std::string_view key, std::string_view encrypted);

} // namespace lagmonitor::test
