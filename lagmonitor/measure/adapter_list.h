#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// The adapter list of the monitor's window and its automatic choice.
namespace lagmonitor {

// One row of the adapter list: "<description> --- <address>", and the
// interface whose traffic the row stands for.
struct AdapterRow {
    std::string text;
    std::uint32_t interfaceIndex = 0;
};

// The adapter query failed; what() is the message for the error box.
class AdapterListError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The message of a failed adapter query, for the function name "GetAdaptersInfo".
std::string AdapterQueryMessage(std::uint32_t code, const std::string& systemText);

// One row per IPv4 address of every adapter, adapters in the system's order.
// Throws AdapterListError when the system gives no list.
std::vector<AdapterRow> getipadapterlist();

// The address of a row: the text after the last "--- ".
std::string RowAddress(std::string_view row);

// Chooses the adapter where it can. One row: that row. Else, while
// autoadapter is clear, each row's address is compared with a fresh own IP
// (one call of getinternetip per row) and the first equal one is taken.
// Gives the 1-based number of the chosen row (autoadapter then set), or 0
// when nothing was chosen in this call.
int autodetect(
    const std::vector<AdapterRow>& rows, bool& autoadapter, const std::function<std::string()>& getinternetip);

} // namespace lagmonitor
