/*
 * Prints the recorder's two-line banner, each part in its own console colours, restoring the
 * colours found at the start after each line.
 */
#include "replay/recorder/banner.h"

#include <cstdio>

#include "platform/console.h"

namespace reelwick {
namespace {

constexpr std::uint16_t kTitleColours = 0xC9; // bright blue on bright red
constexpr std::uint16_t kCreditColours = 0xC0; // black on bright red
constexpr std::uint16_t kSiteColours = 0x9C; // bright red on bright blue

constexpr const char* kAuthorCredit = "the Reelwick crew";
constexpr const char* kSiteInvitation = "Visit the Harbinet homepage for news and updates!";

} // namespace

void writeBanner()
{
    std::printf("\t\t");
    // Saved before any colour change, so both lines return the console to the caller's colours
    // rather than the title's.
    const platform::ConsoleAttributes saved = platform::CurrentConsoleAttributes();
    platform::SetConsoleTextAttribute(kTitleColours);
    std::printf(" >> F07 ReelwickRecorder by ");
    platform::SetConsoleTextAttribute(kCreditColours);
    std::printf("%s", kAuthorCredit);
    // The closing marks go back to the title colours after the credit.
    platform::SetConsoleTextAttribute(kTitleColours);
    std::printf(" <<\n\n");
    platform::RestoreConsoleAttributes(saved);

    std::printf("\t\t\t");
    platform::SetConsoleTextAttribute(kSiteColours);
    std::printf("%s\n\n", kSiteInvitation);
    platform::RestoreConsoleAttributes(saved);
}

} // namespace reelwick
