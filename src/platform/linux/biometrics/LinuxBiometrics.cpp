#include "platform/linux/biometrics/LinuxBiometrics.h"

#include "platform/Clock.h"
#include "platform/linux/biometrics/FingerprintPrompt.h"
#include "platform/linux/biometrics/FprintdReply.h"
#include "platform/linux/common/DBusCall.h"
#include "platform/linux/common/DBusValue.h"

#include <QCoro/QCoroSignal>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>

namespace velk {

namespace {

using std::chrono::milliseconds;

// The bus's own time-out of a call to fprintd: only a backstop, the limits run on the platform clock.
constexpr int backstopTimeoutMs = 120'000;

// Ends with the first of a call's answer and the end of its time limit.
class CallRace : public QObject {
    Q_OBJECT

public:
    bool timedOut = false;

signals:
    void ended();
};

// String literals stay out of the coroutines below: they trip GCC 12 there.
QDBusMessage noAnswerReply(const QDBusMessage& message) {
    return message.createErrorReply(QDBusError::NoReply, QStringLiteral("no answer in time"));
}

QDBusMessage notConnectedReply(const QDBusMessage& message) {
    return message.createErrorReply(QDBusError::Disconnected, QStringLiteral("not connected"));
}

// `message` sent to fprintd and awaited until `limit` has passed on the platform clock; past it,
// or with no time left, the reply is the error of a call that got no answer.
QCoro::Task<QDBusMessage> callWithin(QDBusConnection bus, QDBusMessage message, Clock& clock,
                                     milliseconds limit) {
    if (limit <= milliseconds(0))
        co_return noAnswerReply(message);
    if (!bus.isConnected())
        co_return notConnectedReply(message);
    CallRace race;
    QDBusPendingCallWatcher watcher(bus.asyncCall(message, backstopTimeoutMs));
    QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &race, &CallRace::ended);
    clock.callAfter(limit, &race, [&race] {
        race.timedOut = true;
        emit race.ended();
    });
    co_await qCoro(&race, &CallRace::ended);
    if (race.timedOut)
        co_return noAnswerReply(message);
    co_return watcher.reply();
}

QDBusMessage activatableNamesCall() {
    const QString bus = QStringLiteral("org.freedesktop.DBus");
    return dbusMethodCall(bus, QStringLiteral("/org/freedesktop/DBus"), bus,
                          QStringLiteral("ListActivatableNames"));
}

// fprintd is started on demand by the system bus.
QDBusMessage devicesCall() {
    return dbusMethodCall(fprintd::service, fprintd::managerPath, fprintd::managerInterface,
                          QStringLiteral("GetDevices"), true);
}

QDBusMessage enrolledFingersCall(const QString& device) {
    QDBusMessage message = dbusMethodCall(fprintd::service, device, fprintd::deviceInterface,
                                          QStringLiteral("ListEnrolledFingers"), true);
    // An empty user name asks for the calling user's fingers.
    message << QString();
    return message;
}

// fprintd runs now, can be started by the bus, or neither. The bus itself answers these at once.
enum class ServiceState { running, startable, none };

QCoro::Task<ServiceState> serviceState(QDBusConnection bus, int timeoutMs) {
    if (co_await dbusNameHasOwner(bus, fprintd::service, timeoutMs))
        co_return ServiceState::running;
    const QDBusMessage activatable = co_await callDBus(bus, activatableNamesCall(), timeoutMs);
    const std::optional<QStringList> names = activatable.type() == QDBusMessage::ReplyMessage
                                                 ? dbusValue<QStringList>(activatable.arguments().value(0))
                                                 : std::nullopt;
    co_return names && names->contains(fprintd::service) ? ServiceState::startable : ServiceState::none;
}

QCoro::Task<fprintd::ReadersAnswer> readReaders(QDBusConnection bus, Clock& clock,
                                                LinuxBiometrics::Limits limits) {
    fprintd::ReadersAnswer answer;
    if (!bus.isConnected())
        co_return answer;
    const ServiceState state = co_await serviceState(bus, int(limits.call.count()));
    if (state == ServiceState::none)
        co_return answer;
    answer.service = true;
    // The call that makes the bus start fprintd lasts as long as its start. However many readers
    // there are, the whole detection has one deadline.
    const milliseconds devicesLimit = state == ServiceState::startable ? limits.activation : limits.call;
    const qint64 deadline = clock.nowMs() + limits.detection.count() +
                            (state == ServiceState::startable ? limits.activation.count() : 0);
    const auto limitLeft = [&](milliseconds limit) {
        return std::min(limit, milliseconds(deadline - clock.nowMs()));
    };
    answer.devices =
        fprintd::devicesFromReply(co_await callWithin(bus, devicesCall(), clock, limitLeft(devicesLimit)));
    for (const QString& device : answer.devices.value_or(QStringList())) {
        answer.enrolled.append(fprintd::enrolledFingersFromReply(
            co_await callWithin(bus, enrolledFingersCall(device), clock, limitLeft(limits.call))));
    }
    co_return answer;
}

BiometricAuthentication readerUnplugged() {
    return {false, fprintd::disconnectedText};
}

// Whether fprintd still lists `device`; yes when it does not say.
QCoro::Task<bool> stillListed(QDBusConnection bus, QString device, Clock& clock, milliseconds limit) {
    QDBusMessage call = devicesCall();
    call.setAutoStartService(false);
    const std::optional<QStringList> devices =
        fprintd::devicesFromReply(co_await callWithin(bus, call, clock, limit));
    co_return !devices || devices->contains(device);
}

QDBusMessage deviceCall(const QString& device, const QString& method) {
    return dbusMethodCall(fprintd::service, device, fprintd::deviceInterface, method);
}

// An empty user name claims the reader for the calling user.
QDBusMessage claimCall(const QString& device) {
    QDBusMessage message = deviceCall(device, QStringLiteral("Claim"));
    message << QString();
    return message;
}

QDBusMessage verifyStartCall(const QString& device) {
    QDBusMessage message = deviceCall(device, QStringLiteral("VerifyStart"));
    message << QStringLiteral("any");
    return message;
}

QDBusMessage verifyStopCall(const QString& device) {
    return deviceCall(device, QStringLiteral("VerifyStop"));
}

QDBusMessage releaseCall(const QString& device) {
    return deviceCall(device, QStringLiteral("Release"));
}

// Waits for the end of one verification on a claimed reader: its VerifyStatus signal with a
// match or an end, the service leaving the bus, the user cancelling the prompt, or `timeout` from
// its making on the platform clock. The prompt shows until the end.
class VerifyWatch : public QObject {
    Q_OBJECT

public:
    VerifyWatch(QDBusConnection bus, const QString& device, const QString& reason, Clock& clock,
                std::chrono::milliseconds timeout)
        : m_bus(std::move(bus))
        , m_device(device)
        , m_serviceWatcher(fprintd::service, m_bus, QDBusServiceWatcher::WatchForUnregistration)
        , m_prompt(reason) {
        m_bus.connect(fprintd::service, m_device, fprintd::deviceInterface, QStringLiteral("VerifyStatus"),
                      this, SLOT(verifyStatus(QString, bool)));
        connect(&m_serviceWatcher, &QDBusServiceWatcher::serviceUnregistered, this, [this] {
            end({false, fprintd::serviceLostText});
        });
        clock.callAfter(timeout, this, [this] { end({false, fprintd::timedOutText}); });
        connect(&m_prompt, &QDialog::rejected, this, [this] { end({false, fprintd::cancelledText}); });
        m_prompt.show();
    }
    ~VerifyWatch() override {
        m_bus.disconnect(fprintd::service, m_device, fprintd::deviceInterface, QStringLiteral("VerifyStatus"),
                         this, SLOT(verifyStatus(QString, bool)));
    }

