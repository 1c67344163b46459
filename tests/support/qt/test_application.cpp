#include "test_application.h"

#include <QApplication>

#include <cstdlib>
#include <string>

namespace testsupport {

void StartTestApplication(const char* name, TestDisplay display)
{
    if (QApplication::instance())
        return;
    if (display == TestDisplay::X)
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    else if (!std::getenv("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // No session bus: the toolkit would otherwise have one started through
    // the test's X display (for the tray, for instance) and keep it to the end.
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent", 1);
    static std::string programName;
    programName = name;
    static int argc = 1;
    static char* argv[] = { programName.data(), nullptr };
    auto* application = new QApplication(argc, argv);
    application->setQuitOnLastWindowClosed(false);
}

} // namespace testsupport
