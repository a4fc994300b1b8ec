/*
 * Runs fingerprint checks through fprintd on the given D-Bus connection, each step an awaited call
 * with its own reply timeout. readReaders checks that fprintd runs or can be started, then lists
 * its devices and the enrolled fingers of each. canEvaluateBiometrics stores the result for
 * biometryType. verifyOnce picks a reader with enrolled fingers, claims it, sets up a VerifyWatch
 * before sending VerifyStart, awaits the outcome, then stops and releases the reader in that
 * order. VerifyWatch turns whichever comes first (a status signal, loss of the service, the
 * timeout or a cancelled prompt) into the outcome.
 */
#include "LinuxBiometrics.h"

#include "DBusCall.h"
#include "FingerprintPrompt.h"
#include "FprintdReply.h"
#include "platform/Clock.h"

#include <QCoro/QCoroSignal>
#include <QDBusServiceWatcher>

namespace velk {

namespace {

// Asks the bus daemon which names it can start on demand.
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

// Whether fprintd runs or the bus can start it.
QCoro::Task<bool> serviceAvailable(QDBusConnection bus, int timeoutMs) {
    // A running owner is enough. Otherwise fprintd counts only if a successful reply lists it as
    // activatable, so an error or a timeout means unavailable.
    if (co_await dbusNameHasOwner(bus, fprintd::service, timeoutMs))
        co_return true;
    const QDBusMessage activatable = co_await callDBus(bus, activatableNamesCall(), timeoutMs);
    const bool listed = activatable.type() == QDBusMessage::ReplyMessage &&
                        activatable.arguments().value(0).toStringList().contains(fprintd::service);
    co_return listed;
}

// The readers and, for each, its enrolled fingers.
struct Readers {
    // Empty when the service is out of reach. enrolled holds one entry per listed device, in the
    // same order.
    std::optional<QStringList> devices;
    QList<std::optional<QStringList>> enrolled;
};

QCoro::Task<Readers> readReaders(QDBusConnection bus, int timeoutMs) {
    Readers readers;
    // With no bus or no service, both fields stay empty.
    if (!bus.isConnected() || !co_await serviceAvailable(bus, timeoutMs))
        co_return readers;
    readers.devices = fprintd::devicesFromReply(co_await callDBus(bus, devicesCall(), timeoutMs));
    // Devices are queried one after another. A failed device listing, through value_or, leads to
    // no finger queries.
    for (const QString& device : readers.devices.value_or(QStringList())) {
        readers.enrolled.append(fprintd::enrolledFingersFromReply(
            co_await callDBus(bus, enrolledFingersCall(device), timeoutMs)));
    }
    co_return readers;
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
    // "any" asks fprintd to match against any enrolled finger.
    message << QStringLiteral("any");
    return message;
}

QDBusMessage verifyStopCall(const QString& device) {
    return deviceCall(device, QStringLiteral("VerifyStop"));
}

QDBusMessage releaseCall(const QString& device) {
    return deviceCall(device, QStringLiteral("Release"));
}

BiometricAuthentication noEnrolledReader() {
    return {false, fprintd::noEnrolledReaderText};
}

// Waits for the end of one verification on a claimed reader: its VerifyStatus signal with a
// match or an end, the service leaving the bus, the user cancelling the prompt, or `timeout` from
// its making on the platform clock. The prompt shows until the end.
class VerifyWatch : public QObject {
    Q_OBJECT

public:
    // Everything that can end the verification is wired up here, before the caller sends
    // VerifyStart, and the prompt is shown at once.
    VerifyWatch(QDBusConnection bus, const QString& device, const QString& reason, Clock& clock,
                std::chrono::milliseconds timeout)
        : m_bus(std::move(bus))
        , m_device(device)
        , m_serviceWatcher(fprintd::service, m_bus, QDBusServiceWatcher::WatchForUnregistration)
        , m_prompt(reason) {
        // QDBusConnection::connect takes a string slot signature. The destructor disconnects with
        // exactly the same arguments.
        m_bus.connect(fprintd::service, m_device, fprintd::deviceInterface, QStringLiteral("VerifyStatus"),
                      this, SLOT(verifyStatus(QString, bool)));
        connect(&m_serviceWatcher, &QDBusServiceWatcher::serviceUnregistered, this, [this] {
            end({false, fprintd::serviceLostText});
        });
        // The timeout runs on the injected clock from construction, not from VerifyStart.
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
        // If the end has already come, the stored outcome returns without waiting, so an end that
        // comes before the await is not lost.
        if (!m_outcome)
            co_await qCoro(this, &VerifyWatch::ended);
        co_return *m_outcome;
    }

signals:
    void ended();

private slots:
    void verifyStatus(const QString& result, bool done) {
        // verifyOutcome gives nothing for a status that does not end the verification, and such
        // statuses are ignored.
        if (const std::optional<BiometricAuthentication> outcome = fprintd::verifyOutcome(result, done))
            end(*outcome);
    }

private:
    // The first end stands.
    void end(const BiometricAuthentication& outcome) {
        if (m_outcome)
            return;
        m_outcome = outcome;
        // The prompt is hidden on every kind of end, including a cancel that came from the prompt
        // itself.
        m_prompt.hide();
        emit ended();
    }

