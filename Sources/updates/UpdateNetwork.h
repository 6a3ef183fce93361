#pragma once
// A network access manager for the update manager or the feedback form, with time-outs on the
// scheduler's clock and results handed to the main queue. Its owner's connections end with it.
#include "platform/Scheduler.h"

#include <QByteArray>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <functional>
#include <memory>

class QNetworkAccessManager;

namespace tovrika {

class UpdateNetwork {
public:
    // Time-outs run on `scheduler`'s clock and results go to its main queue; it outlives the network.
    explicit UpdateNetwork(platform::Scheduler& scheduler);
    ~UpdateNetwork();
    UpdateNetwork(const UpdateNetwork&) = delete;
    UpdateNetwork& operator=(const UpdateNetwork&) = delete;

    enum class Method { get, post };
    // Feeds and form answers are small; a longer answer is cut off and counts as none.
    static constexpr qint64 maxReplyBytes = 1024 * 1024;
    struct Reply {
        int httpStatus = 0; // 0 when no HTTP answer arrived (transport error, time-out)
        QByteArray body;    // empty unless the answer arrived complete
        QNetworkReply::NetworkError error = QNetworkReply::NoError;
        bool timedOut = false;
    };

    // Created on first use, on the main thread.
    QNetworkAccessManager& manager();
    // Sends one request; `done` runs once, on the main queue, after the answer, a failure or
    // `timeoutSeconds` on the scheduler's clock.
    void send(QNetworkRequest request, Method method, const QByteArray& body, double timeoutSeconds,
              std::function<void(const Reply&)> done);

private:
    platform::Scheduler& scheduler_;
    std::unique_ptr<QNetworkAccessManager> manager_;
};

} // namespace tovrika
