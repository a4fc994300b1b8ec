#pragma once

#include "platform/CallsAndMessages.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QHash>
#include <QUrl>
#include <functional>

namespace velk {

// Calls and text messages through ModemManager on the system bus. A "tel://" URL goes to the
// first modem that offers voice: the operator confirms ("Call" and the number, Cancel or Call)
// and the call is placed (CreateCall, then Start). Without such a modem nothing on this device
// can place it, and it is handed to nothing else. A text message goes out on the first modem that
// offers messaging (Create, then Send). No bus or no ModemManager counts as no modem; a
// ModemManager that does not answer in time is told apart as one that cannot be reached. Other
// URLs go to the desktop.
class LinuxCallsAndMessages final : public CallsAndMessages {
public:
    // Hands a URL to the desktop's handler; whether one took it.
    using DesktopOpener = std::function<bool(const QUrl&)>;

    // How long one call to ModemManager may take (the look-up of the modems, creating a call or
    // a message) before it counts as no answer: a busy service can be slow.
    static constexpr int defaultReplyTimeoutMs = 10'000;
    // How long the modem may take to send a message out.
    static constexpr int defaultSendTimeoutMs = 60'000;

    // `openWithDesktop` defaults to QDesktopServices::openUrl.
    explicit LinuxCallsAndMessages(QDBusConnection bus, DesktopOpener openWithDesktop = {},
                                   int replyTimeoutMs = defaultReplyTimeoutMs,
                                   int sendTimeoutMs = defaultSendTimeoutMs);

    std::unique_ptr<CallObserver> makeCallObserver() override;
    QCoro::Task<URLHandOver> openURL(QString url, QWidget* presenter) override;
    QCoro::Task<TextSending> canSendText() override;
    QCoro::Task<TextSendResult> sendText(QString recipient, QString body) override;

private:
    QDBusConnection m_bus;
    DesktopOpener m_openWithDesktop;
    int m_replyTimeoutMs;
    int m_sendTimeoutMs;
};

// Follows every call of every modem: a call that appears (CallAdded) or changes state
// (StateChanged) is read once for its direction and then reported at each change until it ends.
// A call deleted before it was seen to end, and every call when ModemManager leaves the bus, is
// reported ended. An ended call is reported once and never again, whatever the service says of
// it later; a call that does not exist is not reported. At most `maxFollowedCalls` calls are
// followed at once; further ones are left out until one ends. Calls that end before the
// observer exists are not reported.
class LinuxCallObserver final : public CallObserver {
    Q_OBJECT

public:
    static constexpr int maxFollowedCalls = 16;
    // Ended calls remembered, so that a late change of one is not taken for a new call.
    static constexpr int endedCallsRemembered = 64;

    LinuxCallObserver(QDBusConnection bus, int replyTimeoutMs, QObject* parent = nullptr);
    ~LinuxCallObserver() override;

    // How many calls are followed now.
    int followedCalls() const { return int(m_calls.size()); }

private slots:
    void callAdded(const QDBusMessage& message);
    void callDeleted(const QDBusMessage& message);
    void stateChanged(const QDBusMessage& message);

private:
    struct FollowedCall {
        bool read = false;    // its properties have been read
        bool reading = false; // they are being read
        bool outgoing = false;
        int state = 0;
        bool connected = false;
    };

    // The call at `path`, followed from now on; null for an ended call, or a new one beyond the cap.
    FollowedCall* follow(const QString& path);
    void read(const QString& path);
    void propertiesRead(const QString& path, int generation, const QDBusMessage& reply);
    void report(const QString& path);
    void rememberEnded(const QString& path);
    void serviceLeft();

    QDBusConnection m_bus;
    int m_replyTimeoutMs;
    QHash<QString, FollowedCall> m_calls;
    // Oldest first.
    QStringList m_endedCalls;
    // One more each time the service leaves; a read begun before that is dropped.
    int m_generation = 0;
    QDBusServiceWatcher m_service;
};

} // namespace velk
