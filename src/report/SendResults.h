#pragma once

#include <QCoro/QCoroTask>
#include <QString>

namespace velk {

class NetworkClient;
class ResultStore;

// How a send of the results ended: the text the report screen shows under its button, in green
// when `ok`, else in red.
struct SendOutcome {
    QString message;
    bool ok = false;

    friend bool operator==(const SendOutcome&, const SendOutcome&) = default;
};

// Sends every result with the store's pairing code: marks the store submitted and saves it (so
// the document and the saved state say so, and a code typed by hand is kept), posts the document,
// and after a failure marks it not submitted again and saves. It needs no screen and runs to its
// end on its own; the store and the client must outlive it (the app's live as long as the app).
QCoro::Task<SendOutcome> sendResults(ResultStore& store, const NetworkClient& client);

} // namespace velk
