#pragma once

#include "platform/wine_bridge.h"

#include <functional>

class QObject;

namespace platform::forms {

// Calls `done` with the start's answer from the event loop of `owner`'s
// thread once the Wine bridge has ended, so the window goes on answering
// while Wine works, however long that takes. Nothing is called when `owner`
// goes first. Where the end cannot be watched, the bridge is looked at on a
// timer: the window never waits for it either way.
void WhenAnswered(QObject* owner, wine::PendingStart start, std::function<void(int)> done);

} // namespace platform::forms
