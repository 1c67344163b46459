#pragma once

#include <gtest/gtest.h>

#include <string>

namespace botpanel::testing {

// Compares a command line with the expected one without ever printing the
// secret: on a mismatch both texts are shown with the secret masked, and the
// position of the first difference is named.
::testing::AssertionResult SameCommandLine(
    const std::string& actual, const std::string& expected, const std::string& secret);

} // namespace botpanel::testing
