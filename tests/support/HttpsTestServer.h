#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <memory>

class QSslServer;
class QSslSocket;

namespace velk::test {

// A small HTTPS server on 127.0.0.1 for tests of the app's network exchanges. Its certificate is
// made with openssl when it starts (subjectAltName IP:127.0.0.1) and trusted by nobody until a
// client adds `caCertificate()` to its authorities. It records every request and answers each with
// the next queued reply, else the standing one (200 with an empty body until `setReply`). It answers
// one request per connection, at most `maxRequests` in all, and closes once `lifetimeMs` have passed.
class HttpsTestServer : public QObject {
    Q_OBJECT

public:
    using Headers = QList<QPair<QByteArray, QByteArray>>;

    struct Request {
        QByteArray method;
        QByteArray path;
        Headers headers;
        QByteArray body;

        // The value of a header, its name in any case; empty when absent.
        QByteArray header(const QByteArray& name) const;
        bool hasHeader(const QByteArray& name) const;
    };

    struct Limits {
        int maxRequests = 32;
        int lifetimeMs = 60'000;
    };

    // A listening server, or null (with a warning) when no certificate could be made or no port bound.
    static std::unique_ptr<HttpsTestServer> start(Limits limits);
    static std::unique_ptr<HttpsTestServer> start() { return start(Limits{}); }
    ~HttpsTestServer() override;

    // "https://127.0.0.1:" and the port, without a trailing slash.
    QString url() const;
    QSslCertificate caCertificate() const { return m_certificate; }

    // The answer to every request from now on, unless one is queued. Content-Length and
    // "Connection: close" are added; `headers` come before them (e.g. a "Location").
    void setReply(int status, const QByteArray& body = {}, const Headers& headers = {});
    // An answer to the next request only; queued answers go out in order.
    void queueReply(int status, const QByteArray& body = {}, const Headers& headers = {});
    // No answer at all to the next request, in the queue's order: it is read and left open.
    void queueSilence();
    // Reads requests and never answers them (the connection stays open until the client leaves).
    void setSilent(bool silent) { m_silent = silent; }
    // Answers every request with a status line and one header line that never ends, written as fast
    // as the client reads it.
    void setEndlessHeader(bool endless) { m_endlessHeader = endless; }
    // Answers every request with `status` and a body of `length` bytes sent one byte every
    // `intervalMs`; 0: off.
    void setSlowBody(int intervalMs, int length = 1000, int status = 200) {
        m_slowBodyIntervalMs = intervalMs;
        m_slowBodyLength = length;
        m_slowBodyStatus = status;
    }
    // Answers every request with `status` as soon as its headers and `bodyBytes` of its body are in,
    // as a hasty server does, and goes on reading. The request is recorded when the client leaves,
    // with as much of its body as arrived; -1: off.
    void setEarlyAnswer(qsizetype bodyBytes, int status = 200) {
        m_earlyAnswerAfter = bodyBytes;
        m_earlyAnswerStatus = status;
    }
    // Reads nothing of a request for its first `ms` (the client's upload stalls once the socket
    // buffers are full), then serves it as usual; 0: off.
    void setReadingHeld(int ms) { m_readingHeldMs = ms; }
    // What went out in all, headers included.
    qint64 bytesSent() const { return m_bytesSent; }

    const QList<Request>& requests() const { return m_requests; }

private:
    struct Reply {
        int status = 200;
        QByteArray body;
        Headers headers;
        bool silent = false;
    };

    HttpsTestServer() = default;
    bool listen(const Limits& limits);
    void accept();
    void serve(QSslSocket* socket);
    void answer(QSslSocket* socket);
    void writeEndlessHeader(QSslSocket* socket);
    void writeSlowBody(QSslSocket* socket);
    void serveEarlyAnswer(QSslSocket* socket);
    void send(QSslSocket* socket, const QByteArray& bytes);
    static QByteArray replyBytes(const Reply& reply);

    std::unique_ptr<QSslServer> m_server;
    QSslCertificate m_certificate;
    QSslKey m_key;
    Reply m_standing;
    QList<Reply> m_queue;
    QList<Request> m_requests;
    int m_maxRequests = 0;
    bool m_silent = false;
    bool m_endlessHeader = false;
    int m_slowBodyIntervalMs = 0;
    int m_slowBodyLength = 0;
    int m_slowBodyStatus = 200;
    qsizetype m_earlyAnswerAfter = -1;
    int m_readingHeldMs = 0;
    int m_earlyAnswerStatus = 200;
    qint64 m_bytesSent = 0;
};

} // namespace velk::test
