#pragma once

namespace testsupport {

// True when the X window is mapped and all its ancestors are: shown on the
// test's display, not merely made. False without a display.
bool Viewable(unsigned long window);

} // namespace testsupport
