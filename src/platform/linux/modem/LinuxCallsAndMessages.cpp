/*
 * Talks to ModemManager over D-Bus with coroutines. Free functions build the method calls, look up
 * the modems that offer an interface, and chain create-then-start for calls and create-then-send
 * for messages. LinuxCallsAndMessages routes URLs and texts into them. LinuxCallObserver listens
 * to CallAdded, CallDeleted and StateChanged on every path and keeps per-call state in m_calls,
 * keyed by object path. It reads each call's properties once and emits callChanged. m_endedCalls
 * keeps late signals from reviving an ended call, and m_generation discards reads begun before the
 * service left.
 */
#include "platform/linux/modem/LinuxCallsAndMessages.h"

#include "platform/linux/common/DBusCall.h"
#include "platform/linux/common/DBusValue.h"
#include "platform/linux/modem/ModemManagerReply.h"
#include "ui/Alert.h"

#include <QDBusObjectPath>
#include <QDesktopServices>
#include <QPointer>

// Note: braced lists and string literal macros inside these coroutines trip GCC 12; messages and
// texts are built outside them.
namespace velk {

namespace {

// The number of a "tel://" or "tel:" URL; none for a URL of another scheme.
std::optional<QString> telNumber(const QString& url) {
    for (const QLatin1String prefix : {QLatin1String("tel://"), QLatin1String("tel:")}) {
        if (url.startsWith(prefix, Qt::CaseInsensitive))
            return url.mid(prefix.size());
    }
    return std::nullopt;
}

QDBusMessage createCallCall(const QString& modem, const QString& number) {
    QDBusMessage message = dbusMethodCall(modemmanager::service, modem, modemmanager::voiceInterface,
                                          QStringLiteral("CreateCall"));
    message << QVariantMap{{QStringLiteral("number"), number}};
    return message;
}

QDBusMessage startCallCall(const QString& call) {
    return dbusMethodCall(modemmanager::service, call, modemmanager::callInterface, QStringLiteral("Start"));
}

QDBusMessage createMessageCall(const QString& modem, const QString& recipient, const QString& body) {
    QDBusMessage message = dbusMethodCall(modemmanager::service, modem, modemmanager::messagingInterface,
                                          QStringLiteral("Create"));
    message << QVariantMap{{QStringLiteral("number"), recipient}, {QStringLiteral("text"), body}};
    return message;
}

QDBusMessage sendMessageCall(const QString& message) {
    return dbusMethodCall(modemmanager::service, message, modemmanager::smsInterface, QStringLiteral("Send"));
}

QDBusMessage callPropertiesCall(const QString& call) {
    QDBusMessage message =
        dbusMethodCall(modemmanager::service, call, QStringLiteral("org.freedesktop.DBus.Properties"),
                       QStringLiteral("GetAll"));
    message << modemmanager::callInterface;
    return message;
}

// The modems that offer `interface` (none when ModemManager is not running: no call starts it);
// no list when it does not answer in time or answers something else.
QCoro::Task<std::optional<QStringList>> modemsOffering(QDBusConnection bus, QString interface,
                                                       int timeoutMs) {
    // An absent service counts as having no modems, not as unreachable, so callers answer
    // "impossible" rather than "unreachable".
    const QDBusMessage reply = co_await callDBus(bus, modemmanager::managedObjectsCall(), timeoutMs);
    if (modemmanager::serviceIsAbsent(reply))
        co_return QStringList();
    const std::optional<modemmanager::ManagedObjects> objects = modemmanager::managedObjectsFromReply(reply);
    if (!objects)
        co_return std::nullopt;
    co_return modemmanager::modemsOffering(*objects, interface);
}

// Creates the call on `modem` and starts it. Errors end it quietly: the app does not learn whether
// a call was placed.
QCoro::Task<> placeCall(QDBusConnection bus, QString modem, QString number, int timeoutMs) {
    // CreateCall answers with the new call's object path. Without a path (an error or no answer),
    // Start is not sent, and Start's own reply is not looked at.
    const std::optional<QString> call =
        modemmanager::objectPathFromReply(co_await callDBus(bus, createCallCall(modem, number), timeoutMs));
    if (call)
        co_await callDBus(bus, startCallCall(*call), timeoutMs);
}

// Asks the operator over `presenter` whether to call `number`, and places the call on "Call".
void confirmCall(QWidget* presenter, const QDBusConnection& bus, const QString& modem, const QString& number,
                 int timeoutMs) {
    // The lambda captures by value because the alert runs it after confirmCall has returned.
    const auto call = [bus, modem, number, timeoutMs] { placeCall(bus, modem, number, timeoutMs); };
    Alert::present(presenter, QStringLiteral("Call ") + number, QString(),
                   {{QStringLiteral("Cancel"), AlertButton::Role::cancel, {}},
                    {QStringLiteral("Call"), AlertButton::Role::standard, call}});
}

// A call goes out only on a modem of this device that offers voice: anything else that takes
// "tel:" on a computer (a paired phone, a softphone) is another device.
QCoro::Task<URLHandOver> handOverCall(QDBusConnection bus, QString number, QPointer<QWidget> presenter,
                                      int timeoutMs) {
    const std::optional<QStringList> modems =
        co_await modemsOffering(bus, modemmanager::voiceInterface, timeoutMs);
    // A look-up that got no usable answer is kept apart from one that found no modem with voice.
    if (!modems)
        co_return URLHandOver::serviceUnreachable;
    if (modems->isEmpty())
        co_return URLHandOver::nothingTakesIt;
    // Without a window to ask in, nothing is dialled.
    if (presenter)
        confirmCall(presenter, bus, modems->constFirst(), number, timeoutMs);
    co_return URLHandOver::handedOver;
}

QCoro::Task<TextSending> textSending(QDBusConnection bus, int timeoutMs) {
    const std::optional<QStringList> modems =
        co_await modemsOffering(bus, modemmanager::messagingInterface, timeoutMs);
    if (!modems)
        co_return TextSending::modemUnreachable;
    co_return modems->isEmpty() ? TextSending::impossible : TextSending::possible;
}

QCoro::Task<TextSendResult> sendMessage(QDBusConnection bus, QString recipient, QString body, int timeoutMs,
                                        int sendTimeoutMs) {
    const std::optional<QStringList> modems =
        co_await modemsOffering(bus, modemmanager::messagingInterface, timeoutMs);
    // No modem to take it (any more): nothing was sent.
    if (!modems || modems->isEmpty())
        co_return TextSendResult::modemUnreachable;
    const QDBusMessage created =
        co_await callDBus(bus, createMessageCall(modems->constFirst(), recipient, body), timeoutMs);
    // A message that was never answered means the modem could not be reached. An answer without a
    // path means the request was refused, so it is reported as failed.
    if (modemmanager::isUnanswered(created))
        co_return TextSendResult::modemUnreachable;
    const std::optional<QString> message = modemmanager::objectPathFromReply(created);
    if (!message)
        co_return TextSendResult::failed;
    const QDBusMessage sent = co_await callDBus(bus, sendMessageCall(*message), sendTimeoutMs);
    // Any answer other than a reply, including running out of the longer send timeout, counts as
    // failed.
    co_return sent.type() == QDBusMessage::ReplyMessage ? TextSendResult::sent : TextSendResult::failed;
}

} // namespace

// An empty opener is replaced by QDesktopServices::openUrl, so m_openWithDesktop is never empty.
LinuxCallsAndMessages::LinuxCallsAndMessages(QDBusConnection bus, DesktopOpener openWithDesktop,
                                             int replyTimeoutMs, int sendTimeoutMs)
    : m_bus(std::move(bus))
    , m_openWithDesktop(openWithDesktop ? std::move(openWithDesktop) : DesktopOpener([](const QUrl& url) {
        return QDesktopServices::openUrl(url);
    }))
    , m_replyTimeoutMs(replyTimeoutMs)
    , m_sendTimeoutMs(sendTimeoutMs) {}

std::unique_ptr<CallObserver> LinuxCallsAndMessages::makeCallObserver() {
    return std::make_unique<LinuxCallObserver>(m_bus, m_replyTimeoutMs);
}

QCoro::Task<URLHandOver> LinuxCallsAndMessages::openURL(QString url, QWidget* presenter) {
    const std::optional<QString> number = telNumber(url);
    // "tel:" with nothing after it yields an empty number. It then reaches the line below with
    // `number` set, so `taken` is false, the result is nothingTakesIt, and the desktop is never
    // asked.
    if (number && !number->isEmpty())
        return handOverCall(m_bus, *number, presenter, m_replyTimeoutMs);
    const bool taken = !number && m_openWithDesktop(QUrl(url));
    // The immediately invoked coroutine wraps a result already known into a Task. It takes the
    // value as a parameter, which the coroutine frame owns.
    return [](URLHandOver handOver) -> QCoro::Task<URLHandOver> {
        co_return handOver;
    }(taken ? URLHandOver::handedOver : URLHandOver::nothingTakesIt);
}

QCoro::Task<TextSending> LinuxCallsAndMessages::canSendText() {
    return textSending(m_bus, m_replyTimeoutMs);
}

QCoro::Task<TextSendResult> LinuxCallsAndMessages::sendText(QString recipient, QString body) {
    return sendMessage(m_bus, std::move(recipient), std::move(body), m_replyTimeoutMs, m_sendTimeoutMs);
}

LinuxCallObserver::LinuxCallObserver(QDBusConnection bus, int replyTimeoutMs, QObject* parent)
    : CallObserver(parent)
    , m_bus(std::move(bus))
    , m_replyTimeoutMs(replyTimeoutMs)
    , m_service(modemmanager::service, m_bus, QDBusServiceWatcher::WatchForOwnerChange) {
    // Any path: every modem's calls, and modems that appear later.
    m_bus.connect(modemmanager::service, QString(), modemmanager::voiceInterface, QStringLiteral("CallAdded"),
                  this, SLOT(callAdded(QDBusMessage)));
    m_bus.connect(modemmanager::service, QString(), modemmanager::voiceInterface,
                  QStringLiteral("CallDeleted"), this, SLOT(callDeleted(QDBusMessage)));
    m_bus.connect(modemmanager::service, QString(), modemmanager::callInterface,
                  QStringLiteral("StateChanged"), this, SLOT(stateChanged(QDBusMessage)));
    connect(&m_service, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString& oldOwner, const QString&) {
                // Only losing an owner counts as leaving. A service that appears where there was
                // none has no calls to end.
                if (!oldOwner.isEmpty())
                    serviceLeft();
            });
}

