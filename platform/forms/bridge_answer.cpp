#include "platform/forms/bridge_answer.h"

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <memory>

namespace platform::forms {
namespace {

// How often a bridge whose end cannot be watched is looked at: its answer
// comes this much late at most, a wait no user notices beside Wine's own.
constexpr std::chrono::milliseconds kLookInterval(100);

using Done = std::shared_ptr<std::function<void(int)>>;
using Pending = std::shared_ptr<wine::PendingStart>;

void Watch(QObject* owner, const Pending& pending, const Done& done);

// Takes the answer once the start has one; else watches on.
void AnswerOrWatch(QObject* owner, const Pending& pending, const Done& done)
{
    if (const std::optional<int> answer = pending->AnswerIfEnded())
        (*done)(*answer);
    else
        Watch(owner, pending, done);
}

// Watches the bridge's current run. A run that Wine turned away is made
// again by the start itself after a pause, which passes on a timer here, and
// the new run is watched in its turn.
void Watch(QObject* owner, const Pending& pending, const Done& done)
{
    if (const auto nextRun = pending->NextRunAt()) {
        const auto pause = std::chrono::ceil<std::chrono::milliseconds>(*nextRun - std::chrono::steady_clock::now());
        QTimer::singleShot(std::max(pause, std::chrono::milliseconds(0)), owner,
            [owner, pending, done] { AnswerOrWatch(owner, pending, done); });
        return;
    }
    const int ended = pending->EndedDescriptor();
    if (ended < 0) {
        // No descriptor to watch (a kernel or a sandbox that refuses
        // pidfd_open): the bridge is looked at on a timer instead, never
        // waited for, so the window answers meanwhile all the same.
        auto* timer = new QTimer(owner);
        timer->setInterval(kLookInterval);
        QObject::connect(timer, &QTimer::timeout, timer, [owner, timer, pending, done] {
            const std::optional<int> answer = pending->AnswerIfEnded();
            if (!answer && !pending->NextRunAt())
                return; // still running
            timer->stop();
            timer->deleteLater();
            if (answer)
                (*done)(*answer);
            else
                Watch(owner, pending, done); // turned away: the pause comes first
        });
        timer->start();
        return;
    }
    auto* notifier = new QSocketNotifier(ended, QSocketNotifier::Read, owner);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [owner, notifier, pending, done] {
        notifier->setEnabled(false);
        notifier->deleteLater();
        AnswerOrWatch(owner, pending, done);
    });
}

} // namespace

void WhenAnswered(QObject* owner, wine::PendingStart start, std::function<void(int)> done)
{
    Watch(owner, std::make_shared<wine::PendingStart>(std::move(start)),
        std::make_shared<std::function<void(int)>>(std::move(done)));
}

} // namespace platform::forms
