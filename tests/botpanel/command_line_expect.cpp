/*
 * SameCommandLine compares two command lines byte for byte. On a difference, it reports the offset
 * of the first differing byte, both lengths and both texts. Each text goes first through Masked
 * and then through Printable, so the secret never appears and the banner's control bytes stay
 * visible.
 */
#include "command_line_expect.h"

#include <algorithm>
#include <cstdio>

namespace botpanel::testing {
namespace {

// Every run of four or more characters of the secret is masked, so a cut or
// shifted secret is hidden too.
std::string Masked(std::string text, const std::string& secret)
{
    constexpr std::size_t kShortestRun = 4;
    // Runs are masked longest first, from the whole secret down to four characters. With the
    // secret abcdef, xbcdey becomes x****y. A secret shorter than four characters masks nothing.
    for (std::size_t length = secret.size(); length >= kShortestRun && length <= secret.size(); --length) {
        for (std::size_t start = 0; start + length <= secret.size(); ++start) {
            const std::string run = secret.substr(start, length);
            for (auto at = text.find(run); at != std::string::npos; at = text.find(run, at + length))
                text.replace(at, length, std::string(length, '*'));
        }
    }
    return text;
}

// Control characters (the banner's colour codes) shown as \xNN.
std::string Printable(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20) {
            char code[5];
            std::snprintf(code, sizeof code, "\\x%02X", byte);
            out += code;
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

::testing::AssertionResult SameCommandLine(
    const std::string& actual, const std::string& expected, const std::string& secret)
{
    if (actual == expected)
        return ::testing::AssertionSuccess();
    // When one text is a prefix of the other, the offset is the shorter length.
    const auto mismatch = std::mismatch(actual.begin(), actual.end(), expected.begin(), expected.end());
    return ::testing::AssertionFailure() << "command lines differ at byte " << (mismatch.first - actual.begin())
                                         << " (lengths " << actual.size() << " and " << expected.size()
                                         << "), the password masked:\n  actual:   " << Printable(Masked(actual, secret))
                                         << "\n  expected: " << Printable(Masked(expected, secret));
}

} // namespace botpanel::testing
