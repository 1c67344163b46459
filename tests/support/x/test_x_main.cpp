// GoogleTest main for test programs that need an X display: every test
// process gets an X server of its own, so tests of different programs running
// in parallel never see each other's windows.
#include "tests/support/x/private_x_server.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <optional>

int main(int argc, char** argv)
{
    bool listOnly = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--gtest_list_tests", 18) == 0) {
            listOnly = true;
        }
    }
    ::testing::InitGoogleTest(&argc, argv);

    // Static, so it outlives every display connection opened during the tests
    // (those are closed at exit before the server is stopped).
    static std::optional<testsupport::PrivateXServer> server;
    if (!listOnly) {
        try {
            server.emplace();
        } catch (const std::exception& error) {
            std::fprintf(stderr, "%s\n", error.what());
            return 1;
        }
        ::setenv("DISPLAY", server->display().c_str(), 1);
    }
    return RUN_ALL_TESTS();
}
