#pragma once

#include <string>

// The one-time consent to the programme's terms and its monitoring, kept in
// the registry of the suite.
namespace lagmonitor {

inline constexpr const char* kConsentKey = "Software\\Ostrevane\\Pingrove\\Version: 1.8";
inline constexpr const char* kConsentValue = "LicenseAgreement";
inline constexpr const char* kConsentCaption = "Pingrove - Important Notice - License Agreement";

// True when the value reads "Accepted"; anything else, or no value, or a key
// that cannot be opened, is no consent.
bool ConsentGiven();

// Writes "Accepted" or "Declined"; false when the value cannot be written.
bool RecordConsent(bool accepted);

// The notice's text, its lines joined by the program's line break.
std::string ConsentNotice();

} // namespace lagmonitor
