/*
 * Shows a file-open dialog limited to one extension in any letter case, or passes the request to a
 * handler set for tests. CaseBlindPattern builds the glob: each ASCII letter becomes a bracket of
 * both its cases, and glob characters are bracketed so they match only themselves.
 */
#include "platform/forms/open_dialog.h"

#include <QFileDialog>

namespace platform::forms {
namespace {

std::function<std::optional<std::filesystem::path>(const OpenDialogRequest&)>& Handler()
{
    static std::function<std::optional<std::filesystem::path>(const OpenDialogRequest&)> handler;
    return handler;
}

bool IsAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

} // namespace

std::string CaseBlindPattern(const std::string& extension)
{
    std::string pattern = "*";
    for (char c : extension) {
        if (IsAsciiLetter(c)) {
            // Setting bit 0x20 lowers an ASCII letter and clearing it raises it: 'T' gives 't',
            // then 'T', so ".tpl" yields "*.[tT][pP][lL]".
            const char lower = static_cast<char>(c | 0x20);
            const char upper = static_cast<char>(lower & ~0x20);
            pattern += { '[', lower, upper, ']' };
        } else if (c == '*' || c == '?' || c == '[' || c == ']') {
            pattern += { '[', c, ']' };
        } else {
            pattern += c;
        }
    }
    return pattern;
}

std::optional<std::filesystem::path> ChooseFileToOpen(QWidget* owner, const OpenDialogRequest& request)
{
    if (Handler())
        return Handler()(request);
    const QString filter
        = QString::fromStdString(request.filterName + " (" + CaseBlindPattern(request.extension) + ")");
    // The filter's own text is shown as it stands; the case-blind pattern
    // behind it stays out of sight.
    const QString chosen = QFileDialog::getOpenFileName(owner, QString::fromStdString(request.caption),
        QString::fromStdString(request.folder), filter, nullptr, QFileDialog::HideNameFilterDetails);
    // An empty answer means the user cancelled, so no path is returned.
    if (chosen.isEmpty())
        return std::nullopt;
    return std::filesystem::path(chosen.toStdString());
}

void SetOpenDialogHandler(std::function<std::optional<std::filesystem::path>(const OpenDialogRequest&)> handler)
{
    Handler() = std::move(handler);
}

} // namespace platform::forms
