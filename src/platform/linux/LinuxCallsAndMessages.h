#pragma once

#include "platform/CallsAndMessages.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QHash>
#include <QUrl>
#include <functional>

namespace velk {

// Calls and text messages through ModemManager on the system bus. A "tel://" URL is first
// confirmed by the operator ("Call" and the number, Cancel or Call); the call is then placed on
// the first modem that offers voice (CreateCall, then Start), or, without one, handed to the
// desktop as a "tel:" link, and nothing is dialled where nothing takes it. A text message goes out
// on the first modem that offers messaging (Create, then Send). No bus, no ModemManager or no
// answer in time counts as no modem.
class LinuxCallsAndMessages final : public CallsAndMessages {
public:
    // Hands a URL to the desktop's handler; whether one took it.
    using DesktopOpener = std::function<bool(const QUrl&)>;

    // How long one call to the bus may take before it counts as no answer.
    static constexpr int defaultReplyTimeoutMs = 500;
    // How long the modem may take to send a message out.
    static constexpr int defaultSendTimeoutMs = 60'000;

    // `openWithDesktop` defaults to QDesktopServices::openUrl.
    explicit LinuxCallsAndMessages(QDBusConnection bus, DesktopOpener openWithDesktop = {},
                                   int replyTimeoutMs = defaultReplyTimeoutMs,
                                   int sendTimeoutMs = defaultSendTimeoutMs);

    std::unique_ptr<CallObserver> makeCallObserver() override;
    void openURL(const QString& url, QWidget* presenter) override;
    QCoro::Task<bool> canSendText() override;
    QCoro::Task<bool> sendText(QString recipient, QString body) override;

private:
    QDBusConnection m_bus;
    DesktopOpener m_openWithDesktop;
    int m_replyTimeoutMs;
    int m_sendTimeoutMs;
};

// Follows every call of every modem: a call that appears (CallAdded) or changes state
// (StateChanged) is read once for its direction and then reported at each change; a call deleted
// before it was seen to end is reported ended. Calls that end before the observer exists are not
// reported.
class LinuxCallObserver final : public CallObserver {
    Q_OBJECT

public:
    LinuxCallObserver(QDBusConnection bus, int replyTimeoutMs, QObject* parent = nullptr);
    ~LinuxCallObserver() override;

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
        bool endReported = false;
    };

    FollowedCall& follow(const QString& path);
    void read(const QString& path);
    void propertiesRead(const QString& path, const QDBusMessage& reply);
    void report(const QString& path);

    QDBusConnection m_bus;
    int m_replyTimeoutMs;
    QHash<QString, FollowedCall> m_calls;
};

} // namespace velk