    QDBusConnection m_bus;
    QString m_device;
    QDBusServiceWatcher m_serviceWatcher;
    FingerprintPrompt m_prompt;
    std::optional<BiometricAuthentication> m_outcome;
};

QCoro::Task<BiometricAuthentication> verifyOnce(QDBusConnection bus, QString reason, Clock& clock,
                                                int timeoutMs, std::chrono::milliseconds verifyTimeout) {
    const Readers readers = co_await readReaders(bus, timeoutMs);
    // No reader with enrolled fingers means an answer without any claim.
    const std::optional<QString> device = fprintd::enrolledReader(readers.devices, readers.enrolled);
    if (!device)
        co_return noEnrolledReader();
    const QDBusMessage claimed = co_await callDBus(bus, claimCall(*device), timeoutMs);
    // A failed claim returns at once, with nothing to release.
    if (claimed.type() != QDBusMessage::ReplyMessage)
        co_return fprintd::callFailure(claimed);
    // Listening before the start, so that no status is missed.
    const auto watch = std::make_unique<VerifyWatch>(bus, *device, reason, clock, verifyTimeout);
    const QDBusMessage started = co_await callDBus(bus, verifyStartCall(*device), timeoutMs);
    BiometricAuthentication outcome;
    if (started.type() == QDBusMessage::ReplyMessage) {
        outcome = co_await watch->outcome();
        // VerifyStop follows any outcome of a started verification, and its reply is not checked.
        co_await callDBus(bus, verifyStopCall(*device), timeoutMs);
    } else {
        outcome = fprintd::callFailure(started);
    }
    // Release follows both a finished and a failed start, so the reader claimed above is let go in
    // either case. Its reply is ignored as well.
    co_await callDBus(bus, releaseCall(*device), timeoutMs);
    co_return outcome;
}

class LinuxBiometricContext final : public BiometricContext {
public:
    LinuxBiometricContext(QDBusConnection bus, Clock& clock, int timeoutMs,
                          std::chrono::milliseconds verifyTimeout)
        : m_bus(std::move(bus))
        , m_clock(clock)
        , m_timeoutMs(timeoutMs)
        , m_verifyTimeout(verifyTimeout) {}

    QCoro::Task<bool> canEvaluateBiometrics() override {
        // The readers are read afresh on each call, and the result is kept so that biometryType
        // reflects the last check.
        const Readers readers = co_await readReaders(m_bus, m_timeoutMs);
        m_reading = fprintd::readingFrom(readers.devices, readers.enrolled);
        co_return m_reading.canEvaluate;
    }

    BiometryType biometryType() const override { return m_reading.type; }

    QCoro::Task<BiometricAuthentication> evaluateBiometrics(QString reason) override {
        // Each evaluation looks up the readers again instead of using m_reading.
        return verifyOnce(m_bus, std::move(reason), m_clock, m_timeoutMs, m_verifyTimeout);
    }

private:
    QDBusConnection m_bus;
    Clock& m_clock;
    int m_timeoutMs;
    std::chrono::milliseconds m_verifyTimeout;
    fprintd::BiometricReading m_reading;
};

} // namespace

LinuxBiometrics::LinuxBiometrics(QDBusConnection bus, Clock& clock, int replyTimeoutMs,
                                 std::chrono::milliseconds verifyTimeout)
    : m_bus(std::move(bus))
    , m_clock(clock)
    , m_replyTimeoutMs(replyTimeoutMs)
    , m_verifyTimeout(verifyTimeout) {}

std::unique_ptr<BiometricContext> LinuxBiometrics::makeContext() {
    return std::make_unique<LinuxBiometricContext>(m_bus, m_clock, m_replyTimeoutMs, m_verifyTimeout);
}

} // namespace velk

#include "LinuxBiometrics.moc"
