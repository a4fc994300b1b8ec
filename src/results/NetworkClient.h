#pragma once

#include "SubmitError.h"

#include <QCoro/QCoroTask>
#include <QFuture>
#include <QJsonObject>
#include <QList>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>

namespace velk {

// Posts the submission document to the results server over HTTPS, with the pairing code that the
// PC shows. The app uses the one client `shared()`, whose base URL is fixed when the app is built;
// a test makes its own with the base URL and the certificate of a local server.
//
// The server's certificate is always verified. No redirect is followed: a 3xx answer is a status
// like any other that is not 200, so the document never goes anywhere nobody chose.
class NetworkClient {
public:
    static constexpr std::chrono::milliseconds defaultTimeout{60'000};
    static constexpr std::chrono::milliseconds defaultDeadline{60'000};
    // Time for the server to answer once it has the document; Qt keeps an answer's headers whole
    // until they end, so this also bounds what an endless header line can take.
    static constexpr std::chrono::milliseconds defaultHeadersDeadline{5'000};
    // The most of a reply's body that is read; a longer reply counts as one without a detail.
    static constexpr qsizetype maxReplyBytes = 1024 * 1024;

    // Reads the system's authorities: by default Qt's reading of the system's store, once for the
    // process. It takes a good part of a second, so it runs on a worker thread.
    using AuthorityReader = std::function<QList<QSslCertificate>()>;

    // Whether a send would post `code`: 4 to 10 characters once trimmed and upper-cased.
    static bool acceptsCode(const QString& code);

    // The one client of the app, made on first use with the base URL the app was built with.
    static NetworkClient& shared();

    // `base`: an https URL of scheme and host (a port is allowed), without a path or a trailing slash.
    // `extraCaCertificates` are trusted beside the system's own authorities. `timeout` is how long an
    // exchange may go without any progress before it fails; `deadline` is how long the whole exchange
    // may take, however steadily a slow or endless answer trickles in; `headersDeadline` is how long
    // the answer's status and headers may take to arrive once the document has gone, which also
    // bounds the memory an endless header line can take. `readSystemAuthorities` is used only with extra
    // authorities.
    explicit NetworkClient(QString base, QList<QSslCertificate> extraCaCertificates = {},
                           std::chrono::milliseconds timeout = defaultTimeout,
                           std::chrono::milliseconds deadline = defaultDeadline,
                           std::chrono::milliseconds headersDeadline = defaultHeadersDeadline,
                           AuthorityReader readSystemAuthorities = {});
    NetworkClient(const NetworkClient&) = delete;
    NetworkClient& operator=(const NetworkClient&) = delete;

    const QString& base() const { return m_base; }
    // The host name of the base URL, as the texts that name the server show it.
    QString host() const;
    // The TLS settings of every request, the server's certificate always verified. Without extra
    // authorities Qt looks up the system's own as a handshake needs them, on its network thread;
    // with extra ones the system's are read on a worker thread, once, when the client is made.
    QCoro::Task<QSslConfiguration> tlsConfiguration() const;

    // Sends `payload` with "code" set to the trimmed, upper-cased pairing code. Gives nothing when the
    // server answered 200 and the whole document has gone (the answer's body is not waited for once
    // both are known; a 200 that comes while the document is still going waits for it), else the
    // error. A code of fewer than 4 or more than 10 characters is a `badCode` error and nothing is
    // sent. Once the request is out, the call no longer uses the client.
    QCoro::Task<std::optional<SubmitError>> submit(QString code, QJsonObject payload) const;

private:
    QString m_base;
    QList<QSslCertificate> m_extraCaCertificates;
    std::chrono::milliseconds m_timeout;
    std::chrono::milliseconds m_deadline;
    std::chrono::milliseconds m_headersDeadline;
    // The system's authorities being read, when there are extra ones to add to them.
    QFuture<QList<QSslCertificate>> m_systemAuthorities;
};

} // namespace velk
