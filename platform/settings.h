#pragma once

#include <string>
#include <string_view>

// Host names, web addresses and secrets whose values belong to the build.
// Each has a built-in default; a file named by the environment variable
// HARBINET_SETTINGS ("Name=value" lines, "#" starts a comment line) overrides
// any of them for the whole run.
namespace platform::settings {

// The environment variable that names the settings file.
inline constexpr const char* kFileVariable = "HARBINET_SETTINGS";

// The value of a setting: the file's value when the file sets it, else the
// built-in default; an empty text for a name that neither knows.
std::string Get(std::string_view name);

// Reads the settings file again (it is otherwise read once per process), so
// a test that changes HARBINET_SETTINGS sees its own values.
void ReloadForTests();

} // namespace platform::settings
