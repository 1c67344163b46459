#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace launcher {

// "Harbinet.ini" in the launcher's folder: section "Settings", opened by its
// full path for every access; a missing file or key gives the default.
std::filesystem::path HarbinetIni(const std::filesystem::path& appDir);

// Read lengths as the launcher asks them: "News" keeps at most 4 characters,
// "Tamberlo" at most 499.
inline constexpr std::size_t kNewsBufferSize = 5;
inline constexpr std::size_t kTamberloBufferSize = 500;

std::string ReadSetting(
    const std::filesystem::path& appDir, std::string_view key, std::string_view defaultValue, std::size_t bufferSize);

bool WriteSetting(const std::filesystem::path& appDir, std::string_view key, std::string_view value);

} // namespace launcher
