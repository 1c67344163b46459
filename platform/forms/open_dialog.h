#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

class QWidget;

namespace platform::forms {

// An open dialog that shows the files of one extension.
struct OpenDialogRequest {
    std::string caption;
    std::string folder; // where the dialog starts; empty: the current folder
    std::string filterName; // the filter's text as shown, e.g. "Templates (*.tpl)"
    std::string extension; // e.g. ".tpl", matched ignoring case
};

// Lets the user pick one existing file; none when the dialog is cancelled.
std::optional<std::filesystem::path> ChooseFileToOpen(QWidget* owner, const OpenDialogRequest& request);

// Test seam: while set, the dialog is not shown and this function picks the
// file. An empty function restores the real dialog.
void SetOpenDialogHandler(std::function<std::optional<std::filesystem::path>(const OpenDialogRequest&)> handler);

// The name filter for the extension in every case of its letters, since the
// file system tells "A.TPL" from "a.tpl": ".tpl" gives "*.[tT][pP][lL]".
std::string CaseBlindPattern(const std::string& extension);

} // namespace platform::forms
