/*
 * Runs an HTTPS server on the loopback address using a fresh self-signed certificate made by the
 * openssl tool. Each accepted socket is served in one of two modes. In the early-answer mode, a
 * reply goes out once enough body bytes have arrived, and the request is recorded on disconnect.
 * In the normal mode, requests are buffered, parsed and recorded, then answered with a queued
 * reply, the standing reply, an endless header or a slowly dripped body. Requests beyond
 * m_maxRequests abort their connection. A timer closes the server and aborts its sockets at the
 * end of the lifetime. m_bytesSent sums every write.
 */
#include "HttpsTestServer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSslServer>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QTimer>

namespace velk::test {

namespace {

// A connection is aborted past 65,536 bytes of incomplete headers, or past 65,536 + 16,777,216 =
// 16,842,752 buffered bytes in all.
constexpr qsizetype maxHeaderBytes = 64 * 1024;
constexpr qsizetype maxBodyBytes = 16 * 1024 * 1024;

// An unreadable file yields an empty array, which later makes the certificate or key null.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A fresh self-signed certificate for 127.0.0.1 and its key, made in a directory that is removed
// at once: no key outlives the server.
bool makeCertificate(QSslCertificate& certificate, QSslKey& key) {
    // The QTemporaryDir deletes both PEM files when this function returns.
    QTemporaryDir dir;
    if (!dir.isValid())
        return false;
    const QString keyPath = dir.filePath(QStringLiteral("key.pem"));
    const QString certificatePath = dir.filePath(QStringLiteral("certificate.pem"));
    QProcess openssl;
    // Merged channels let the warning below include openssl's error output.
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                   QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                   QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                   QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                   QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
                   QStringLiteral("subjectAltName=IP:127.0.0.1"), QStringLiteral("-keyout"), keyPath,
                   QStringLiteral("-out"), certificatePath});
    if (!openssl.waitForFinished(30'000) || openssl.exitStatus() != QProcess::NormalExit ||
        openssl.exitCode() != 0) {
        qWarning("openssl could not make a test certificate: %s", openssl.readAll().constData());
        return false;
    }
    certificate = QSslCertificate(readAll(certificatePath), QSsl::Pem);
    // Read as an EC key, matching the "-newkey ec" requested above.
    key = QSslKey(readAll(keyPath), QSsl::Ec, QSsl::Pem);
    return !certificate.isNull() && !key.isNull();
}

// Codes not listed get the generic phrase, so 418 becomes "HTTP/1.1 418 Status".
QByteArray reasonPhrase(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 303:
        return "See Other";
    case 307:
        return "Temporary Redirect";
    case 308:
        return "Permanent Redirect";
    case 400:
        return "Bad Request";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

// The request line and headers at the start of `buffer` (its body left empty) and where its body
// starts; none while the headers are incomplete.
std::optional<std::pair<HttpsTestServer::Request, qsizetype>> parseHead(const QByteArray& buffer) {
    // The body starts four bytes past this index, just after the blank line.
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return std::nullopt;
    // Splitting on '\n' leaves a '\r' on each line, which trimmed() removes.
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    // "GET /a HTTP/1.1" gives method GET and path /a; missing parts read as empty through value().
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    HttpsTestServer::Request request;
    request.method = requestLine.value(0);
    request.path = requestLine.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        // Lines without a colon, or with nothing before it, are skipped.
        if (colon > 0)
            request.headers.append({lines[i].left(colon).trimmed(), lines[i].mid(colon + 1).trimmed()});
    }
    return std::pair{request, headerEnd + 4};
}

// A request parsed from the start of `buffer`: none while it is incomplete.
std::optional<HttpsTestServer::Request> parseRequest(const QByteArray& buffer) {
    std::optional<std::pair<HttpsTestServer::Request, qsizetype>> head = parseHead(buffer);
    if (!head)
        return std::nullopt;
    auto& [request, bodyStart] = *head;
    // A missing Content-Length converts to 0, so such a request has an empty body.
    const qsizetype length = request.header("Content-Length").toLongLong();
    // With the head ending at byte 40 and a Content-Length of 10, the request is complete only
    // once 40 + 4 + 10 = 54 bytes are buffered.
    if (buffer.size() < bodyStart + length)
        return std::nullopt;
    request.body = buffer.mid(bodyStart, length);
    return request;
}

} // namespace

