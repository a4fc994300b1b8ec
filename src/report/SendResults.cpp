#include "SendResults.h"

#include "results/NetworkClient.h"
#include "results/ResultStore.h"

namespace velk {

QCoro::Task<SendOutcome> sendResults(ResultStore& store, const NetworkClient& client) {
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
    store.setSubmitted(false);
    store.save();
    co_return SendOutcome{error->description(), false};
}

} // namespace velk
