#pragma once

// The process's one connection to the X display. Only the window layer and
// the other X stand-ins in this folder use it; nothing above platform/ does.

typedef struct _XDisplay Display;

namespace platform::x11 {

// The connection to the display named by DISPLAY, opened on first use and
// closed when the process ends; null when there is no display (then the next
// call tries again). X errors on this connection are ignored: windows of other
// programs can vanish between two requests.
Display* Connection();

// The atom of the name on the connection, made when missing; asked once per
// name and process. 0 without a display.
unsigned long InternedAtom(const char* name);

// The last X error code seen by the ignoring handler since the last call, then
// cleared; 0 when none came.
int TakeLastError();

}  // namespace platform::x11
