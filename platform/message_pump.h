#pragma once

#include <functional>

namespace platform {

// Handles the pending window messages of the calling program. Network
// clients that must keep the window responsive call this while they wait.
// A windowed program installs its toolkit's event processing at start-up;
// until then (and in console programs) pumping does nothing.
void PumpMessages();

// Replaces the message pump; an empty function turns pumping off.
void SetMessagePump(std::function<void()> pump);

} // namespace platform
