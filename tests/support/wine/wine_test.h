#pragma once

#include "tests/support/wine/wine_prefix.h"

#include <gtest/gtest.h>

namespace testsupport {

// Base of test fixtures that run Windows programs: every case runs in the
// test program's shared prefix (made by the first case, several seconds),
// with WINEPREFIX and WINEDEBUG set in the test's own environment. Cases are
// skipped only when Wine is not installed. Link test_x_main as well: Wine
// programs that open windows need a display.
class WineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!WinePrefix::WineInstalled()) {
            GTEST_SKIP() << "wine is not installed";
        }
        prefix_ = &WinePrefix::Shared();
        prefix_->UseInThisProcess();
    }

    const WinePrefix& prefix() const { return *prefix_; }

private:
    WinePrefix* prefix_ = nullptr;
};

} // namespace testsupport