// The first header whose name matches ignoring case wins; empty when none matches.
QByteArray HttpsTestServer::Request::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

bool HttpsTestServer::Request::hasHeader(const QByteArray& name) const {
    for (const auto& header : headers)
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Null when the certificate cannot be made or the port cannot be bound.
std::unique_ptr<HttpsTestServer> HttpsTestServer::start(Limits limits) {
    std::unique_ptr<HttpsTestServer> server(new HttpsTestServer);
    if (!server->listen(limits))
        return nullptr;
    return server;
}

HttpsTestServer::~HttpsTestServer() = default;

bool HttpsTestServer::listen(const Limits& limits) {
    if (!makeCertificate(m_certificate, m_key))
        return false;
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(m_certificate);
    tls.setPrivateKey(m_key);
    m_server = std::make_unique<QSslServer>();
    m_server->setSslConfiguration(tls);
    m_maxRequests = limits.maxRequests;
    connect(m_server.get(), &QTcpServer::pendingConnectionAvailable, this, &HttpsTestServer::accept);
    // No port is given, so the system picks a free one; url() reads it back.
    if (!m_server->listen(QHostAddress::LocalHost)) {
        qWarning("test server could not listen: %s", qPrintable(m_server->errorString()));
        return false;
    }
    // At the end of the lifetime the server stops accepting and every socket still parented to it
    // is aborted.
    QTimer::singleShot(limits.lifetimeMs, this, [this] {
        m_server->close();
        for (QSslSocket* socket : m_server->findChildren<QSslSocket*>())
            socket->abort();
    });
    return true;
}

QString HttpsTestServer::url() const {
    return QStringLiteral("https://127.0.0.1:") + QString::number(m_server->serverPort());
}

// Used whenever the queue is empty.
void HttpsTestServer::setReply(int status, const QByteArray& body, const Headers& headers) {
    m_standing = {status, body, headers};
}

void HttpsTestServer::queueReply(int status, const QByteArray& body, const Headers& headers) {
    m_queue.append({status, body, headers});
}

// A silent reply takes its turn in the queue but writes nothing and leaves the connection open.
void HttpsTestServer::queueSilence() {
    m_queue.append({200, {}, {}, true});
}

// Each socket deletes itself when it disconnects; a connection that is not a QSslSocket is
// skipped.
void HttpsTestServer::accept() {
    while (m_server->hasPendingConnections()) {
        auto* socket = qobject_cast<QSslSocket*>(m_server->nextPendingConnection());
        if (!socket)
            continue;
        connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
        serve(socket);
    }
}

// A non-negative m_earlyAnswerAfter selects early answering for every connection.
void HttpsTestServer::serve(QSslSocket* socket) {
    if (m_earlyAnswerAfter >= 0) {
        serveEarlyAnswer(socket);
        return;
    }
    auto buffer = std::make_shared<QByteArray>();
    auto held = std::make_shared<bool>(m_readingHeldMs > 0);
    const auto read = [this, socket, buffer, held] {
        if (*held)
            return;
        *buffer += socket->readAll();
        if (buffer->size() > maxHeaderBytes + maxBodyBytes) {
            socket->abort();
            return;
        }
        std::optional<Request> request = parseRequest(*buffer);
        if (!request) {
            // With the blank line still missing after 65,536 bytes, the headers are treated as
            // endless and the connection is dropped.
            if (!buffer->contains("\r\n\r\n") && buffer->size() > maxHeaderBytes)
                socket->abort();
            return;
        }
        buffer->clear();
        // Past the request limit the connection is aborted and the request is not recorded.
        if (m_requests.size() >= m_maxRequests) {
            socket->abort();
            return;
        }
        m_requests.append(*std::move(request));
        // With m_silent set, requests are recorded but never answered.
        if (!m_silent)
            answer(socket);
    };
    connect(socket, &QIODevice::readyRead, this, read);
    if (*held) {
        // A small read buffer stops the socket reading from the connection meanwhile.
        socket->setReadBufferSize(4096);
        // The timer is parented to the socket, so it dies with a socket that closes first.
        QTimer::singleShot(m_readingHeldMs, socket, [socket, held, read] {
            *held = false;
            socket->setReadBufferSize(0);
            // Called once by hand, because bytes already buffered during the hold raise no new
            // readyRead.
            read();
        });
    }
}

// Answers before the whole body has arrived, yet keeps reading so that the recorded request holds
// every byte the client sent.
void HttpsTestServer::serveEarlyAnswer(QSslSocket* socket) {
    auto buffer = std::make_shared<QByteArray>();
    auto answered = std::make_shared<bool>(false);
    connect(socket, &QIODevice::readyRead, this, [this, socket, buffer, answered] {
        *buffer += socket->readAll();
        if (buffer->size() > maxHeaderBytes + maxBodyBytes) {
            socket->abort();
            return;
        }
        if (*answered)
            return;
        const auto head = parseHead(*buffer);
        // With m_earlyAnswerAfter 0 the answer goes out as soon as the headers are complete; with
        // 1000 it waits for 1000 body bytes.
        if (!head || buffer->size() - head->second < m_earlyAnswerAfter)
            return;
        *answered = true;
        // No disconnect follows, so the client may keep sending its body.
        send(socket, replyBytes({m_earlyAnswerStatus, {}, {}}));
    });
    // The body recorded here is everything after the head, whatever Content-Length says.
    connect(socket, &QAbstractSocket::disconnected, this, [this, socket, buffer] {
        *buffer += socket->readAll();
        auto head = parseHead(*buffer);
        if (!head || m_requests.size() >= m_maxRequests)
            return;
        head->first.body = buffer->mid(head->second);
        m_requests.append(std::move(head->first));
    });
}

// An endless header takes precedence over a slow body, and both over the queued and standing
// replies.
void HttpsTestServer::answer(QSslSocket* socket) {
    if (m_endlessHeader) {
        writeEndlessHeader(socket);
    } else if (m_slowBodyIntervalMs > 0) {
        writeSlowBody(socket);
    } else {
        // Queued replies are served first in, first out, then the standing one.
        const Reply reply = m_queue.isEmpty() ? m_standing : m_queue.takeFirst();
        if (reply.silent)
            return;
        send(socket, replyBytes(reply));
        // Matches the "Connection: close" written into every reply.
        socket->disconnectFromHost();
    }
}

void HttpsTestServer::send(QSslSocket* socket, const QByteArray& bytes) {
    m_bytesSent += socket->write(bytes);
}

void HttpsTestServer::writeEndlessHeader(QSslSocket* socket) {
    send(socket, "HTTP/1.1 200 OK\r\nX-Padding: ");
    // Topped up whenever little is left to send, so the line grows as fast as the client reads.
    auto* pump = new QTimer(socket);
    // Checked every millisecond; a 16 KiB chunk is added whenever plain and encrypted bytes still
    // pending together fall below that size.
    pump->setInterval(1);
    connect(pump, &QTimer::timeout, socket, [this, socket] {
        constexpr qint64 chunk = 16 * 1024;
        if (socket->bytesToWrite() + socket->encryptedBytesToWrite() < chunk)
            send(socket, QByteArray(chunk, 'a'));
    });
    pump->start();
}

// The headers go out at once with the full Content-Length, then one 'x' per interval; a length of
// 3 with a 100 ms interval ends after about 300 ms.
void HttpsTestServer::writeSlowBody(QSslSocket* socket) {
    send(socket, "HTTP/1.1 " + QByteArray::number(m_slowBodyStatus) + ' ' + reasonPhrase(m_slowBodyStatus) +
                     "\r\nContent-Length: " + QByteArray::number(m_slowBodyLength) +
                     "\r\nConnection: close\r\n\r\n");
    auto* drip = new QTimer(socket);
    drip->setInterval(m_slowBodyIntervalMs);
    auto left = std::make_shared<int>(m_slowBodyLength);
    connect(drip, &QTimer::timeout, socket, [this, socket, drip, left] {
        send(socket, "x");
        if (--*left == 0) {
            drip->stop();
            socket->disconnectFromHost();
        }
    });
    drip->start();
}

// The caller's headers come first, then Content-Length and Connection; a 204 with an empty body
// gives "HTTP/1.1 204 No Content", "Content-Length: 0", "Connection: close" and a blank line.
QByteArray HttpsTestServer::replyBytes(const Reply& reply) {
    QByteArray bytes =
        "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n";
    for (const auto& [name, value] : reply.headers)
        bytes += name + ": " + value + "\r\n";
    bytes += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    bytes += "Connection: close\r\n\r\n";
    return bytes + reply.body;
}

} // namespace velk::test
