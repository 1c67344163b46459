#include "form_fixture.h"

#include <QApplication>
#include <QThread>

#include <chrono>
#include <cstdlib>
#include <unistd.h>

namespace patcher::testing {

bool WaitUntil(const std::function<bool()>& done, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

void PumpFor(int milliseconds)
{
    WaitUntil([] { return false; }, milliseconds);
}

void FormTest::SetUpTestSuite()
{
    if (QApplication::instance())
        return;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "patcher_form_tests";
    static char* argv[] = { name, nullptr };
    auto* application = new QApplication(argc, argv);
    application->setQuitOnLastWindowClosed(false);
}

void FormTest::SetUp()
{
    previousFolder_ = std::filesystem::current_path();
    folder_ = std::filesystem::temp_directory_path()
        / ("patcher-form-" + std::to_string(::getpid()) + "-"
            + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(folder_);
    std::filesystem::current_path(folder_);
}

void FormTest::TearDown()
{
    std::filesystem::current_path(previousFolder_);
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

std::unique_ptr<TForm1> FormTest::MakeFullForm(const std::string& pingTarget)
{
    MatchWatchPass::Options options;
    options.programFolder = folder_;
    options.pingTarget = pingTarget;
    options.pingWaitMs = 2000;
    options.pause = [](std::uint32_t) {};
    return std::make_unique<TForm1>(std::make_unique<FullEdition>(std::move(options)));
}

std::unique_ptr<TForm1> FormTest::MakeReducedForm()
{
    return std::make_unique<TForm1>(std::make_unique<ReducedEdition>());
}

} // namespace patcher::testing
