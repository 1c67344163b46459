#pragma once

#include "patcher/full_edition.h"
#include "patcher/quaylet_main.h"
#include "patcher/reduced_edition.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace patcher::testing {

// Keeps the loop's own test conditions short to read.
bool WaitUntil(const std::function<bool()>& done, int timeoutMs);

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

    std::filesystem::path folder_;
    std::filesystem::path previousFolder_;
};

} // namespace patcher::testing
