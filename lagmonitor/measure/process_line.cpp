/*
 * Builds the process line. Each name is first given its visible form, and then the names are
 * sorted without regard to case under the system locale's collation. Every name is followed by " -
 * ", so the line ends in " - " and is empty when there are no names. TakeProcessLine feeds in the
 * system's snapshot, and gives an empty line when the system gives none.
 */
#include "lagmonitor/measure/process_line.h"

#include "lagmonitor/measure/log_writer.h"
#include "platform/process_list.h"

#include <QCollator>
#include <QLocale>
#include <QString>

#include <algorithm>

namespace lagmonitor {

std::string ProcessLine(std::vector<std::string> names)
{
    QCollator collator(QLocale::system());
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::vector<std::pair<QString, std::string>> keyed;
    keyed.reserve(names.size());
    // Names are sorted as the log shows them.
    for (std::string& name : names) {
        // The conversion comes before the sort, so the order is that of the text the log shows,
        // with control bytes already turned into '?'.
        name = VisibleText(name);
        keyed.emplace_back(QString::fromLocal8Bit(name.data(), static_cast<qsizetype>(name.size())), std::move(name));
    }
    // A stable sort keeps names that compare equal, such as "a.exe" and "A.EXE", in the snapshot's
    // order.
    std::stable_sort(keyed.begin(), keyed.end(),
        [&](const auto& a, const auto& b) { return collator.compare(a.first, b.first) < 0; });
    std::string line;
    for (const auto& entry : keyed)
        line += entry.second + " - ";
    return line;
}

std::string TakeProcessLine()
{
    std::optional<std::vector<std::string>> names = platform::SnapshotProcessNames();
    return names ? ProcessLine(std::move(*names)) : std::string();
}

} // namespace lagmonitor
