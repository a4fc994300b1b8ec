/*
 * Builds submission errors and turns each reason into the sentence shown to the operator. Only the
 * server's detail is wrapped in an isolate; the host and the network cause go in as they are.
 */
#include "SubmitError.h"

#include "platform/OutsideText.h"

namespace velk {

SubmitError SubmitError::network(const QString& host, const QString& cause) {
    return {host, Network{cause}};
}

SubmitError SubmitError::server(const QString& host, int status, const QString& detail) {
    return {host, Server{status, detail}};
}

SubmitError SubmitError::badCode(const QString& host) {
    return {host, BadCode{}};
}

QString SubmitError::description() const {
    if (const auto* network = std::get_if<Network>(&reason))
        return QStringLiteral("Could not reach ") + host + QStringLiteral(": ") + network->cause;
    if (const auto* server = std::get_if<Server>(&reason))
        return host + QStringLiteral(" said ") + QString::number(server->status) + QStringLiteral(": ") +
               isolatedText(server->detail);
    // BadCode is the only alternative left here; its text does not name the host.
    return QStringLiteral("Enter the 6-character code shown on the PC's 'Pair phone' screen.");
}

} // namespace velk
