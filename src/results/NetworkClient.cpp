#include "NetworkClient.h"

#include "platform/Graphemes.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroNetworkReply>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QTimer>
#include <QUrl>
#include <QtConcurrent>
#include <memory>

namespace velk {

namespace {

const QString submitPath = QStringLiteral("/api/v1/mobile/submit");
const QString unknownError = QStringLiteral("unknown error");

// Trimmed and upper-cased; none when it does not have 4 to 10 user-perceived characters.
std::optional<QString> normalisedCode(const QString& code) {
    const QString normalised = code.trimmed().toUpper();
    const qsizetype length = graphemeCount(normalised);
    if (length < 4 || length > 10)
        return std::nullopt;
    return normalised;
}

// The submission URL, when it is a valid https URL with a host. The document is never sent in clear.
std::optional<QUrl> submitUrl(const QString& base) {
    const QUrl url(base + submitPath, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty())
        return std::nullopt;
    return url;
}

QNetworkRequest submitRequest(const QUrl& url, const QSslConfiguration& tls,
                              std::chrono::milliseconds timeout) {
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setTransferTimeout(int(timeout.count()));
    // A redirect is the server's answer: following one would resend the document as a GET without it.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setSslConfiguration(tls);
    return request;
}

// Keeps the first `maxReplyBytes` of a reply's body; past that it keeps nothing and stops the
// transfer, so a huge or endless reply cannot fill the memory.
class CappedBody {
public:
    void readFrom(QNetworkReply& reply) {
        if (!reply.isOpen())
            return;
        if (m_overflowed) {
            reply.skip(reply.bytesAvailable());
            return;
        }
        m_data += reply.read(NetworkClient::maxReplyBytes + 1 - m_data.size());
        if (m_data.size() <= NetworkClient::maxReplyBytes)
            return;
        m_overflowed = true;
        m_data.clear();
        reply.skip(reply.bytesAvailable());
        // Not from inside the reply's own signal: aborting finishes the reply at once.
        QMetaObject::invokeMethod(&reply, &QNetworkReply::abort, Qt::QueuedConnection);
    }

    bool overflowed() const { return m_overflowed; }
    const QByteArray& data() const { return m_data; }

private:
    QByteArray m_data;
    bool m_overflowed = false;
};

// The "detail" text of a JSON object body, else "unknown error".
QString detailOf(const CappedBody& body) {
    if (body.overflowed())
        return unknownError;
    const QJsonValue detail = QJsonDocument::fromJson(body.data()).object().value(QLatin1String("detail"));
    return detail.isString() ? detail.toString() : unknownError;
}

// An HTTP status decides first: Qt also reports statuses of 400 and above as reply errors. Only a
// reply without a status is a transport failure.
std::optional<SubmitError> outcome(const QNetworkReply& reply, const CappedBody& body, const QString& host) {
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid()) {
        if (status.toInt() == 200)
            return std::nullopt;
        return SubmitError::server(host, status.toInt(), detailOf(body));
    }
    if (reply.error() != QNetworkReply::NoError)
        return SubmitError::network(host, reply.errorString());
    return SubmitError::network(host, QStringLiteral("no response"));
}

// Ends `reply` from the event loop, not from inside the signal that asks for it (aborting finishes
// the reply, and the submission awaiting it, at once), and sets `reason` unless the reply has
// ended by itself first.
void abortLater(QNetworkReply* reply, const std::shared_ptr<bool>& reason) {
    QMetaObject::invokeMethod(
        reply,
        [reply, reason] {
            if (reply->isFinished())
                return;
            *reason = true;
            reply->abort();
        },
        Qt::QueuedConnection);
}

QList<QSslCertificate> processSystemAuthorities() {
    static const QList<QSslCertificate> authorities = QSslConfiguration::systemCaCertificates();
    return authorities;
}

// Qt's default settings with peer verification; the authorities set in full when given (setting
// them switches off Qt's own lookup of the system's).
QSslConfiguration verifyingConfiguration(const std::optional<QList<QSslCertificate>>& authorities) {
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    if (authorities)
        tls.setCaCertificates(*authorities);
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    return tls;
}

QCoro::Task<QSslConfiguration> configurationWith(QFuture<QList<QSslCertificate>> system,
                                                 QList<QSslCertificate> extra) {
    if (extra.isEmpty())
        co_return verifyingConfiguration(std::nullopt);
    const QList<QSslCertificate> systemAuthorities = co_await system;
    co_return verifyingConfiguration(systemAuthorities + extra);
}

// The submission resumes inside the reply's finished signal, where neither the reply nor its
// manager may be deleted.
struct DeleteLater {
    void operator()(QObject* object) const { object->deleteLater(); }
};

} // namespace

bool NetworkClient::acceptsCode(const QString& code) {
    return normalisedCode(code).has_value();
}

NetworkClient& NetworkClient::shared() {
    static NetworkClient client(QStringLiteral(VELK_RESULTS_BASE_URL));
    return client;
}

