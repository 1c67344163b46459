/*
 * Checks that stored log lines decode back to their plain text and that a whole Blowfish-encrypted
 * log reads back line by line. StoredLine builds lines the way the log writer stores them, so the
 * decoder is tested against input made apart from it.
 */
#include "lagmonitor/core/log_decoder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "lagmonitor/core/cipher.h"
#include "lagmonitor/core/coder_decoder.h"
#include "tests/support/files/file_bytes.h"
#include "tests/support/files/scratch_folder.h"

namespace lagmonitor {
namespace {

constexpr char kPassword[] = "QuietHarborSun";

// A plain line as the log writer stores it: three decimal digits per byte,
// scrambled in form 0.
std::string StoredLine(const std::string& plain)
{
    std::string digits;
    char code[4];
    for (const char c : plain) {
        // %03u writes each byte 0..255 as exactly three digits, so 's' becomes "115".
        std::snprintf(code, sizeof code, "%03u", static_cast<unsigned>(static_cast<unsigned char>(c)));
        digits += code;
    }
    std::string stored;
    ScrambleText(digits, true, 0, stored);
    return stored;
}

TEST(DecodeStoredLine, GivesThePlainLineBack)
{
    const std::string plain = "s: Version: 1.8";
    // Form-0 output holds only '%', letters and digits, so CR LF can separate stored lines.
    EXPECT_EQ(StoredLine(plain).find_first_not_of("%0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"),
        std::string::npos);
    EXPECT_EQ(DecodeStoredLine(StoredLine(plain)), plain);
    EXPECT_EQ(DecodeStoredLine(""), "");
    // A stored line cut short no longer holds whole three-digit codes.
    EXPECT_EQ(DecodeStoredLine(StoredLine(plain).substr(0, 1)), std::nullopt);
}

TEST(ReadLogFile, ReadsBackEveryLineOfAnEncryptedLog)
{
    testsupport::ScratchFolder folder;
    // The fourth line is given its full length of 25 so that its NUL and its 0xE9 bytes are kept.
    const std::vector<std::string> lines = {
        "s: Version: 1.8",
        "p: 12:00:05 - Reply from 127.0.0.1: bytes=32 time=12ms",
        "b: 12:00:06 - Download: 1,25 KB/s",
        std::string("f: 12:00:07 - \xE9t\xE9, \0x, []", 25),
        "h: 12:00:08 - 0123456789abcdef0123456789abcdef",
    };
    std::string log;
    for (const std::string& line : lines)
        log += StoredLine(line) + "\r\n";
    testsupport::WriteWholeFile(folder.File("windows_pg.dll"), log);
    // The plain stored lines are written first and then encrypted into the .pgr file that
    // ReadLogFile opens.
    TCipher_Blowfish(kPassword).EncodeFileTo(folder.File("windows_pg.dll"), folder.File("7_1.pgr"));

    EXPECT_EQ(ReadLogFile(folder.File("7_1.pgr"), kPassword), lines);
    // A wrong password and a missing file both throw std::runtime_error.
    EXPECT_THROW(ReadLogFile(folder.File("7_1.pgr"), "WrongPassword!"), std::runtime_error);
    EXPECT_THROW(ReadLogFile(folder.File("missing.pgr"), kPassword), std::runtime_error);
}

} // namespace
} // namespace lagmonitor
