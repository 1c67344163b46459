#pragma once

// The process's one connection to the X display. Only the window layer and
// the other X stand-ins in this folder use it; nothing above platform/ does.

typedef struct _XDisplay Display;

namespace platform::x11 {

// The connection to the display named by DISPLAY, opened on first use and
// closed when the process ends; null when there is no display (then the next
// call tries again). X errors on this connection are ignored: windows of other
// programs can vanish between two requests. A connection whose server has gone
// gives nothing more and is replaced on the next call, so call this once per
// operation and do not keep the pointer beyond it.
Display* Connection();

// The atom of the name on the connection, made when missing; asked once per
// name and connection. 0 without a working connection; never opens one, so
// call Connection() first.
unsigned long InternedAtom(const char* name);

// False once the connection's server has gone: no request may be made on it
// after that (the next Connection() replaces it).
bool Usable(Display* display);

} // namespace platform::x11
