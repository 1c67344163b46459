/*
 * Reads and writes the launcher's own settings in section "Settings" of "Harbinet.ini", through
 * the platform's profile-string functions.
 */
#include "launcher/harbinet_ini.h"

#include "platform/profile.h"

namespace launcher {
namespace {

constexpr std::string_view kSection = "Settings";

} // namespace

std::filesystem::path HarbinetIni(const std::filesystem::path& appDir)
{
    return appDir / "Harbinet.ini";
}

std::string ReadSetting(
    const std::filesystem::path& appDir, std::string_view key, std::string_view defaultValue, std::size_t bufferSize)
{
    // bufferSize caps the read: with kNewsBufferSize (5), at most 4 characters come back.
    return platform::GetPrivateProfileString(kSection, key, defaultValue, bufferSize, HarbinetIni(appDir));
}

bool WriteSetting(const std::filesystem::path& appDir, std::string_view key, std::string_view value)
{
    return platform::WritePrivateProfileString(kSection, key, value, HarbinetIni(appDir));
}

} // namespace launcher
