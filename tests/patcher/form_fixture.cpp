/*
 * Sets up each patcher window test: one offscreen test application per suite, a fresh scratch
 * folder made the current folder before each test and dropped after it, and makers for full and
 * reduced windows.
 */
#include "form_fixture.h"

#include "tests/support/qt/test_application.h"

namespace patcher::testing {

void PumpFor(int milliseconds)
{
    WaitUntil([] { return false; }, milliseconds);
}

void FormTest::SetUpTestSuite()
{
    testsupport::StartTestApplication("patcher_form_tests", testsupport::TestDisplay::Offscreen);
}

void FormTest::SetUp()
{
    scratch_.emplace();
    folder_ = scratch_->path();
    std::filesystem::current_path(folder_);
}

void FormTest::TearDown()
{
    scratch_.reset();
}
std::unique_ptr<TForm1> FormTest::MakeFullForm(const std::string& pingTarget)
{
    MatchWatchPass::Options options;
    options.programFolder = folder_;
    options.pingTarget = pingTarget;
    options.pingWaitMs = 2000;
    // The pause does nothing, so reports finish without waiting.
    options.pause = [](std::uint32_t) {};
    return std::make_unique<TForm1>(std::make_unique<FullEdition>(std::move(options)));
}

std::unique_ptr<TForm1> FormTest::MakeReducedForm()
{
    return std::make_unique<TForm1>(std::make_unique<ReducedEdition>());
}

} // namespace patcher::testing
