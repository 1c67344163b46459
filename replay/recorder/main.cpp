// ReelwickRecorder: asks for a demo name and the two players' names, then
// samples the running game every 250 ms and appends one record to the demo
// for every sample taken while the match clock runs. It runs until it is
// ended from outside.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>

#include "common/game_access.h"
#include "platform/clock.h"
#include "platform/file_size_limit.h"
#include "replay/demo_header.h"
#include "replay/demo_writer.h"
#include "replay/recorder/answers.h"
#include "replay/recorder/banner.h"
#include "replay/recorder/sample.h"
#include "replay/session_id.h"

namespace {

constexpr std::uint32_t kSamplePeriodMs = 250;

std::optional<std::string> prompt(const char* text)
{
    std::printf("%s", text);
    std::fflush(stdout);
    std::optional<std::string> answer = reelwick::readAnswer(stdin);
    std::printf("\n");
    return answer;
}

} // namespace

int main()
{
    platform::LetWritesPastTheSizeLimitFail();
    // The one thing said after start-up: that the game's memory cannot be
    // opened, and why, rather than a recorder that silently records nothing.
    common::SetAccessRefusedNotice([](const std::string& text) {
        std::printf("\n%s\n", text.c_str());
        std::fflush(stdout);
    });
    reelwick::writeBanner();

    const std::optional<std::string> fileName = prompt("Enter filename: ");
    const std::optional<std::string> hostName = fileName ? prompt("Enter hostname: ") : std::nullopt;
    const std::optional<std::string> clientName = hostName ? prompt("Enter Clientname: ") : std::nullopt;
    if (!clientName) {
        // The input ended before all three answers: nothing to record.
        std::fflush(stdout);
        return 0;
    }
    std::printf("\n");

    const std::string demoName = *fileName + ".f07d";

    const std::time_t now = std::time(nullptr);
    const std::tm local = platform::LocalTime(now);
    const replay::SessionId session = replay::SessionId::Generate(static_cast<std::uint32_t>(now));

    std::printf("Starttime: %.2d.%.2d.%d %.2d:%.2d:%.2d \n", local.tm_mday, local.tm_mon + 1, local.tm_year + 1900,
        local.tm_hour, local.tm_min, local.tm_sec);
    std::printf("\nSession-ID   : %s \n", replay::SessionHex(session.Text()).c_str());

    // Created before the start is announced, so a name the file system
    // refuses is reported instead of a start that never happened.
    std::optional<replay::DemoWriter> demo = replay::DemoWriter::Create(demoName);
    if (!demo) {
        const int error = errno;
        std::fflush(stdout);
        std::fprintf(stderr, "\nThe demo file %s cannot be created: %s\n", demoName.c_str(), std::strerror(error));
        return 1;
    }

    std::printf("\nReelwick successfully started.\nThe demo of this match will be saved as %s\n", demoName.c_str());
    std::fflush(stdout);
    demo->WriteHeader(replay::DemoHeader { *hostName, *clientName, session });

    for (;;) {
        if (const std::optional<replay::DemoRecord> record = reelwick::takeSample()) {
            demo->AppendRecord(*record);
        }
        platform::SleepMs(kSamplePeriodMs);
    }
}
