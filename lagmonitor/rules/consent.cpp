/*
 * Keeps the one-time consent as a string value under a key of the local-machine hive. ConsentGiven
 * reads the value, RecordConsent stores the user's answer, and ConsentNotice gives the text shown
 * before the question. Both registry functions reach the value through Key::Create. When no key
 * comes back, the read counts as no consent and the write reports failure.
 */
#include "lagmonitor/rules/consent.h"

#include "lagmonitor/rules/message_texts.h"
#include "platform/registry.h"

namespace lagmonitor {

using platform::registry::Hive;
using platform::registry::Key;

bool ConsentGiven()
{
    const auto key = Key::Create(Hive::LocalMachine, kConsentKey);
    // A missing value becomes "" here. That, "Declined" and any other text all count as no
    // consent, because only an exact, case-sensitive "Accepted" passes.
    return key && key->ReadString(kConsentValue).value_or("") == "Accepted";
}

bool RecordConsent(bool accepted)
{
    const auto key = Key::Create(Hive::LocalMachine, kConsentKey);
    // A refusal is stored as "Declined" rather than left unwritten, yet ConsentGiven reads it the
    // same as no answer at all.
    return key && key->WriteString(kConsentValue, accepted ? "Accepted" : "Declined");
}

std::string ConsentNotice()
{
    // JoinLines puts the "\n\r" pair between the notice's lines. DisplayLines turns each pair back
    // into a single line feed.
    return JoinLines({
        "*** Pingrove ***",
        "*** THIS MESSAGE WILL ONLY BE SHOWN ONCE - READ IT CAREFULLY ***",
        "",
        "By pressing \"Yes\" you accept the following terms.",
        "",
        "No Warranty",
        "This programme is provided \"AS IS\", with absolutely no warranty of any kind.",
        "The whole risk as to the quality and performance of the programme lies with you.",
        "Should the programme prove defective, you bear the cost of all necessary servicing,",
        "repair or correction. Neither the developers nor any other party are liable for any",
        "damages arising from the use of the programme or from being unable to use it.",
        "You may make copies of the programme and pass them on, provided that all notices",
        "about the absence of warranty stay intact.",
        "",
        "Detection and monitoring",
        "While it runs, the programme logs system information of your computer in order to",
        "detect whether a player cheats (for example by producing lags wilfully). It logs:",
        "- the running processes,",
        "- connection information (network IPs, network adapters),",
        "- all information entered in the programme,",
        "- system information such as time and date.",
        "No information is given to third persons or any other party.",
        "",
        "Press \"Yes\" to accept these terms, otherwise press \"No\".",
    });
}

} // namespace lagmonitor
