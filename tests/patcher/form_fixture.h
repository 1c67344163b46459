#pragma once

#include "patcher/full_edition.h"
#include "patcher/quaylet_main.h"
#include "patcher/reduced_edition.h"
#include "tests/support/files/scratch_folder.h"
#include "tests/support/qt/wait_until.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace patcher::testing {

using testsupport::WaitUntil;

// Lets the window handle its messages for the given time.
void PumpFor(int milliseconds);

// A real patcher window in this process (Qt's offscreen platform; the game
// stand-in lives on the test's private X server), with a temporary folder of
// its own as the current folder and the program folder.
class FormTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    // The full edition: pings go to pingTarget and the report's pause is
    // skipped.
    std::unique_ptr<TForm1> MakeFullForm(const std::string& pingTarget = "127.0.0.1");
    std::unique_ptr<TForm1> MakeReducedForm();

    FullEdition& Full(TForm1& form) { return static_cast<FullEdition&>(form.edition()); }
    static std::string Text(const QString& text) { return text.toStdString(); }

    std::optional<testsupport::ScratchFolder> scratch_;
    std::filesystem::path folder_;
};

} // namespace patcher::testing