    // The outcome, once the verification has ended.
    QCoro::Task<BiometricAuthentication> outcome() {
        if (!m_outcome)
            co_await qCoro(this, &VerifyWatch::ended);
        co_return *m_outcome;
    }
    // The reader's last status; empty when it gave none.
    const QString& lastStatus() const { return m_lastStatus; }

signals:
    void ended();

private slots:
    void verifyStatus(const QString& result, bool done) {
        if (!m_outcome)
            m_lastStatus = result;
        if (const std::optional<BiometricAuthentication> outcome = fprintd::verifyOutcome(result, done))
            end(*outcome);
    }

private:
    // The first end stands.
    void end(const BiometricAuthentication& outcome) {
        if (m_outcome)
            return;
        m_outcome = outcome;
        m_prompt.hide();
        emit ended();
    }

    QDBusConnection m_bus;
    QString m_device;
    QDBusServiceWatcher m_serviceWatcher;
    FingerprintPrompt m_prompt;
    std::optional<BiometricAuthentication> m_outcome;
    QString m_lastStatus;
};

QCoro::Task<BiometricAuthentication> verifyOnce(QDBusConnection bus, QString reason, Clock& clock,
                                                LinuxBiometrics::Limits limits) {
    const fprintd::ReadersAnswer readers = co_await readReaders(bus, clock, limits);
    const std::optional<QString> device = fprintd::enrolledReader(readers);
    if (!device)
        co_return fprintd::noReaderFailure(fprintd::readingFrom(readers));
    const QDBusMessage claimed = co_await callWithin(bus, claimCall(*device), clock, limits.call);
    if (claimed.type() != QDBusMessage::ReplyMessage)
        co_return fprintd::callFailure(claimed);
    // Listening before the start, so that no status is missed.
    const auto watch = std::make_unique<VerifyWatch>(bus, *device, reason, clock, limits.verify);
    const QDBusMessage started = co_await callWithin(bus, verifyStartCall(*device), clock, limits.call);
    BiometricAuthentication outcome;
    if (started.type() == QDBusMessage::ReplyMessage) {
        outcome = co_await watch->outcome();
        co_await callWithin(bus, verifyStopCall(*device), clock, limits.call);
    } else {
        outcome = fprintd::callFailure(started);
    }
    co_await callWithin(bus, releaseCall(*device), clock, limits.call);
    // fprintd has dropped an unplugged reader by the time it answers the release.
    if (fprintd::mayHaveLostTheReader(watch->lastStatus())) {
        const bool listed = co_await stillListed(bus, *device, clock, limits.call);
        if (!listed)
            outcome = readerUnplugged();
    }
    co_return outcome;
}

class LinuxBiometricContext final : public BiometricContext {
public:
    LinuxBiometricContext(QDBusConnection bus, Clock& clock, LinuxBiometrics::Limits limits)
        : m_bus(std::move(bus))
        , m_clock(clock)
        , m_limits(limits) {}

    QCoro::Task<bool> canEvaluateBiometrics() override {
        const fprintd::ReadersAnswer readers = co_await readReaders(m_bus, m_clock, m_limits);
        m_reading = fprintd::readingFrom(readers);
        co_return m_reading.canEvaluate;
    }

    BiometryType biometryType() const override { return m_reading.type; }
    BiometricProblem problem() const override { return m_reading.problem; }

    QCoro::Task<BiometricAuthentication> evaluateBiometrics(QString reason) override {
        return verifyOnce(m_bus, std::move(reason), m_clock, m_limits);
    }

private:
    QDBusConnection m_bus;
    Clock& m_clock;
    LinuxBiometrics::Limits m_limits;
    fprintd::BiometricReading m_reading;
};

} // namespace

LinuxBiometrics::LinuxBiometrics(QDBusConnection bus, Clock& clock, Limits limits)
    : m_bus(std::move(bus))
    , m_clock(clock)
    , m_limits(limits) {}

std::unique_ptr<BiometricContext> LinuxBiometrics::makeContext() {
    return std::make_unique<LinuxBiometricContext>(m_bus, m_clock, m_limits);
}

} // namespace velk

#include "LinuxBiometrics.moc"
