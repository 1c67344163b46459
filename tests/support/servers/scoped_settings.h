#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

// Writes a settings file ("Name=value" lines) into a fresh temporary folder,
// points HARBINET_SETTINGS at it (child processes inherit it) and reloads
// the settings of this process. The destructor removes the file and puts the
// variable back as it was.
class ScopedSettings {
public:
    explicit ScopedSettings(const std::vector<std::pair<std::string, std::string>>& values);
    ~ScopedSettings();
    ScopedSettings(const ScopedSettings&) = delete;
    ScopedSettings& operator=(const ScopedSettings&) = delete;

    const std::string& Path() const { return path_; }

private:
    std::string folder_;
    std::string path_;
    std::optional<std::string> previous_;
};

} // namespace testsupport