NetworkClient::NetworkClient(QString base, QList<QSslCertificate> extraCaCertificates,
                             std::chrono::milliseconds timeout, std::chrono::milliseconds deadline,
                             std::chrono::milliseconds headersDeadline, AuthorityReader readSystemAuthorities)
    : m_base(std::move(base))
    , m_extraCaCertificates(std::move(extraCaCertificates))
    , m_timeout(timeout)
    , m_deadline(deadline)
    , m_headersDeadline(headersDeadline) {
    if (m_extraCaCertificates.isEmpty())
        return;
    if (!readSystemAuthorities)
        readSystemAuthorities = processSystemAuthorities;
    m_systemAuthorities = QtConcurrent::run(std::move(readSystemAuthorities));
}

QString NetworkClient::host() const {
    return QUrl(m_base).host();
}

QCoro::Task<QSslConfiguration> NetworkClient::tlsConfiguration() const {
    return configurationWith(m_systemAuthorities, m_extraCaCertificates);
}

QCoro::Task<std::optional<SubmitError>> NetworkClient::submit(QString code, QJsonObject payload) const {
    // Everything the exchange needs is taken from the client before the first suspension.
    const QString serverHost = host();
    const std::optional<QString> normalised = normalisedCode(code);
    if (!normalised)
        co_return SubmitError::badCode(serverHost);
    payload.insert(QLatin1String("code"), *normalised);
    const std::optional<QUrl> url = submitUrl(m_base);
    if (!url)
        co_return SubmitError::network(serverHost, QStringLiteral("bad URL"));
    const std::chrono::milliseconds timeout = m_timeout;
    const std::chrono::milliseconds wholeDeadline = m_deadline;
    const std::chrono::milliseconds headersDeadlineLength = m_headersDeadline;
    QCoro::Task<QSslConfiguration> configuration = tlsConfiguration();
    const QByteArray body = QJsonDocument(payload).toJson(QJsonDocument::Compact);
    const QNetworkRequest request = submitRequest(*url, co_await configuration, timeout);

    CappedBody replyBody;
    // Ends the reading connection with this frame, wherever the reply is deleted.
    QObject frameGuard;
    std::unique_ptr<QNetworkAccessManager, DeleteLater> manager(new QNetworkAccessManager);
    std::unique_ptr<QNetworkReply, DeleteLater> reply(manager->post(request, body));
    QObject::connect(reply.get(), &QNetworkReply::readyRead, &frameGuard,
                     [&replyBody, replyPtr = reply.get()] { replyBody.readFrom(*replyPtr); });

    // The idle timeout does not end an answer that keeps trickling in (an endless header line, a
    // body of a byte a second): the deadline bounds the whole exchange. Qt shows nothing of the
    // headers until they end, counts none of their bytes and keeps them whole in memory meanwhile:
    // their own, shorter deadline bounds that memory. It runs from when the document has gone (Qt
    // reads no HTTP/1.1 answer before), so that a slow upload does not eat into it.
    // Shared: a queued abort may run after an answer that ended just in time has ended the frame.
    auto pastDeadline = std::make_shared<bool>(false);
    QTimer deadline;
    QTimer headersDeadline;
    for (QTimer* timer : {&deadline, &headersDeadline}) {
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, timer,
                         [pastDeadline, replyPtr = reply.get()] { abortLater(replyPtr, pastDeadline); });
    }
    // A 200 decides once the whole document has gone: the server has it then, and whatever the
    // answer's body does is not waited for. A server that answers while the document is still
    // going gets the rest of it first: until then the answer is not taken.
    auto accepted = std::make_shared<bool>(false);
    auto uploaded = std::make_shared<bool>(false);
    const auto acceptOnce = [accepted, uploaded, replyPtr = reply.get()] {
        if (*uploaded && replyPtr->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200)
            abortLater(replyPtr, accepted);
    };
    auto headersIn = std::make_shared<bool>(false);
    QObject::connect(reply.get(), &QNetworkReply::uploadProgress, &headersDeadline,
                     [&headersDeadline, headersDeadlineLength, uploaded, headersIn,
                      acceptOnce](qint64 sent, qint64 total) {
                         if (*uploaded || total < 0 || sent != total)
                             return;
                         *uploaded = true;
                         if (!*headersIn)
                             headersDeadline.start(headersDeadlineLength);
                         acceptOnce();
                     });
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, &headersDeadline,
                     [&headersDeadline, headersIn, acceptOnce] {
                         *headersIn = true;
                         headersDeadline.stop();
                         acceptOnce();
                     });
    deadline.start(wholeDeadline);

    co_await reply.get();
    if (*accepted)
        co_return std::nullopt;
    if (*pastDeadline)
        co_return SubmitError::network(serverHost, QStringLiteral("timed out"));
    replyBody.readFrom(*reply);
    std::optional<SubmitError> result = outcome(*reply, replyBody, serverHost);
    // A 200 that ended before the whole document went is no proof that the server has it.
    if (!result && !*uploaded)
        co_return SubmitError::network(serverHost, QStringLiteral("the document was cut short"));
    co_return result;
}

} // namespace velk
