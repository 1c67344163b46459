#include <QApplication>
#include <QScreen>

#include <optional>
#include <variant>

#include "lagmonitor/unit1.h"
#include "lagmonitor/unit2.h"
#include "platform/executable_path.h"
#include "platform/file_size_limit.h"
#include "platform/forms/lock_failure_box.h"
#include "platform/instance_lock.h"
#include "platform/message_pump.h"
#include "platform/version_resource.h"
#include "platform/window.h"

PLATFORM_VERSION_RESOURCE("FileVersion=1.8.0.0");

namespace {

// A second start of the same executable: the running monitor comes to the
// front (its window found by the caption), and this one ends quietly.
void BringRunningMonitorToFront()
{
    const std::optional<platform::WindowHandle> window = platform::FindWindow(std::nullopt, lagmonitor::kCaption);
    if (window)
        platform::BringToFront(*window);
}

} // namespace

int main(int argc, char** argv)
{
    platform::LetWritesPastTheSizeLimitFail();
    const platform::InstanceLock::Attempt lock
        = platform::InstanceLock::TryTake(platform::InstanceLock::NameForExecutable(platform::ExecutablePath()));
    if (std::holds_alternative<platform::HeldByRunningInstance>(lock)) {
        BringRunningMonitorToFront();
        return 0;
    }
    // Without the lock two monitors could write one temporary log, so the
    // monitor does not start; it says why rather than end unseen.
    if (const auto* failure = std::get_if<platform::LockFailure>(&lock))
        return platform::forms::ShowLockFailure(argc, argv, "Pingrove", *failure);

    QApplication application(argc, argv);
    platform::SetMessagePump([] { QCoreApplication::processEvents(); });
    int result = 0;
    {
        lagmonitor::TForm1 form1;
        lagmonitor::TForm2 form2(&form1);
        form1.SetUpdateNotice(&form2);
        // A declined notice ends the program before its window is shown.
        if (!form1.Terminated()) {
            if (const QScreen* screen = QGuiApplication::primaryScreen())
                form1.move(screen->availableGeometry().center() - form1.rect().center());
            form1.show();
            result = QApplication::exec();
        }
    }
    platform::SetMessagePump({});
    return result;
}
