#pragma once

#include <QString>
#include <variant>

namespace velk {

// Why a submission to the results server failed. Its description is the text the sending screen
// shows (the server's own detail in it in a bidirectional isolate where it could reorder the
// line); `host` is the results server's host name, which the texts name.
struct SubmitError {
    // The server was not reached, or gave no usable HTTP reply.
    struct Network {
        QString cause;
        bool operator==(const Network&) const = default;
    };
    // The server answered with a status other than 200.
    struct Server {
        int status = 0;
        QString detail;
        bool operator==(const Server&) const = default;
    };
    // The pairing code does not have 4 to 10 characters; nothing was sent.
    struct BadCode {
        bool operator==(const BadCode&) const = default;
    };

    static SubmitError network(const QString& host, const QString& cause);
    static SubmitError server(const QString& host, int status, const QString& detail);
    static SubmitError badCode(const QString& host);

    QString description() const;

    bool operator==(const SubmitError&) const = default;

    QString host;
    std::variant<Network, Server, BadCode> reason;
};

} // namespace velk
