#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

namespace velk {

class NetworkClient;
class ResultStore;
struct Environment;

// How a send of the results ended: the text the report screen shows under its button, in green
// when `ok`, else in red.
struct SendOutcome {
    QString message;
    bool ok = false;
    // The pairing code was refused before anything was sent: the message is stale once a code
    // that can be sent is typed.
    bool codeRefused = false;

    friend bool operator==(const SendOutcome&, const SendOutcome&) = default;
};

// Sends every result with the store's pairing code: marks the store submitted and saves it (so
// the document and the saved state say so, and a code typed by hand is kept), posts the document,
// and after a failure marks it not submitted again and saves. It needs no screen and runs to its
// end on its own; the store and the client must outlive it (the app's live as long as the app).
QCoro::Task<SendOutcome> sendResults(ResultStore& store, const NetworkClient& client);

// The app's sends of its results, one at a time: while one runs, from whichever screen, no other
// starts, so the answer of an earlier send never comes after a later one and undoes its outcome
// in the store. A send goes on to its end when the screen that started it closes. The app keeps
// one for its whole life (`resultSends`); the store and the client must outlive it.
class ResultSends : public QObject {
    Q_OBJECT

public:
    enum class Kind {
        // The report screen's: marks the store submitted, as `sendResults` says.
        report,
        // The home checklist's: posts the document as it is and leaves the store alone.
        checklist,
    };

    ResultSends(ResultStore& store, const NetworkClient& client);

    bool isSending() const { return m_sending; }
    // Starts a send of that kind unless one is running; gives whether it started.
    bool start(Kind kind);

signals:
    // A send started or ended.
    void sendingChanged();
    // After a send has ended and `isSending` is false again.
    void finished(velk::ResultSends::Kind kind, const velk::SendOutcome& outcome);

private:
    QCoro::Task<SendOutcome> checklistSend();
    void end(Kind kind, const SendOutcome& outcome);

    ResultStore& m_store;
    const NetworkClient& m_client;
    bool m_sending = false;
};

// The app's one `ResultSends`, made on first use and kept in the app's runs.
ResultSends& resultSends(const Environment& env);

} // namespace velk
