/*
 * Records URLs handed over and texts sent, and answers them with the scripted results. It keeps
 * weak links to call observers and holds sends on a signal gate until finishSends.
 */
#include "FakeCallsAndMessages.h"

#include <QCoro/QCoroSignal>
#include <algorithm>

namespace velk {

std::unique_ptr<CallObserver> FakeCallsAndMessages::makeCallObserver() {
    auto observer = std::make_unique<CallObserver>();
    // Kept as a QPointer, so a destroyed observer turns null and is skipped by report and
    // liveObservers. The list is never pruned.
    m_observers.append(observer.get());
    return observer;
}

QCoro::Task<URLHandOver> FakeCallsAndMessages::openURL(QString url, QWidget*) {
    openedURLs.append(url);
    co_return handOver;
}

QCoro::Task<TextSending> FakeCallsAndMessages::canSendText() {
    co_return sending;
}

QCoro::Task<TextSendResult> FakeCallsAndMessages::sendText(QString recipient, QString body) {
    // Recorded before any wait, so a held send already shows in sentMessages.
    sentMessages.append(Message{recipient, body});
    if (holdSends)
        co_await qCoro(&m_sendGate, &FakeSendGate::opened);
    // sendResult is read after the wait, so a test can change it before calling finishSends.
    co_return sendResult;
}

void FakeCallsAndMessages::report(const ObservedCall& call) {
    for (const QPointer<CallObserver>& observer : std::as_const(m_observers)) {
        if (observer)
            emit observer->callChanged(call);
    }
}

int FakeCallsAndMessages::liveObservers() const {
    return int(std::count_if(m_observers.cbegin(), m_observers.cend(),
                             [](const QPointer<CallObserver>& observer) { return !observer.isNull(); }));
}

void FakeCallsAndMessages::finishSends() {
    emit m_sendGate.opened();
}

} // namespace velk
