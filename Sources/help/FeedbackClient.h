#pragma once
// Sends the feedback form to the maker's server as one JSON request.
#include <QByteArray>
#include <QCoreApplication>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <optional>

namespace tovrika {

namespace platform {
class Bundle;
class Defaults;
class Scheduler;
} // namespace platform

class UpdateNetwork;

// What sending reads: the queue a refused address answers on, the bundle whose version the form
// reports and the defaults that may name another server.
struct FeedbackServices {
    platform::Scheduler& scheduler;
    const platform::Bundle* bundle = nullptr;     // none: the version reads "?"
    const platform::Defaults* defaults = nullptr; // none: the built-in feedback server
};

class FeedbackClient {
    Q_DECLARE_TR_FUNCTIONS(tovrika::FeedbackClient)
public:
    FeedbackClient() = delete;

    struct Failure {
        // The server's error code; none when the server was not reached or its reply was unreadable.
        std::optional<QString> code;
        // The server address that was asked (or the unusable one that was set).
        QString address;
        QString message() const;
    };
    // Success is an empty optional.
    using Completion = std::function<void(std::optional<Failure> failure)>;

    static constexpr double timeoutSeconds = 20;

    // Sends the request over `network` and returns at once; the completion runs exactly once, on the
    // main queue.
    static void sendFeedback(UpdateNetwork& network, const FeedbackServices& services, const QString& email,
                             const QString& message, Completion completion);

    // The request body's members.
    static QVariantMap requestBody(const platform::Bundle* bundle, const QString& email,
                                   const QString& message);
    // The result of a finished request. `httpStatus` is 0 when no HTTP reply arrived.
    static std::optional<Failure> decide(int httpStatus, const QByteArray& body);
    // A stable identifier of this computer that does not reveal the system's own machine id.
    static QString machineIdentifier();
};

} // namespace tovrika
