/*
 * Builds the Qt application from the program's arguments, then shows one modal error box through
 * ShowBox and returns exit status 1.
 */
#include "platform/forms/lock_failure_box.h"

#include "platform/forms/message_box.h"
#include "platform/instance_lock.h"

#include <QApplication>

namespace platform::forms {

int ShowLockFailure(int& argc, char** argv, const std::string& program, const LockFailure& failure)
{
    QApplication application(argc, argv);
    ShowBox(nullptr, { program, failure.Message(program), BoxIcon::Error, BoxButtons::Ok });
    return 1;
}

} // namespace platform::forms
