#include "launcher/about_box.h"
#include "launcher/file_version_info.h"
#include "launcher/main_form.h"
#include "launcher/news_window.h"
#include "platform/file_size_limit.h"
#include "platform/forms/lock_failure_box.h"
#include "platform/forms/message_box.h"
#include "platform/instance_lock.h"
#include "platform/version_resource.h"
#include "platform/window.h"

#include <QApplication>

#include <exception>
#include <optional>
#include <string>
#include <variant>
#include <vector>

// The launcher's version information: one translation, US English in the
// Windows Latin-1 code page, and its string block.
PLATFORM_VERSION_RESOURCE("FileVersion=1.1.7.0\n"
                          "\\VarFileInfo\\Translation=0409 04E4\n"
                          "\\StringFileInfo\\040904E4\\FileDescription=Fifa 07 Harbinet\n"
                          "\\StringFileInfo\\040904E4\\FileVersion=1.1.7.0\n"
                          "\\StringFileInfo\\040904E4\\InternalName=Harbinet07\n"
                          "\\StringFileInfo\\040904E4\\OriginalFilename=Harbinet07.exe\n"
                          "\\StringFileInfo\\040904E4\\ProductName=Harbinet07\n"
                          "\\StringFileInfo\\040904E4\\ProductVersion=1.1.7.0");

int main(int argc, char** argv)
{
    platform::LetWritesPastTheSizeLimitFail();
    // Taken and tested in one step: of two launchers started at the same
    // instant only one gets past here.
    const platform::InstanceLock::Attempt lock = platform::InstanceLock::TryTake(launcher::kLauncherCaption);
    if (std::holds_alternative<platform::HeldByRunningInstance>(lock)) {
        // The running launcher comes to the front; one that lives only in
        // the tray is left there, as it is never shown from here.
        if (const auto window = platform::FindWindow(std::nullopt, launcher::kLauncherCaption);
            window && platform::IsWindowVisible(*window))
            platform::BringToFront(*window);
        return 0;
    }
    // No lock is no running launcher: it says why rather than end unseen.
    if (const auto* failure = std::get_if<platform::LockFailure>(&lock))
        return platform::forms::ShowLockFailure(argc, argv, "Harbinet07", *failure);

    // Taken before the toolkit removes its own options ("-reverse" and the
    // like) from argv: the switch is the first argument as the user wrote it.
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    QApplication application(argc, argv);
    QApplication::setApplicationName("Harbinet07");
    // The tray icon and the news window outlive a hidden main window; only
    // closing the main window ends the launcher.
    QApplication::setQuitOnLastWindowClosed(false);

    try {
        // The order counts: the main window sets the version that the other
        // two read, and its switch runs before they exist.
        launcher::TMainForm mainForm;
        mainForm.FormCreate(arguments);
        launcher::TForm4 aboutBox(&mainForm, launcher::ProgramVersion);
        launcher::TNews news(&mainForm, mainForm.AppDir, launcher::ProgramVersion);
        mainForm.News = &news;
        mainForm.show();
        QApplication::exec();
        mainForm.News = nullptr;
    } catch (const std::exception& error) {
        platform::forms::ShowBox(
            nullptr, { "Harbinet07", error.what(), platform::forms::BoxIcon::Error, platform::forms::BoxButtons::Ok });
    }
    return 0;
}