LinuxCallObserver::~LinuxCallObserver() {
    // Each disconnect matches one connect in the constructor, with the same arguments, so no bus
    // signal reaches a destroyed observer.
    m_bus.disconnect(modemmanager::service, QString(), modemmanager::voiceInterface,
                     QStringLiteral("CallAdded"), this, SLOT(callAdded(QDBusMessage)));
    m_bus.disconnect(modemmanager::service, QString(), modemmanager::voiceInterface,
                     QStringLiteral("CallDeleted"), this, SLOT(callDeleted(QDBusMessage)));
    m_bus.disconnect(modemmanager::service, QString(), modemmanager::callInterface,
                     QStringLiteral("StateChanged"), this, SLOT(stateChanged(QDBusMessage)));
}

namespace {

// The call path that a CallAdded or CallDeleted signal names; empty for another argument.
QString signalledCall(const QDBusMessage& message) {
    // A signal that does not carry exactly one argument gives an empty path, which callers ignore.
    if (message.arguments().size() != 1)
        return {};
    return dbusValue<QDBusObjectPath>(message.arguments().constFirst()).value_or(QDBusObjectPath()).path();
}

// The service has no such object: the call was never there.
bool noSuchCall(const QDBusMessage& reply) {
    const QDBusError::ErrorType error = QDBusError(reply).type();
    return reply.type() == QDBusMessage::ErrorMessage &&
           (error == QDBusError::UnknownObject || error == QDBusError::UnknownMethod ||
            error == QDBusError::UnknownInterface);
}

} // namespace

