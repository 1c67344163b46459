/*
 * Turns the system's adapter query into list rows of description and address, and maps its error
 * codes to messages. It picks a row automatically, by row count or by matching the own Internet
 * address that a callback gives.
 */
#include "lagmonitor/measure/adapter_list.h"

#include "platform/ip_helper.h"

namespace lagmonitor {
namespace {

constexpr const char* kFunction = "GetAdaptersInfo";

std::string Fill(const char* pattern)
{
    std::string text(pattern);
    // Only the first %s is replaced, and each pattern here holds exactly one.
    text.replace(text.find("%s"), 2, kFunction);
    return text;
}

} // namespace

std::string AdapterQueryMessage(std::uint32_t code, const std::string& systemText)
{
    switch (code) {
    case 50:
        return Fill("Function %s is not supported by the operating system.");
    case 87:
        return Fill("Function %s. Invalid parameter");
    case platform::kErrorNoData:
        return Fill("Function %s. No adapter information exists for the local computer.");
    default:
        return systemText;
    }
}

std::vector<AdapterRow> getipadapterlist()
{
    const platform::AdapterQuery query = platform::QueryAdapters();
    if (query.error != 0)
        throw AdapterListError(AdapterQueryMessage(query.error, query.errorText));
    std::vector<AdapterRow> rows;
    for (const platform::NetworkAdapter& adapter : query.adapters) {
        for (const std::string& address : adapter.addresses)
            rows.push_back({ adapter.description + " --- " + address, adapter.interfaceIndex });
    }
    return rows;
}

std::string RowAddress(std::string_view row)
{
    // The last mark is used, so a description that itself holds "--- " still yields the address; a
    // row without a mark gives the whole row.
    const auto mark = row.rfind("--- ");
    if (mark == std::string_view::npos)
        return std::string(row);
    return std::string(row.substr(mark + 4));
}

int autodetect(
    const std::vector<AdapterRow>& rows, bool& autoadapter, const std::function<std::string()>& getinternetip)
{
    int chosen = 0;
    if (rows.size() == 1) {
        // Setting autoadapter here also keeps the loop below from running.
        autoadapter = true;
        chosen = 1;
    }
    for (std::size_t i = 0; i < rows.size() && !autoadapter; ++i) {
        if (RowAddress(rows[i].text) == getinternetip()) {
            autoadapter = true;
            chosen = static_cast<int>(i) + 1;
        }
    }
    return chosen;
}

} // namespace lagmonitor
