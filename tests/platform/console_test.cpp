/*
 * Checks how console attributes turn into ANSI colour sequences and that these are written only to
 * a terminal: a pseudo-terminal receives the colour and the reset, while a temporary file gets the
 * text alone.
 */
#include "platform/console.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

TEST(ConsoleTest, AttributeBitsToSgr)
{
    struct Case {
        std::uint16_t attributes;
        const char* sequence;
    };
    // The table expects the low four bits to choose the foreground and the high four the
    // background, with the 8 bit of a nibble selecting the bright codes: 0x9C gives 91 in front
    // and 104 behind.
    const Case cases[] = {
        { 0xC9, "\x1b[0;94;101m" }, // bright blue on bright red
        { 0xC0, "\x1b[0;30;101m" }, // black on bright red
        { 0x9C, "\x1b[0;91;104m" }, // bright red on bright blue
        { 0x07, "\x1b[0;37;40m" }, // the usual grey on black
        { 0x0F, "\x1b[0;97;40m" }, { 0x2A, "\x1b[0;92;42m" }, // green on green
        { 0x63, "\x1b[0;36;43m" }, // cyan on yellow
        { 0x5E, "\x1b[0;93;45m" }, // yellow on magenta
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::ConsoleAttributeSequence(c.attributes), c.sequence) << std::hex << c.attributes;
    }
}

std::string ReadAll(int fd)
{
    std::string text;
    char buffer[256];
    for (;;) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got <= 0)
            break;
        text.append(buffer, static_cast<std::size_t>(got));
    }
    return text;
}

TEST(ConsoleTest, TerminalGetsColoursAndTheResetAfterwards)
{
    // A pseudo-terminal makes the slave side count as a terminal, and the master side reads back
    // exactly what was written to it.
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    std::FILE* terminal = std::fopen(ptsname(master), "w");
    ASSERT_NE(terminal, nullptr);

    const platform::ConsoleAttributes saved = platform::CurrentConsoleAttributes();
    platform::SetConsoleTextAttribute(0xC9, terminal);
    std::fputs("text", terminal);
    platform::RestoreConsoleAttributes(saved, terminal);
    std::fclose(terminal);

    // Non-blocking, so ReadAll stops when no more bytes wait instead of hanging on the master.
    fcntl(master, F_SETFL, O_NONBLOCK);
    const std::string seen = ReadAll(master);
    close(master);
    EXPECT_EQ(seen, "\x1b[0;94;101mtext\x1b[0m");
}

TEST(ConsoleTest, RedirectedOutputStaysPlain)
{
    // tmpfile is not a terminal, so neither call may write a sequence.
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    platform::SetConsoleTextAttribute(0xC9, file);
    std::fputs("text", file);
    platform::RestoreConsoleAttributes(platform::CurrentConsoleAttributes(), file);
    std::rewind(file);
    char buffer[64] = {};
    const std::size_t got = std::fread(buffer, 1, sizeof buffer - 1, file);
    std::fclose(file);
    EXPECT_EQ(std::string(buffer, got), "text");
}

} // namespace
