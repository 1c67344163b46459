#pragma once

namespace testsupport {

// Where the test's windows go.
enum class TestDisplay {
    // The test's real X server, so other X clients (clipboard readers, tray
    // hosts, window lookups) see them.
    X,
    // Qt's offscreen platform, unless QT_QPA_PLATFORM names another.
    Offscreen,
};

// Makes the one QApplication of the test program on first use (later calls
// keep it), without a session bus; closing the last window does not end it.
void StartTestApplication(const char* name, TestDisplay display);

} // namespace testsupport
