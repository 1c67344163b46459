#include "standin_commands.h"

#include "standin_memory.h"
#include "standin_window.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <vector>

namespace standin {
namespace {

// "get text" always returns 50 bytes as 100 hex digits, and "set text" accepts at most 50 bytes.
constexpr std::size_t kTextWidth = 50;

// One checked write from a "set" line, held back until the whole line has been validated.
struct Write {
    std::uint64_t address = 0;
    std::vector<unsigned char> bytes;
};

// Base 0 reads "0x10" as hex, "16" as decimal and a leading 0 as octal. The whole text must be
// consumed, and errno catches overflow.
bool ParseAddress(const std::string& text, std::uint64_t& address)
{
    errno = 0;
    char* end = nullptr;
    address = std::strtoull(text.c_str(), &end, 0);
    return errno == 0 && end != text.c_str() && *end == '\0';
}

// Needs an even length of at most 100 digits, and each pair must be two hex digits, e.g. "4142"
// gives 0x41 0x42. An empty value gives no bytes.
bool ParseHex(const std::string& text, std::vector<unsigned char>& bytes)
{
    if (text.size() % 2 != 0 || text.size() / 2 > kTextWidth) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); i += 2) {
        char pair[3] = { text[i], text[i + 1], '\0' };
        char* end = nullptr;
        const unsigned long value = std::strtoul(pair, &end, 16);
        if (end != pair + 2) {
            return false;
        }
        bytes.push_back(static_cast<unsigned char>(value));
    }
    return true;
}

// The bytes a form/value pair stands for; empty text when invalid.
std::string Encode(const std::string& form, const std::string& value, std::vector<unsigned char>& bytes)
{
    // int values are range-checked, so "2147483648" is refused, and base 0 lets "0x10" mean 16.
    // The bytes are in native order, the same order a 32-bit read at that address uses.
    char* end = nullptr;
    errno = 0;
    if (form == "int") {
        const long long number = std::strtoll(value.c_str(), &end, 0);
        if (errno != 0 || end == value.c_str() || *end != '\0' || number < INT32_MIN || number > INT32_MAX) {
            return "bad int " + value;
        }
        const std::int32_t narrow = static_cast<std::int32_t>(number);
        bytes.resize(4);
        std::memcpy(bytes.data(), &narrow, 4);
        return {};
    }
    if (form == "float") {
        // Accepts anything strtof reads, such as "1.5", "1e3" or "inf", but nothing may follow it.
        const float number = std::strtof(value.c_str(), &end);
        if (end == value.c_str() || *end != '\0') {
            return "bad float " + value;
        }
        bytes.resize(4);
        std::memcpy(bytes.data(), &number, 4);
        return {};
    }
    if (form == "text") {
        return ParseHex(value, bytes) ? std::string() : "bad text " + value;
    }
    return "unknown form " + form;
}

// The whole width is checked before any read. Answers look like "ok 42", "ok 1.5", or "ok"
// followed by 100 hex digits.
std::string Get(const std::string& form, std::uint64_t address)
{
    const std::size_t width = form == "text" ? kTextWidth : 4;
    if (!Inside(address, width)) {
        return "error outside the game's memory";
    }
    const unsigned char* at = reinterpret_cast<const unsigned char*>(address);
    char text[2 * kTextWidth + 1] = {};
    if (form == "int") {
        std::int32_t value = 0;
        std::memcpy(&value, at, 4);
        std::snprintf(text, sizeof text, "%d", value);
    } else if (form == "float") {
        float value = 0;
        std::memcpy(&value, at, 4);
        std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    } else if (form == "text") {
        for (std::size_t i = 0; i < kTextWidth; ++i) {
            // Each call writes two digits and a terminator, which the next pair then overwrites.
            // The buffer holds 100 digits plus the final terminator.
            std::snprintf(text + 2 * i, 3, "%02x", at[i]);
        }
    } else {
        return "error unknown form " + form;
    }
    return std::string("ok ") + text;
}

} // namespace

std::string CommandRunner::Run(std::string_view line)
{
    std::istringstream words { std::string(line) };
    std::string command;
    words >> command;
    // Every triple is parsed and checked before the copy loop, so any error answers without
    // writing anything.
    if (command == "set") {
        std::vector<Write> writes;
        std::string form, addressText, value;
        while (words >> form) {
            if (!(words >> addressText >> value)) {
                return "error incomplete set";
            }
            Write write;
            if (!ParseAddress(addressText, write.address)) {
                return "error bad address " + addressText;
            }
            if (std::string why = Encode(form, value, write.bytes); !why.empty()) {
                return "error " + why;
            }
            if (!Inside(write.address, write.bytes.size())) {
                return "error outside the game's memory " + addressText;
            }
            writes.push_back(std::move(write));
        }
        // "set" on its own is refused.
        if (writes.empty()) {
            return "error nothing to set";
        }
        for (const Write& write : writes) {
            std::memcpy(reinterpret_cast<void*>(write.address), write.bytes.data(), write.bytes.size());
        }
        return "ok";
    }
    if (command == "get") {
        std::string form, addressText;
        std::uint64_t address = 0;
        if (!(words >> form >> addressText) || !ParseAddress(addressText, address)) {
            return "error usage: get int|float|text ADDR";
        }
        return Get(form, address);
    }
    if (command == "iconify") {
        window_.Iconify();
        return "ok";
    }
    if (command == "restore") {
        window_.Restore();
        return "ok";
    }
    if (command == "exit") {
        exitRequested_ = true;
        return "bye";
    }
    return "error unknown command " + command;
}

} // namespace standin
