/*
 * Exercises NetworkClient, which sends a typed pairing code with a JSON document by HTTPS POST.
 * Each send reports either success, as an empty optional, or a SubmitError. For every test, init
 * starts a fresh local HttpsTestServer and a client that trusts that server's authority, and
 * cleanup drops both. Each test first sets how the server will answer, then sends. Most sends
 * block through submit until the coroutine ends, while sends that could hang go through
 * submitWithin, whose bounded wait turns a hang into a distinct failure. The toString overloads
 * let QCOMPARE print outcomes, and peakResidentKiB measures memory growth during endless answers.
 */
#include "platform/OutsideText.h"
#include "results/NetworkClient.h"
#include "results/ResultStore.h"
#include "support/FakePlatform.h"
#include "support/HttpsTestServer.h"
#include "support/TestMain.h"
#include "support/Wait.h"

#include <QCoro/QCoroTask>
#include <QJsonDocument>
#include <QTcpServer>
#include <QThread>
#include <atomic>
#include <sys/resource.h>

using velk::NetworkClient;
using velk::SubmitError;
using velk::test::HttpsTestServer;

namespace velk {
// Let QCOMPARE print the outcomes it compares.
char* toString(const SubmitError& error) {
    // An error is printed as the user would see it, through description().
    return ::QTest::toString(error.description());
}
char* toString(const std::optional<SubmitError>& outcome) {
    // An empty optional is a successful send and is printed as the word success.
    return outcome ? toString(*outcome) : ::QTest::toString(QStringLiteral("success"));
}
} // namespace velk

namespace {

using Outcome = std::optional<SubmitError>;

// Long enough for any exchange on 127.0.0.1, short enough that a hang fails the test quickly.
constexpr std::chrono::milliseconds testTimeout{10'000};

// Blocks the test until the send's task has produced its outcome. When no document is given, an
// empty object is sent.
Outcome submit(const NetworkClient& client, const QString& code, const QJsonObject& payload = {}) {
    return QCoro::waitFor(client.submit(code, payload));
}

// Builds a compact JSON object with a single detail field, the shape from which server errors take
// their text.
QByteArray detailBody(const QString& detail) {
    return QJsonDocument(QJsonObject{{"detail", detail}}).toJson(QJsonDocument::Compact);
}

// A JSON object of exactly `size` bytes whose "detail" is "padded".
QByteArray paddedDetailBody(qsizetype size) {
    // The head is 26 bytes and the tail 2, so size 100 gives 26 + 72 x + 2 = 100. The size must be
    // at least 28.
    const QByteArray head = R"({"detail":"padded","pad":")";
    const QByteArray tail = R"("})";
    return head + QByteArray(size - head.size() - tail.size(), 'x') + tail;
}

