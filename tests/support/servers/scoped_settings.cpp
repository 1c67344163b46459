/*
 * Builds a settings file in a fresh temporary folder, points this process's settings variable at
 * it and reloads the settings, then undoes all of it on destruction. The variable is restored
 * before the second reload, so that reload reads whatever file was named before, and the folder
 * goes last.
 */
#include "tests/support/servers/scoped_settings.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "platform/settings.h"

namespace testsupport {

ScopedSettings::ScopedSettings(const std::vector<std::pair<std::string, std::string>>& values)
{
    // mkdtemp replaces the trailing six X characters in place, so it needs a writable,
    // NUL-terminated copy of the pattern rather than the string itself.
    const std::string pattern = (std::filesystem::temp_directory_path() / "harbinet-settings-XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (::mkdtemp(buffer.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    folder_ = buffer.data();
    path_ = folder_ + "/settings.txt";
    std::ofstream file(path_);
    file << "# written by a test\n";
    for (const auto& [name, value] : values)
        file << name << '=' << value << '\n';
    file.close();

    // The earlier value is kept only when the variable was set; otherwise the destructor unsets it
    // instead of leaving this file's path behind.
    if (const char* old = std::getenv(platform::settings::kFileVariable))
        previous_ = old;
    ::setenv(platform::settings::kFileVariable, path_.c_str(), 1);
    platform::settings::ReloadForTests();
}

ScopedSettings::~ScopedSettings()
{
    if (previous_) {
        ::setenv(platform::settings::kFileVariable, previous_->c_str(), 1);
    } else {
        ::unsetenv(platform::settings::kFileVariable);
    }
    platform::settings::ReloadForTests();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

} // namespace testsupport
