#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ip_helper.h"

// The bandwidth samples of the chosen interface.
namespace lagmonitor {

// An octet difference per second as "<value> KB/s" figures: value/1024 rounded
// to hundredths (ties to the even hundredth), the separator given, no
// trailing zeros ("1.5", "0", "-0.01").
std::string KilobytesText(std::int32_t octets, char decimalSeparator);

class BandwidthMeter {
public:
    using LineWriter = std::function<void(const std::string& message, const std::string& prefix)>;
    using TableQuery = std::function<std::optional<std::vector<platform::InterfaceRow>>()>;

    // The table query defaults to the system's interface table.
    explicit BandwidthMeter(LineWriter addtofile, TableQuery query = {});

    // One tick of the one-second timer: samples 1 to 4 of a burst, then gives
    // false (disable the timer; the count starts again). interfaceIndex is
    // the interface of the chosen adapter row (0: none).
    bool Timer1Timer(std::uint32_t interfaceIndex);

    // One sample: the counters' differences since the previous sample; two
    // "b: " lines (download, upload) unless n is 1.
    void bandwidthcheck(int n, std::uint32_t interfaceIndex);

    int bandwidthsamples = 0;
    std::uint32_t lastinoctets = 0;
    std::uint32_t lastoutoctets = 0;

private:
    LineWriter addtofile_;
    TableQuery query_;
};

} // namespace lagmonitor
