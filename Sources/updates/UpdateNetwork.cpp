#include "updates/UpdateNetwork.h"

#include <QNetworkAccessManager>
#include <QPointer>
#include <memory>

namespace tovrika {
UpdateNetwork::UpdateNetwork(platform::Scheduler& scheduler) : scheduler_(scheduler) {}
UpdateNetwork::~UpdateNetwork() = default;

QNetworkAccessManager& UpdateNetwork::manager() {
    if (!manager_) {
        manager_ = std::make_unique<QNetworkAccessManager>();
        // Never follow a redirect from https down to http.
        manager_->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
        manager_->setAutoDeleteReplies(false);
    }
    return *manager_;
}

void UpdateNetwork::send(QNetworkRequest request, Method method, const QByteArray& body,
                         double timeoutSeconds, std::function<void(const Reply&)> done) {
    QNetworkReply* reply = method == Method::post ? manager().post(request, body) : manager().get(request);
    auto timedOut = std::make_shared<bool>(false);
    QPointer<QNetworkReply> guard(reply);
    const platform::TimerId timer = scheduler_.after(timeoutSeconds, [guard, timedOut] {
        if (!guard || guard->isFinished()) return;
        *timedOut = true;
        guard->abort();
    });
    auto tooLong = std::make_shared<bool>(false);
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                     [reply, tooLong](qint64 received, qint64 total) {
                         if (*tooLong || (received <= maxReplyBytes && total <= maxReplyBytes)) return;
                         *tooLong = true;
                         reply->abort();
                     });
    // The reply belongs to the manager, so it never outlives this network nor its scheduler.
    QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply, timer, timedOut, tooLong, done] {
        scheduler_.cancel(timer);
        Reply r;
        r.timedOut = *timedOut;
        r.error = reply->error();
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // Connection-level errors (below 100) mean the answer may be cut short; HTTP errors keep theirs.
        const bool interrupted =
            r.timedOut || *tooLong || (r.error > QNetworkReply::NoError && r.error < 100);
        if (!interrupted && status.isValid()) {
            r.httpStatus = status.toInt();
            r.body = reply->readAll();
        }
        reply->deleteLater();
        scheduler_.async([done, r] { done(r); });
    });
}

} // namespace tovrika
