#include "platform/message_pump.h"

#include <utility>

namespace platform {
namespace {

std::function<void()>& Pump()
{
    static std::function<void()> pump;
    return pump;
}

} // namespace

void PumpMessages()
{
    // A copy, so a handler that replaces the pump while it runs is safe.
    const std::function<void()> pump = Pump();
    if (pump)
        pump();
}

void SetMessagePump(std::function<void()> pump)
{
    Pump() = std::move(pump);
}

} // namespace platform