void LinuxCallObserver::callAdded(const QDBusMessage& message) {
    const QString path = signalledCall(message);
    // The properties are read only when the path can be followed, that is, it is not ended and the
    // cap is not reached.
    if (!path.isEmpty() && follow(path))
        read(path);
}

void LinuxCallObserver::callDeleted(const QDBusMessage& message) {
    const QString path = signalledCall(message);
    if (path.isEmpty())
        return;
    // A call never followed is still remembered as ended, so a late StateChanged for it does not
    // start following it.
    const auto call = m_calls.find(path);
    if (call == m_calls.end()) {
        rememberEnded(path);
        return;
    }
    // A call that goes away has ended, whether or not its end was announced.
    call->state = modemmanager::callStateTerminated;
    report(path);
}

void LinuxCallObserver::stateChanged(const QDBusMessage& message) {
    // StateChanged (i old, i new, u reason)
    const std::optional<int> state =
        message.arguments().size() < 2 ? std::nullopt : dbusValue<int>(message.arguments().at(1));
    if (!state)
        return;
    // StateChanged comes from the call object itself, so the message path is the call; CallAdded
    // instead names the call in its argument.
    const QString path = message.path();
    FollowedCall* call = follow(path);
    if (!call)
        return;
    call->state = *state;
    // `connected` is sticky: a call that was once connected stays so in its reports, including the
    // final one.
    call->connected = call->connected || modemmanager::callStateIsConnected(call->state);
    // Before the first read, the signalled state is only stored and the read is started; the read
    // reports it once it arrives.
    if (call->read)
        report(path);
    else
        read(path);
}

