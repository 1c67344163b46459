#include "platform/forms/bridge_answer.h"

#include <QObject>
#include <QSocketNotifier>

#include <memory>

namespace platform::forms {

void WhenAnswered(QObject* owner, wine::PendingStart start, std::function<void(int)> done)
{
    const int ended = start.EndedDescriptor();
    if (ended < 0) {
        done(start.Answer());
        return;
    }
    auto pending = std::make_shared<wine::PendingStart>(std::move(start));
    auto* notifier = new QSocketNotifier(ended, QSocketNotifier::Read, owner);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier, pending, done = std::move(done)] {
        notifier->setEnabled(false);
        notifier->deleteLater();
        done(pending->Answer());
    });
}

} // namespace platform::forms