// The most memory the process has held so far, in KiB.
long peakResidentKiB() {
    // ru_maxrss only ever rises, so the difference between two readings is how much the peak grew
    // between them. On Linux it is counted in kilobytes.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

// Runs each test against a new server and client. Tests that need other timeouts, deadlines or
// authorities build their own local NetworkClient against m_server.
class TestNetworkClient : public QObject {
    Q_OBJECT

    std::unique_ptr<HttpsTestServer> m_server;
    // Built in init with testTimeout as its idle timeout and the server's authority as its only
    // extra one.
    std::unique_ptr<NetworkClient> m_client;

    // The outcome of a send of "ABCDEF", when it ends within `waitMs`; a failure to say so when not.
    Outcome submitWithin(const NetworkClient& client, int waitMs) {
        // Held in a shared_ptr that the callback captures, so a send that ends after the wait has
        // given up still writes into live memory rather than into this returned frame.
        struct Finished {
            bool done = false;
            Outcome outcome;
        };
        auto finished = std::make_shared<Finished>();
        // The callback runs when the send's task ends. It is tied to this test object as its
        // context.
        QCoro::connect(client.submit("ABCDEF", {}), this, [finished](const Outcome& outcome) {
            finished->done = true;
            finished->outcome = outcome;
        });
        if (!velk::test::waitUntil([&] { return finished->done; }, waitMs))
            return SubmitError::network("test", "still running after " + QString::number(waitMs) + " ms");
        return finished->outcome;
    }

    // The one request the server saw, its code as sent.
    QString sentCode() const {
        // Anything but exactly one request yields a text such as (0 requests). No expected code
        // matches it, so the failure shows the count.
        if (m_server->requests().size() != 1)
            return QStringLiteral("(%1 requests)").arg(m_server->requests().size());
        // Reads the code field back out of the JSON body the server received.
        return QJsonDocument::fromJson(m_server->requests().first().body).object().value("code").toString();
    }

private slots:
    // A null server means it could not start. QVERIFY then fails the current test before a client
    // is built.
    void init() {
        m_server = HttpsTestServer::start();
        QVERIFY(m_server);
        m_client =
            std::make_unique<NetworkClient>(m_server->url(), QList{m_server->caCertificate()}, testTimeout);
    }

    // The client is dropped before the server it points at, the reverse of the order in init.
    void cleanup() {
        m_client.reset();
        m_server.reset();
    }

    void sharedClientPostsToTheConfiguredServer() {
        // Comparing addresses proves that shared() hands out one instance.
        QCOMPARE(&NetworkClient::shared(), &NetworkClient::shared());
        // The shared client's base is the build-time results URL, and its host is that URL's host.
        QCOMPARE(NetworkClient::shared().base(), QStringLiteral(VELK_RESULTS_BASE_URL));
        QCOMPARE(NetworkClient::shared().host(), QUrl(QStringLiteral(VELK_RESULTS_BASE_URL)).host());
        // The per-test client takes its host from the test server's URL.
        QCOMPARE(m_client->host(), QStringLiteral("127.0.0.1"));
    }

    void extraAuthoritiesAreAddedToTheSystemOnes() {
        const QList<QSslCertificate> system = QSslConfiguration::systemCaCertificates();
        // A non-empty system list keeps the check below from passing without the system
        // authorities being present at all.
        QVERIFY(!system.isEmpty());
        // Left to Qt, which looks the system's authorities up as a handshake needs them.
        const QSslConfiguration shared = QCoro::waitFor(NetworkClient::shared().tlsConfiguration());
        // Without extras, the shared client keeps the authorities of Qt's default configuration
        // and still verifies the peer.
        QCOMPARE(shared.caCertificates(), QSslConfiguration::defaultConfiguration().caCertificates());
        QCOMPARE(shared.peerVerifyMode(), QSslSocket::VerifyPeer);
        const QSslConfiguration withExtra = QCoro::waitFor(m_client->tlsConfiguration());
        // List equality depends on order: the system authorities come first and the extra one is
        // appended after them.
        QCOMPARE(withExtra.caCertificates(), system + QList{m_server->caCertificate()});
        QCOMPARE(withExtra.peerVerifyMode(), QSslSocket::VerifyPeer);
    }

    // Reading the system's authorities blocks for a good part of a second: it is never done on the
    // GUI thread, and not at all where Qt can look them up itself.
    void systemAuthoritiesAreNeverReadOnTheGuiThread_data() {
        // With an extra authority, the system list is read once, off the GUI thread. Without one,
        // it is never read.
        QTest::addColumn<bool>("extraAuthority");
        QTest::addColumn<int>("readsElsewhere");
        QTest::newRow("with an extra authority") << true << 1;
        QTest::newRow("the system's only") << false << 0;
    }

    void systemAuthoritiesAreNeverReadOnTheGuiThread() {
        QFETCH(bool, extraAuthority);
        QFETCH(int, readsElsewhere);
        // The counters are atomic because the reader may run on another thread. They sit in a
        // shared_ptr so every copy of the reader updates the same counts.
        struct Reads {
            std::atomic<int> onGuiThread = 0;
            std::atomic<int> elsewhere = 0;
        };
        auto reads = std::make_shared<Reads>();
        QThread* guiThread = QThread::currentThread();
        // Injected in place of the system read. It counts each call by the thread it ran on, then
        // returns the real system authorities so the send can go on.
        const auto reader = [reads, guiThread] {
            ++(QThread::currentThread() == guiThread ? reads->onGuiThread : reads->elsewhere);
            return QSslConfiguration::systemCaCertificates();
        };
        const QList<QSslCertificate> extra =
            extraAuthority ? QList{m_server->caCertificate()} : QList<QSslCertificate>();
        // The reader is the last constructor argument, and both deadlines stay at their defaults.
        const NetworkClient client(m_server->url(), extra, testTimeout, NetworkClient::defaultDeadline,
                                   NetworkClient::defaultHeadersDeadline, reader);

        // Two sends go through the same client, and the second must not read again, so with an
        // extra authority the count stays at 1 across both.
        const Outcome outcome = submit(client, "ABCDEF");
        submit(client, "ABCDEF");

        // Without the test server's authority its certificate is refused.
        QCOMPARE(outcome.has_value(), !extraAuthority);
        QCOMPARE(reads->onGuiThread.load(), 0);
        QCOMPARE(reads->elsewhere.load(), readsElsewhere);
    }

    // Sends a document built by ResultStore, so the body that is checked has the real payload's
    // shape.
    void postsTheDocumentWithTheCodeAsJson() {
        velk::FakePlatform fake;
        velk::ResultStore store(fake.platform());
        store.setOperatorName(QStringLiteral("Asha"));
        store.record(4, velk::TestStatus::pass, QStringLiteral("ok"));
        const QJsonObject document = store.payload();

        // The code is typed in lower case, and success is the empty optional.
        QCOMPARE(submit(*m_client, QStringLiteral("ab12cd"), document), Outcome());

        QCOMPARE(m_server->requests().size(), 1);
        const HttpsTestServer::Request& request = m_server->requests().first();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.path, QByteArray("/api/v1/mobile/submit"));
        QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
        // Every other header is one that Qt's HTTP transport adds to any request.
        QStringList names;
        // Names are lower-cased and sorted, so the check ignores case and order, but any added or
        // missing header still fails it.
        for (const auto& header : request.headers)
            names.append(QString::fromLatin1(header.first).toLower());
        names.sort();
        QCOMPARE(names, QStringList({"accept-encoding", "accept-language", "connection", "content-length",
                                     "content-type", "host", "user-agent"}));
        // The expected body is the document with code added as the trimmed, upper-cased AB12CD,
        // serialised compactly.
        QJsonObject expected = document;
        expected.insert("code", "AB12CD");
        QCOMPARE(request.body, QJsonDocument(expected).toJson(QJsonDocument::Compact));
    }

    // Only the status decides success: an empty, non-JSON, detailed or oversized body still counts
    // when the status is 200.
    void status200IsSuccessWhateverTheBody_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("not JSON") << QByteArray("<html>thanks</html>");
        QTest::newRow("with a detail") << detailBody("ignored");
        // The body is one byte over maxReplyBytes, which shows the size limit does not turn a 200
        // into a failure.
        QTest::newRow("over 1 MiB") << QByteArray(NetworkClient::maxReplyBytes + 1, 'x');
    }

    void status200IsSuccessWhateverTheBody() {
        QFETCH(QByteArray, body);
        m_server->setReply(200, body);
        QCOMPARE(submit(*m_client, "ABCDEF"), Outcome());
    }

    // Any status other than 200 is a server error carrying the status and a detail. The detail is
    // the text of a top-level string field named detail, and unknown error otherwise.
    void otherStatusesAreServerErrors_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("detail");
        const QString unknown = QStringLiteral("unknown error");
        // 201 and 204 are errors too, since success means exactly 200.
        QTest::newRow("201") << 201 << QByteArray(R"({"ok":true})") << unknown;
        QTest::newRow("204") << 204 << QByteArray() << unknown;
        QTest::newRow("400 with a detail") << 400 << detailBody("Code expired") << "Code expired";
        QTest::newRow("400 without a detail") << 400 << QByteArray(R"({"error":"x"})") << unknown;
        QTest::newRow("400 detail not a text") << 400 << QByteArray(R"({"detail":42})") << unknown;
        // A JSON array holding such an object is not read, because only a top-level object counts.
        QTest::newRow("400 JSON list") << 400 << QByteArray(R"([{"detail":"x"}])") << unknown;
        QTest::newRow("404 empty") << 404 << QByteArray() << unknown;
        QTest::newRow("500 HTML page")
            << 500 << QByteArray("<html><body><h1>Server Error</h1></body></html>") << unknown;
        // The size limit includes its bound: a body of exactly maxReplyBytes still yields its
        // detail, while one byte more yields unknown error.
        QTest::newRow("body of exactly 1 MiB")
            << 400 << paddedDetailBody(NetworkClient::maxReplyBytes) << "padded";
        QTest::newRow("body over 1 MiB")
            << 400 << paddedDetailBody(NetworkClient::maxReplyBytes + 1) << unknown;
        // The override character is kept in the detail unchanged, and only description() isolates
        // it.
        QTest::newRow("detail with a right-to-left override")
            << 400 << detailBody("\u202eexpired") << "\u202eexpired";
    }

    void otherStatusesAreServerErrors() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, detail);
        m_server->setReply(status, body);

        const Outcome outcome = submit(*m_client, "ABCDEF");

        // Comparing the whole error checks host, status and detail together.
        QCOMPARE(outcome, SubmitError::server("127.0.0.1", status, detail));
        // The server's text as it came, shown in its own isolate where it could reorder the line.
        QCOMPARE(outcome->description(),
                 "127.0.0.1 said " + QString::number(status) + ": " + velk::isolatedText(detail));
    }

    void refusedConnectionIsANetworkError() {
        // Listening and then closing frees a local port, so connecting to it is refused at once
        // rather than timing out.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const QString url = QStringLiteral("https://127.0.0.1:") + QString::number(closed.serverPort());
        closed.close();
        const NetworkClient client(url, {m_server->caCertificate()}, testTimeout);

        const Outcome outcome = submit(client, "ABCDEF");

        QVERIFY(outcome);
        const auto* network = std::get_if<SubmitError::Network>(&outcome->reason);
        QVERIFY(network);
        // The cause must mention refused in any letter case, and QVERIFY2 prints the cause when it
        // does not.
        QVERIFY2(network->cause.contains("refused", Qt::CaseInsensitive), qPrintable(network->cause));
        // A network error reads Could not reach, then the host and the cause.
        QCOMPARE(outcome->description(), "Could not reach 127.0.0.1: " + network->cause);
    }

    void untrustedCertificateIsANetworkError() {
        // No extra authority is given, so the test server's certificate is not trusted.
        const NetworkClient client(m_server->url(), {}, testTimeout);

        const Outcome outcome = submit(client, "ABCDEF");

        QVERIFY(outcome);
        QVERIFY2(std::holds_alternative<SubmitError::Network>(outcome->reason),
                 qPrintable(outcome->description()));
        // The server records no request, so the refused certificate ended the exchange before any
        // request arrived.
        QVERIFY(m_server->requests().isEmpty());
    }

    // A host with spaces, plain http and an empty host all count as a bad URL, so only an https
    // URL with a host is used.
    void unusableBaseIsABadURL_data() {
        QTest::addColumn<QString>("base");
        QTest::newRow("not a URL") << QStringLiteral("https://results velk example");
        // The cause is bad URL rather than a connection error, so plain http is refused for its
        // scheme alone.
        QTest::newRow("plain http") << QStringLiteral("http://127.0.0.1:1");
        QTest::newRow("no host") << QStringLiteral("https://");
    }

    void unusableBaseIsABadURL() {
        QFETCH(QString, base);
        const NetworkClient client(base, {}, testTimeout);
        const Outcome outcome = submit(client, "ABCDEF");
        QVERIFY(outcome);
        const auto* network = std::get_if<SubmitError::Network>(&outcome->reason);
        QVERIFY2(network, qPrintable(outcome->description()));
        QCOMPARE(network->cause, QStringLiteral("bad URL"));
    }

    void redirectIsAnAnswerAndNotFollowed_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("sameOrigin");
        // Five redirect statuses, each pointing once back at the same server and once at another
        // one, give ten rows.
        for (const int status : {301, 302, 303, 307, 308}) {
            QTest::addRow("%d same origin", status) << status << true;
            QTest::addRow("%d elsewhere", status) << status << false;
        }
    }

    void redirectIsAnAnswerAndNotFollowed() {
        QFETCH(int, status);
        QFETCH(bool, sameOrigin);
        auto elsewhere = HttpsTestServer::start();
        QVERIFY(elsewhere);
        // Both servers are trusted, so only the client declining to follow the redirect keeps the
        // second server untouched.
        const NetworkClient client(m_server->url(), {m_server->caCertificate(), elsewhere->caCertificate()},
                                   testTimeout);
        const QString target = (sameOrigin ? m_server->url() : elsewhere->url()) + "/api/v1/mobile/done";
        // The first answer is the redirect with its Location header, and setReply gives the 200
        // that any later request to this server would get.
        m_server->queueReply(status, {}, {{"Location", target.toUtf8()}});
        m_server->setReply(200);
        elsewhere->setReply(200);

        const Outcome outcome = submit(client, "ABCDEF");

        // The redirect status itself becomes the error, with unknown error as the detail because
        // the redirect's body is empty.
        QCOMPARE(outcome, SubmitError::server("127.0.0.1", status, "unknown error"));
        QCOMPARE(outcome->description(), "127.0.0.1 said " + QString::number(status) + ": unknown error");
        // There is only one request, so the redirect was not followed, not even to the same
        // origin.
        QCOMPARE(m_server->requests().size(), 1);
        QVERIFY(elsewhere->requests().isEmpty());
    }

    // Surrounding whitespace is trimmed, inner blanks are kept and letters are upper-cased.
    // Lengths from 4 to 10 characters are accepted.
    void codeIsTrimmedAndUpperCased_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sent");
        QTest::newRow("lower case with blanks") << QStringLiteral("  ab12cd  ") << QStringLiteral("AB12CD");
        QTest::newRow("capitals") << QStringLiteral("AB12CD") << QStringLiteral("AB12CD");
        QTest::newRow("tabs and line breaks")
            << QStringLiteral("\t\r\nab12cd\r\n") << QStringLiteral("AB12CD");
        QTest::newRow("blank inside kept") << QStringLiteral("ab cd") << QStringLiteral("AB CD");
        QTest::newRow("4 characters") << QStringLiteral("wxyz") << QStringLiteral("WXYZ");
        QTest::newRow("10 characters") << QStringLiteral("abcdefghij") << QStringLiteral("ABCDEFGHIJ");
        QTest::newRow("punctuation") << QStringLiteral("!?-_.,") << QStringLiteral("!?-_.,");
        // Upper-casing can lengthen the code: six letters become STRASSE, which has seven and
        // stays within 10.
        QTest::newRow("sharp s becomes two letters") << QStringLiteral("straße") << QStringLiteral("STRASSE");
        // Each letter with a combining accent is one character of two code points.
        QTest::newRow("4 accented letters") << QString::fromUtf8("e\xcc\x81"
                                                                 "e\xcc\x81"
                                                                 "e\xcc\x81"
                                                                 "e\xcc\x81")
                                            << QString::fromUtf8("E\xcc\x81"
                                                                 "E\xcc\x81"
                                                                 "E\xcc\x81"
                                                                 "E\xcc\x81");
        // Each flag is one character of four UTF-16 units.
        const QString flag = QString::fromUtf8("\xf0\x9f\x87\xae\xf0\x9f\x87\xb3");
        // Ten characters spanning 40 UTF-16 units are accepted, so the limit counts characters,
        // not code units.
        QTest::newRow("10 flags") << flag.repeated(10) << flag.repeated(10);
    }

    void codeIsTrimmedAndUpperCased() {
        QFETCH(QString, typed);
        QFETCH(QString, sent);
        QCOMPARE(submit(*m_client, typed), Outcome());
        QCOMPARE(sentCode(), sent);
    }

    // Codes outside 4 to 10 characters are refused, counted after trimming and upper-casing.
    void badCodeIsRefusedBeforeAnythingIsSent_data() {
        QTest::addColumn<QString>("typed");
        QTest::newRow("3 characters") << QStringLiteral("abc");
        QTest::newRow("11 characters") << QStringLiteral("abcdefghijk");
        QTest::newRow("3 after trimming") << QStringLiteral(" \n abc \t");
        // Six blanks trim down to an empty code.
        QTest::newRow("6 blanks") << QStringLiteral("      ");
        QTest::newRow("empty") << QString();
        // Six ß become 12 letters after upper-casing, which is over 10, so the count follows the
        // upper-casing.
        QTest::newRow("12 after upper-casing") << QStringLiteral("ßßßßßß");
        QTest::newRow("11 flags") << QString::fromUtf8("\xf0\x9f\x87\xae\xf0\x9f\x87\xb3").repeated(11);
    }

    void badCodeIsRefusedBeforeAnythingIsSent() {
        QFETCH(QString, typed);
        const Outcome outcome = submit(*m_client, typed);
        // badCode still carries the client's host.
        QCOMPARE(outcome, SubmitError::badCode("127.0.0.1"));
        QCOMPARE(outcome->description(),
                 QStringLiteral("Enter the 6-character code shown on the PC's 'Pair phone' screen."));
        // Nothing reaches the server, because the code is checked before connecting.
        QVERIFY(m_server->requests().isEmpty());
    }

    void existingCodeInTheDocumentIsReplaced() {
        // A code already in the document is overwritten by the typed one.
        const QJsonObject document{{"app", "velk-diag"}, {"code", "OLD1"}};
        QCOMPARE(submit(*m_client, " new2 ", document), Outcome());
        QCOMPARE(sentCode(), QStringLiteral("NEW2"));
    }

    // The server takes the request but never answers, so only the client's 300 ms idle timeout can
    // end the send.
    void silentServerEndsInAnIdleTimeout() {
        m_server->setSilent(true);
        const NetworkClient client(m_server->url(), {m_server->caCertificate()},
                                   std::chrono::milliseconds(300));

        // Bounded well below the server's own lifetime, so only the client's timeout can end it.
        const Outcome outcome = submitWithin(client, 5'000);
        QVERIFY(outcome);
        QVERIFY2(std::holds_alternative<SubmitError::Network>(outcome->reason),
                 qPrintable(outcome->description()));
        // The request did arrive, so the error comes from waiting for an answer, not from
        // connecting.
        QCOMPARE(m_server->requests().size(), 1);
    }

    // Answers that keep the idle timeout at bay end at the exchange's deadline all the same. Qt
    // keeps a header block whole until it ends: an endless one is cut at the headers' own deadline,
    // long before the whole exchange's, so that it cannot fill the memory meanwhile.
    void endlessAnswerEndsAtTheDeadline_data() {
        // Each row sets both deadlines. A default value stands for the deadline that is not under
        // test in that row.
        QTest::addColumn<bool>("endlessHeader");
        QTest::addColumn<int>("deadlineMs");
        QTest::addColumn<int>("headersDeadlineMs");
        const int wholeDefault = int(NetworkClient::defaultDeadline.count());
        const int headersDefault = int(NetworkClient::defaultHeadersDeadline.count());
        // The first row uses a 400 ms whole deadline with the default headers deadline, and the
        // second uses the default whole deadline with a 300 ms headers deadline, so either
        // deadline can be the one that ends the exchange.
        QTest::newRow("endless header line, the whole deadline first") << true << 400 << headersDefault;
        QTest::newRow("endless header line, the headers' deadline first") << true << wholeDefault << 300;
        QTest::newRow("400 with a body of a byte every 100 ms") << false << 400 << headersDefault;
    }

    void endlessAnswerEndsAtTheDeadline() {
        QFETCH(bool, endlessHeader);
        QFETCH(int, deadlineMs);
        QFETCH(int, headersDeadlineMs);
        // An endless header line or a trickled 400 body keeps bytes flowing, so the idle timeout
        // never fires.
        if (endlessHeader)
            m_server->setEndlessHeader(true);
        else
            m_server->setSlowBody(100, 1000, 400);
        // The idle timeout is out of reach of the bounded wait below; only a deadline can end it.
        const NetworkClient client(m_server->url(), {m_server->caCertificate()},
                                   std::chrono::milliseconds(5'000), std::chrono::milliseconds(deadlineMs),
                                   std::chrono::milliseconds(headersDeadlineMs));
        // Read just before the send, so only growth during the send counts.
        const long peakBefore = peakResidentKiB();

        const Outcome outcome = submitWithin(client, 3'000);

        // Every row must end in the same error, timed out, for the host.
        QCOMPARE(outcome, SubmitError::network("127.0.0.1", "timed out"));
        // The server did send, so the timeout ended a flowing exchange, not a silent one.
        QVERIFY(m_server->bytesSent() > 0);
        const long grownKiB = peakResidentKiB() - peakBefore;
        // Growth of the peak must stay under 256 × 1024 KiB, which is 256 MiB.
        QVERIFY2(grownKiB < 256 * 1024, qPrintable(QString::number(grownKiB) + " KiB more"));
    }

    // The headers' deadline runs from when the document has gone: a document that takes longer to
    // go than the deadline is not cut short by it.
    void headersDeadlineStartsOnceTheDocumentHasGone() {
        // The upload stalls past the headers deadline while the server reads nothing; once it has
        // gone, the answer comes at once.
        m_server->setReadingHeld(1'500);
        // A 1,000 ms headers deadline against a 1,500 ms hold: measured from the start of the
        // send, it would fire during the upload.
        const NetworkClient client(m_server->url(), {m_server->caCertificate()}, testTimeout,
                                   NetworkClient::defaultDeadline, std::chrono::milliseconds(1'000));
        // 12 Mi characters of x make a body far larger than the socket buffers, so the upload
        // really stalls while the server holds off reading.
        const QJsonObject document{{"pad", QString(12 * 1024 * 1024, 'x')}};

        QCOMPARE(submit(client, "ABCDEF", document), Outcome());
        QCOMPARE(m_server->requests().size(), 1);
    }

    // The headers' deadline ends with the headers: a body that takes longer is waited for.
    void bodyPastTheHeadersDeadlineIsWaitedFor() {
        // The body trickles on past the 1,000 ms headers deadline. The 5,000 ms idle timeout and
        // the default whole deadline leave it time to finish.
        m_server->setSlowBody(150, 10, 400);
        const NetworkClient client(m_server->url(), {m_server->caCertificate()},
                                   std::chrono::milliseconds(5'000), NetworkClient::defaultDeadline,
                                   std::chrono::milliseconds(1'000));

        // The full 400 answer arrives, with unknown error as the detail because its body gives
        // none.
        QCOMPARE(submitWithin(client, 5'000), SubmitError::server("127.0.0.1", 400, "unknown error"));
    }

    // A hasty server answers before it has read the document through: the send waits until the
    // whole document has gone, and the server gets all of it.
    void answerBeforeTheWholeDocumentWaitsForItToGo_data() {
        QTest::addColumn<qsizetype>("answerAfterBytes");
        QTest::newRow("answer after the headers") << qsizetype(0);
        QTest::newRow("answer after 64 KiB of the document") << qsizetype(64 * 1024);
    }

    void answerBeforeTheWholeDocumentWaitsForItToGo() {
        QFETCH(qsizetype, answerAfterBytes);
        // The server answers after receiving 0 bytes or 64 KiB of the document.
        m_server->setEarlyAnswer(answerAfterBytes);
        // Larger than what the sockets on both sides hold, so the answer comes while it is going.
        const QJsonObject document{{"pad", QString(12 * 1024 * 1024, 'x')}};
        QJsonObject expected = document;
        expected.insert("code", "ABCDEF");
        // The exact bytes the server should receive in total.
        const QByteArray whole = QJsonDocument(expected).toJson(QJsonDocument::Compact);

        const Outcome outcome = submit(*m_client, "ABCDEF", document);

        QCOMPARE(outcome, Outcome());
        // The request may be recorded after the send returns, so this waits up to 5 s for it.
        QVERIFY(velk::test::waitUntil([&] { return !m_server->requests().isEmpty(); }, 5'000));
        // Equal sizes show that the whole document went, not just the part sent before the answer.
        QCOMPARE(m_server->requests().first().body.size(), whole.size());
    }

    // Once the server has said 200 it has the document: a body that trickles in afterwards is not
    // waited for, and the send is no failure to be repeated.
    void acceptedAnswerIsSuccessWhateverItsBodyDoes_data() {
        // One deadline of 400 ms ends before the trickling body does, and the default deadline
        // falls far after it.
        QTest::addColumn<int>("deadlineMs");
        QTest::newRow("deadline before the body's end") << 400;
        QTest::newRow("deadline far after it") << int(NetworkClient::defaultDeadline.count());
    }

    void acceptedAnswerIsSuccessWhateverItsBodyDoes() {
        QFETCH(int, deadlineMs);
        // The body trickles in after the status, and neither deadline may turn the accepted answer
        // into a failure.
        m_server->setSlowBody(1'000, 1'000);
        const NetworkClient client(m_server->url(), {m_server->caCertificate()},
                                   std::chrono::milliseconds(5'000), std::chrono::milliseconds(deadlineMs));

        QCOMPARE(submitWithin(client, 3'000), Outcome());
        // Exactly one request shows that the send was not repeated.
        QCOMPARE(m_server->requests().size(), 1);
    }
};

VELK_TEST_MAIN(TestNetworkClient)
#include "TestNetworkClient.moc"
