/*
 * Turns echo replies into lines of the log. The series keeps one echo client from its construction
 * on, and ping sends the echoes through it one at a time. Each reply goes to one of two handlers,
 * chosen by the logging flag. The logging handler passes the formatted line with the prefix "p: "
 * to the writer given at construction, and the silent one drops it. SilenceReplies and LogReplies
 * set the flag, so their order decides whether a series in progress is logged.
 */
#include "lagmonitor/measure/ping_series.h"

#include "platform/concat.h"
#include "platform/message_pump.h"

#include <cstdio>

namespace lagmonitor {

std::string FormatPingReply(const platform::IcmpReply& reply)
{
    char text[160];
    // A round trip of 0 shows as "time<1 ms", and one of 12 shows as "time=12 ms".
    const bool measured = reply.roundTripMs != 0;
    const std::string time = measured ? platform::Concat({ "=", std::to_string(reply.roundTripMs) }) : "<1";
    std::snprintf(text, sizeof text, "%d bytes from %s: icmp_seq=%d ttl=%d time%s ms", reply.bytesReceived,
        reply.fromAddress.c_str(), reply.sequence, reply.ttl, time.c_str());
    return text;
}

PingSeries::PingSeries(LineWriter addtofile, std::uint32_t replyWaitMs, platform::IcmpSocketKind kind)
    : addtofile_(std::move(addtofile))
    , client_(replyWaitMs, kind)
{
}

std::optional<std::string> PingSeries::ping(std::string_view host, int count)
{
    for (int i = 0; i < count; ++i) {
        std::string error;
        const std::optional<platform::IcmpReply> reply = client_.Ping(host, &error);
        // With no reply, the client's error text becomes the result, and the echoes still to go
        // are not sent.
        if (!reply)
            return error;
        // Echo replies, time-outs, unreachable and time-exceeded answers are
        // lines of the log; any other kind of answer fails the series.
        if (reply->status == platform::IcmpReplyStatus::Other)
            return "Unexpected ICMP answer from " + reply->fromAddress + " to the echo request.";
        if (logging_)
            IdIcmpClient1Reply(*reply);
        else
            IdIcmpClient2Reply(*reply);
        // Messages are handled after every reply, including the last one.
        platform::PumpMessages();
    }
    return std::nullopt;
}

void PingSeries::IdIcmpClient1Reply(const platform::IcmpReply& reply)
{
    addtofile_(FormatPingReply(reply), "p: ");
}

} // namespace lagmonitor
