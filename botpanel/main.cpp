// The panel's entry: the window (whose construction looks up the external
// IP), the database library put in place for the bot, then the message
// loop. The command line is not looked at.
#include "botpanel/dll_copy.h"
#include "botpanel/guimain.h"
#include "platform/executable_path.h"
#include "platform/file_size_limit.h"
#include "platform/message_pump.h"
#include "platform/windows_folder.h"

#include <QApplication>

int main(int argc, char** argv)
{
    platform::LetWritesPastTheSizeLimitFail();
    QApplication application(argc, argv);
    platform::SetMessagePump([] { QCoreApplication::processEvents(); });

    const std::filesystem::path programFolder = platform::ExecutableFolder();
    botpanel::TVennickMainGUI form(programFolder);
    // The toolkit names its hidden X client-leader window after the
    // application when the first window is made; only the panel's own
    // window may carry the caption that other programs look for.
    form.winId();
    QApplication::setApplicationName(botpanel::kPanelCaption);
    botpanel::CopyDatabaseLibrary(programFolder, platform::SystemFolder());
    form.show();
    QApplication::exec();
    platform::SetMessagePump({});
    return 0;
}
