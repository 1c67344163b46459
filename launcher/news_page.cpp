/*
 * Fetches the version file, the advertisement and the news from the suite's web host under one
 * shared deadline, joins them into the news page, and reads or writes the news language setting
 * and the page file. FetchNewsTexts feeds BuildNewsPage, whose result WriteNewsPage stores and
 * DeleteNewsPage removes.
 */
#include "launcher/news_page.h"

#include "common/suite_web.h"
#include "launcher/harbinet_ini.h"
#include "launcher/update_check.h"
#include "platform/http_client.h"

#include <fstream>
#include <optional>
#include <system_error>

namespace launcher {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// GETs one path with what is left of the shared budget; none when the budget
// is spent or the request fails.
std::optional<std::string> FetchWithin(platform::HttpClient& client, const char* path, Clock::time_point deadline)
{
    // The deadline is shared: with a 2500 ms budget and a version request that took 900 ms, the
    // advertisement may take at most 1600 ms.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0)
        return std::nullopt;
    client.SetConnectTimeoutMs(left);
    // Both timeouts get the whole remainder, so neither the connection nor the transfer can
    // outlast the deadline.
    client.SetTotalTimeoutMs(left);
    platform::HttpResult result = client.Get(common::SuiteWebUrl(path));
    if (!result.succeeded)
        return std::nullopt;
    return std::move(result.body);
}

} // namespace

NewsTexts FetchNewsTexts(platform::HttpClient& client, std::string_view language, std::chrono::milliseconds budget)
{
    const auto deadline = Clock::now() + budget;
    NewsTexts texts;
    auto version = FetchWithin(client, kVersionFilePath, deadline);
    // An early return leaves every later field empty, so a failed version request also leaves out
    // the advertisement and the news.
    if (!version)
        return texts;
    texts.serverVersion = std::move(*version);
    auto advertisement = FetchWithin(client, kAdvertisementPath, deadline);
    if (!advertisement)
        return texts;
    texts.advertisement = std::move(*advertisement);
    // Any language but "de", including "off", fetches the English news.
    auto news = FetchWithin(client, language == "de" ? kGermanNewsPath : kEnglishNewsPath, deadline);
    if (news)
        texts.news = std::move(*news);
    return texts;
}

std::string BuildNewsPage(const NewsTexts& texts, std::string_view language, std::string_view programVersion)
{
    constexpr std::string_view kLineEnd = "\r\n";
    std::string page = texts.advertisement;
    page += kLineEnd;
    page += "<p><br></p>";
    page += kLineEnd;
    std::string_view versionLabel;
    if (language == "de")
        versionLabel = "Deine Version: ";
    else if (language == "en")
        versionLabel = "Your Version: ";
    if (!versionLabel.empty()) {
        page += versionLabel;
        page += programVersion;
        page += " | Server: ";
        page += texts.serverVersion;
        page += kLineEnd;
    }
    page += texts.news;
    page += kLineEnd;
    return page;
}

std::string ReadNewsLanguage(const fs::path& appDir)
{
    return ReadSetting(appDir, "News", "de", kNewsBufferSize);
}

bool WriteNewsLanguage(const fs::path& appDir, std::string_view language)
{
    return WriteSetting(appDir, "News", language);
}

bool WriteNewsPage(const fs::path& appDir, const std::string& page)
{
    std::ofstream out(appDir / kNewsPageFile, std::ios::binary | std::ios::trunc);
    if (!out)
        return false;
    out.write(page.data(), static_cast<std::streamsize>(page.size()));
    // Closing flushes the stream, so the check after it also catches a failed final write.
    out.close();
    return static_cast<bool>(out);
}

void DeleteNewsPage(const fs::path& appDir)
{
    // Only a file: a folder of that name is not the launcher's page.
    const fs::path page = appDir / kNewsPageFile;
    std::error_code ignored;
    // When the check itself fails it reports no folder, and removing a missing file only sets the
    // ignored error.
    if (!fs::is_directory(page, ignored))
        fs::remove(page, ignored);
}

} // namespace launcher