LinuxCallObserver::FollowedCall* LinuxCallObserver::follow(const QString& path) {
    if (m_endedCalls.contains(path))
        return nullptr;
    const auto call = m_calls.find(path);
    if (call != m_calls.end())
        return &*call;
    // The cap applies only to new paths. Calls already followed are still returned, and a new one
    // beyond the cap gets null and no entry.
    if (m_calls.size() >= maxFollowedCalls)
        return nullptr;
    return &m_calls[path];
}

void LinuxCallObserver::read(const QString& path) {
    // The entry exists because callers pass only followed paths. `reading` makes a CallAdded and
    // StateChanged arriving together send a single GetAll.
    FollowedCall& call = m_calls[path];
    if (call.read || call.reading)
        return;
    call.reading = true;
    QCoro::connect(callDBus(m_bus, callPropertiesCall(path), m_replyTimeoutMs), this,
                   [this, path, generation = m_generation](const QDBusMessage& reply) {
                       propertiesRead(path, generation, reply);
                   });
}

void LinuxCallObserver::propertiesRead(const QString& path, int generation, const QDBusMessage& reply) {
    const auto call = m_calls.find(path);
    // The reply is dropped if the service left since the read began, or if the call was reported
    // ended and removed meanwhile.
    if (generation != m_generation || call == m_calls.end())
        return;
    // A call the service does not know is dropped without any report and without being remembered
    // as ended.
    if (noSuchCall(reply)) {
        m_calls.erase(call);
        return;
    }
    // Any other error, such as a timeout, still marks the call as read, so it is not read again;
    // it is reported with the state the signals gave.
    call->reading = false;
    call->read = true;
    if (const std::optional<QVariantMap> properties = modemmanager::propertiesFromReply(reply)) {
        call->outgoing = dbusProperty<int>(*properties, QStringLiteral("Direction")) ==
                         modemmanager::callDirectionOutgoing;
        // The reply left the service after any state change that came before it.
        if (const std::optional<int> state = dbusProperty<int>(*properties, QStringLiteral("State")))
            call->state = *state;
        call->connected = call->connected || modemmanager::callStateIsConnected(call->state);
    }
    report(path);
}

void LinuxCallObserver::report(const QString& path) {
    // A copy is taken before removal, because the entry is gone by the time of the emit.
    const FollowedCall call = m_calls.value(path);
    const bool ended = call.state == modemmanager::callStateTerminated;
    if (ended) {
        m_calls.remove(path);
        rememberEnded(path);
    }
    // The ended call is already out of m_calls, so a receiver sees followedCalls without it.
    emit callChanged(ObservedCall{path, call.outgoing, call.connected, ended});
}

void LinuxCallObserver::rememberEnded(const QString& path) {
    if (m_endedCalls.contains(path))
        return;
    m_endedCalls.append(path);
    // The list holds at most 64 paths: the 65th ended call pushes out the oldest.
    if (m_endedCalls.size() > endedCallsRemembered)
        m_endedCalls.removeFirst();
}

void LinuxCallObserver::serviceLeft() {
    // Its calls ended with it; a new one starts without calls and may use the same paths.
    ++m_generation;
    // Bumping the generation voids pending reads. m_calls is emptied before any emit, and the loop
    // walks a local copy, so no member is used while receivers run.
    const QHash<QString, FollowedCall> calls = std::exchange(m_calls, {});
    m_endedCalls.clear();
    const QPointer<LinuxCallObserver> alive = this;
    // A receiver may destroy the observer during an emit; the QPointer then stops the loop.
    for (auto call = calls.cbegin(); call != calls.cend() && alive; ++call)
        emit callChanged(ObservedCall{call.key(), call->outgoing, call->connected, true});
}

} // namespace velk
