/*
 * Checks that a window's event loop runs by sending it _NET_WM_PING and waiting for the answer a
 * client sends back to the root window. AnswersPing takes the root window's redirect mask for its
 * own connection so that answer reaches it, and meanwhile maps and configures windows as asked;
 * PingAnswered sends the ping and drains events, handing the rest to a callback.
 */
#include "tests/support/x/window_ping.h"

#include "tests/support/process/poll_until.h"
#include "tests/support/x/answers_ping.h"

#include <unistd.h>

namespace testsupport {

bool PingAnswered(Display* display, Window window, std::chrono::milliseconds within,
    const std::function<void(const XEvent&)>& other)
{
    const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    const Atom ping = XInternAtom(display, "_NET_WM_PING", False);
    // A stamp of this process's own, so an answer to another ping is not taken.
    const long stamp = static_cast<long>(::getpid() & 0x7fffffff);
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = protocols;
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(ping);
    event.xclient.data.l[1] = stamp;
    event.xclient.data.l[2] = static_cast<long>(window);
    // With an empty event mask the event goes to the client that created the window.
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);

    return PollUntil(
        [&] {
            while (XPending(display) > 0) {
                XEvent next {};
                XNextEvent(display, &next);
                // An answer matches only with the same protocol, ping atom, stamp and window.
                if (next.type == ClientMessage && next.xclient.message_type == protocols
                    && static_cast<Atom>(next.xclient.data.l[0]) == ping && next.xclient.data.l[1] == stamp
                    && static_cast<Window>(next.xclient.data.l[2]) == window)
                    return true;
                if (other)
                    other(next);
            }
            return false;
        },
        within, std::chrono::milliseconds(10));
}

bool AnswersPing(unsigned long window, std::chrono::milliseconds within)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    // Refused when another client redirects already.
    static bool refused = false;
    refused = false;
    const auto previous = XSetErrorHandler([](Display*, XErrorEvent*) {
        refused = true;
        return 0;
    });
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask | SubstructureRedirectMask);
    // Only one client may select SubstructureRedirectMask on the root; XSync makes the BadAccess
    // for a second one arrive while this handler is still set.
    XSync(display, False);
    XSetErrorHandler(previous);
    if (refused) {
        XCloseDisplay(display);
        return false;
    }
    // Mapping and placing what asks meanwhile, as a window manager does.
    const bool answered = PingAnswered(display, window, within, [display](const XEvent& next) {
        if (next.type == MapRequest) {
            XMapWindow(display, next.xmaprequest.window);
        } else if (next.type == ConfigureRequest) {
            const XConfigureRequestEvent& asked = next.xconfigurerequest;
            XWindowChanges changes { asked.x, asked.y, asked.width, asked.height, asked.border_width, asked.above,
                asked.detail };
            XConfigureWindow(display, asked.window, static_cast<unsigned>(asked.value_mask), &changes);
        }
    });
    XCloseDisplay(display);
    return answered;
}

} // namespace testsupport
