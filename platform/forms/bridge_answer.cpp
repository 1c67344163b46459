#include "platform/forms/bridge_answer.h"

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

#include <chrono>
#include <memory>

namespace platform::forms {
namespace {

// How often a bridge whose end cannot be watched is looked at: its answer
// comes this much late at most, a wait no user notices beside Wine's own.
constexpr std::chrono::milliseconds kLookInterval(100);

} // namespace

void WhenAnswered(QObject* owner, wine::PendingStart start, std::function<void(int)> done)
{
    const int ended = start.EndedDescriptor();
    auto pending = std::make_shared<wine::PendingStart>(std::move(start));
    if (ended < 0) {
        // No descriptor to watch (a kernel or a sandbox that refuses
        // pidfd_open): the bridge is looked at on a timer instead, never
        // waited for, so the window answers meanwhile all the same.
        auto* timer = new QTimer(owner);
        timer->setInterval(kLookInterval);
        QObject::connect(timer, &QTimer::timeout, timer, [timer, pending, done = std::move(done)] {
            const std::optional<int> answer = pending->AnswerIfEnded();
            if (!answer)
                return;
            timer->stop();
            timer->deleteLater();
            done(*answer);
        });
        timer->start();
        return;
    }
    auto* notifier = new QSocketNotifier(ended, QSocketNotifier::Read, owner);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier, pending, done = std::move(done)] {
        notifier->setEnabled(false);
        notifier->deleteLater();
        done(pending->Answer());
    });
}

} // namespace platform::forms
