/*
 * Counts the chosen interface's traffic in bursts of four ticks. Each sample turns the change in
 * the octet counters into kilobyte texts and hands download and upload lines to the log writer.
 * The last counter values persist between samples and bursts, and the table query defaults to the
 * system's table.
 */
#include "lagmonitor/measure/bandwidth.h"

#include "platform/concat.h"
#include "platform/decimal_separator.h"

#include <cstdlib>

namespace lagmonitor {

std::string KilobytesText(std::int32_t octets, char decimalSeparator)
{
    // Hundredths of a KB: octets * 100 / 1024 = octets * 25 / 256, rounded
    // half to even; exact in 64-bit integers.
    const std::int64_t scaled = static_cast<std::int64_t>(octets) * 25;
    // Turns truncating division into floor division, so the remainder is 0 to 255; octets -1 give
    // scaled -25, quotient -1 and remainder 231, which then rounds up to 0.
    std::int64_t quotient = scaled / 256;
    std::int64_t remainder = scaled % 256;
    if (remainder < 0) {
        remainder += 256;
        --quotient;
    }
    // Remainder 128 is an exact half; octets 128 give scaled 3200, quotient 12 and remainder 128,
    // and since 12 is even the figure stays 0.12.
    if (remainder > 128 || (remainder == 128 && (quotient % 2 != 0)))
        ++quotient;
    const bool negative = quotient < 0;
    const std::int64_t magnitude = std::llabs(quotient);
    std::string text = platform::Concat({ negative ? "-" : "", std::to_string(magnitude / 100) });
    const int cents = static_cast<int>(magnitude % 100);
    if (cents != 0) {
        text += decimalSeparator;
        text += static_cast<char>('0' + cents / 10);
        if (cents % 10 != 0)
            text += static_cast<char>('0' + cents % 10);
    }
    return text;
}

BandwidthMeter::BandwidthMeter(LineWriter addtofile, TableQuery query)
    : addtofile_(std::move(addtofile))
    , query_(std::move(query))
{
    if (!query_)
        query_ = [] { return platform::QueryInterfaceTable(); };
}

bool BandwidthMeter::Timer1Timer(std::uint32_t interfaceIndex)
{
    // Ticks 1 to 4 take a sample; the fifth resets the count and gives false without sampling.
    ++bandwidthsamples;
    if (bandwidthsamples <= 4) {
        bandwidthcheck(bandwidthsamples, interfaceIndex);
        return true;
    }
    bandwidthsamples = 0;
    return false;
}

void BandwidthMeter::bandwidthcheck(int n, std::uint32_t interfaceIndex)
{
    const std::optional<std::vector<platform::InterfaceRow>> table = query_();
    if (!table)
        return;
    std::string download;
    std::string upload;
    for (const platform::InterfaceRow& row : *table) {
        const bool measured = row.type == platform::kIfTypeEthernet || row.type == platform::kIfTypePpp;
        if (!measured || interfaceIndex == 0 || row.index != interfaceIndex)
            continue;
        const char separator = platform::DecimalSeparator();
        // The 32-bit unsigned difference survives a counter wrap; a last value of 4294967000 and a
        // new one of 200 give 496.
        const auto in = static_cast<std::int32_t>(row.inOctets - lastinoctets);
        const auto out = static_cast<std::int32_t>(row.outOctets - lastoutoctets);
        download = KilobytesText(in, separator) + " KB/s --- Download";
        upload = KilobytesText(out, separator) + " KB/s --- Upload";
        lastinoctets = row.inOctets;
        lastoutoctets = row.outOctets;
    }
    // Sample 1 only records the counters, because the baselines before it come from an earlier
    // burst or are zero.
    if (n != 1) {
        addtofile_(download, "b: ");
        addtofile_(upload, "b: ");
    }
}

} // namespace lagmonitor
