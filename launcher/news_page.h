#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>

namespace platform {
class HttpClient;
}

namespace launcher {

inline constexpr const char* kAdvertisementPath = "/pafiledb/uploads/launcher/news/ad.htm";
inline constexpr const char* kGermanNewsPath = "/pafiledb/uploads/launcher/news/de.htm";
inline constexpr const char* kEnglishNewsPath = "/pafiledb/uploads/launcher/news/en.htm";

// The news page file in the launcher's folder.
inline constexpr const char* kNewsPageFile = "tmp.htm";

// How long the three start-up requests may take together: the main window
// waits for them, and should stand within 3 s of the start even when the web
// host never answers.
inline constexpr std::chrono::milliseconds kNewsFetchBudget { 2500 };

// The texts fetched for the news page; what was not fetched stays empty.
struct NewsTexts {
    std::string serverVersion;
    std::string advertisement;
    std::string news;
};

// The version file, the advertisement, then the German news when the
// language is exactly "de", else the English news; the first failure ends
// the fetching. All three together end within `budget`.
NewsTexts FetchNewsTexts(
    platform::HttpClient& client, std::string_view language, std::chrono::milliseconds budget = kNewsFetchBudget);

// The page's bytes: the advertisement, "<p><br></p>", the version line (German
// for "de", English for "en", none otherwise) and the news, each ended by
// CR LF.
std::string BuildNewsPage(const NewsTexts& texts, std::string_view language, std::string_view programVersion);

// The page as the news window's text browser is given it: read as a web
// browser's HTML parser reads it (comments, attribute values, text that only
// looks like a tag), then written again as plain markup the text browser
// reads the same way, without its <link> and <script> elements, which that
// browser cannot show and which, outside a <head>, hide everything after
// them. Comments go; every other element, attribute and text stays.
// "tmp.htm" keeps the page as fetched.
std::string PageForTextBrowser(std::string_view page);

// "News" of section "Settings" of the launcher's "Harbinet.ini" as the news
// window reads it: at most 4 characters, "de" when missing.
std::string ReadNewsLanguage(const std::filesystem::path& appDir);

// Sets "News" to "off", "de" or "en"; false when the file cannot be written.
bool WriteNewsLanguage(const std::filesystem::path& appDir, std::string_view language);

// Writes the page to "tmp.htm" in the launcher's folder, replacing an older
// file; false when it cannot be written.
bool WriteNewsPage(const std::filesystem::path& appDir, const std::string& page);

// Deletes "tmp.htm" from the launcher's folder; a missing file is no error.
void DeleteNewsPage(const std::filesystem::path& appDir);

} // namespace launcher
