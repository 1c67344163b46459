#pragma once

#include <filesystem>
#include <string_view>

namespace platform {

// The Wine prefix that Windows programs of this user run in: $WINEPREFIX
// when set and not empty, else ~/.wine; empty when neither can be told.
std::filesystem::path WinePrefix();

// A path as a Windows program wrote it, as a path of this system. A drive
// path ("C:\Program Files\EA SPORTS\FIFA 07\") goes through the Wine
// prefix's drive links ($WINEPREFIX/dosdevices/c:); other paths stay
// relative or absolute as they are. Backslashes and slashes both separate
// folders. Each name that does not exist as written is matched against the
// folder's entries ignoring ASCII case, as Windows would find it; a name
// found neither way is kept as written, so the result may name a file that
// is still to be made.
std::filesystem::path WindowsPathToLocal(std::string_view windowsPath);

} // namespace platform
