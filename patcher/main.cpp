#include "patcher/edition.h"
#include "patcher/quaylet_main.h"
#include "platform/file_size_limit.h"
#include "platform/message_pump.h"
#include "platform/version_resource.h"

#include <QApplication>

#include <string_view>

PLATFORM_VERSION_RESOURCE("FileVersion=" QUAYLET_FILE_VERSION);

namespace {

// The reduced edition runs only when the launcher starts it: its first
// argument must be exactly the launcher switch.
bool MayRun(int argc, char** argv)
{
    if (!QUAYLET_NEEDS_LAUNCHER_SWITCH)
        return true;
    return argc > 1 && std::string_view(argv[1]) == "-Harbinet";
}

} // namespace

int main(int argc, char** argv)
{
    platform::LetWritesPastTheSizeLimitFail();
    if (!MayRun(argc, argv))
        return 0;
    QApplication application(argc, argv);
    QApplication::setApplicationName("Quaylet by Tarrow");
    platform::SetMessagePump([] { QCoreApplication::processEvents(); });

    patcher::TForm1 form(patcher::MakeEdition());
    form.show();
    QApplication::exec();
    platform::SetMessagePump({});
    return 0;
}
