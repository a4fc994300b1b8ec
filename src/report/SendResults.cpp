/*
 * Runs result sends as coroutines and lets only one run at a time through a single ResultSends per
 * app. A report send sets the store's submitted flag and saves before posting, and clears it and
 * saves again only if the post fails. A checklist send posts the store's code and document and
 * never touches the flag. start raises the sending flag before the coroutine is attached, and end
 * lowers it before emitting finished.
 */
#include "SendResults.h"

#include "results/Environment.h"
#include "results/NetworkClient.h"
#include "results/ResultStore.h"

namespace velk {

namespace {

// Turns any submit error into a red outcome; codeRefused is set only when the reason is BadCode.
SendOutcome failure(const SubmitError& error) {
    return SendOutcome{error.description(), false,
                       std::holds_alternative<SubmitError::BadCode>(error.reason)};
}

} // namespace

QCoro::Task<SendOutcome> sendResults(ResultStore& store, const NetworkClient& client) {
    // The flag is set and saved before the code and payload are read, so the posted document
    // already has it.
    store.setSubmitted(true);
    store.save();
    const QString code = store.pairingCode();
    const QJsonObject document = store.payload();

    // Named, not awaited as a temporary: g++ 12 destroys temporaries of a co_await expression twice.
    QCoro::Task<std::optional<SubmitError>> submission = client.submit(code, document);
    const std::optional<SubmitError> error = co_await submission;
    if (!error)
        co_return SendOutcome{
            QStringLiteral(
                "Sent. The PC will pick this up on its next sync. You can keep testing and send again."),
            true};
    // Only a failure undoes the flag; a success leaves it set and saved.
    store.setSubmitted(false);
    store.save();
    co_return failure(*error);
}

ResultSends::ResultSends(ResultStore& store, const NetworkClient& client)
    : m_store(store)
    , m_client(client) {}

bool ResultSends::start(Kind kind) {
    if (m_sending)
        return false;
    m_sending = true;
    emit sendingChanged();
    // The send kind picks which coroutine starts; its result is routed to end with this object as
    // the context.
    QCoro::connect(kind == Kind::report ? sendResults(m_store, m_client) : checklistSend(), this,
                   [this, kind](const SendOutcome& outcome) { end(kind, outcome); });
    return true;
}

QCoro::Task<SendOutcome> ResultSends::checklistSend() {
    QCoro::Task<std::optional<SubmitError>> submission =
        m_client.submit(m_store.pairingCode(), m_store.payload());
    const std::optional<SubmitError> error = co_await submission;
    co_return error ? failure(*error) : SendOutcome{QString(), true};
}

void ResultSends::end(Kind kind, const SendOutcome& outcome) {
    // The flag is lowered before finished is emitted, so a handler of finished can start the next
    // send at once.
    m_sending = false;
    emit sendingChanged();
    emit finished(kind, outcome);
}

ResultSends& resultSends(const Environment& env) {
    // runs is held by reference, so the shared pointer can be filled on first call even through a
    // const Environment.
    if (!env.runs.resultSends)
        env.runs.resultSends = std::make_shared<ResultSends>(env.store, env.network);
    return *env.runs.resultSends;
}

} // namespace velk
