#include "updates/UpdateNetwork.h"
#include "platform/Scheduler.h"
#include "platform/Services.h"

#include <QNetworkAccessManager>
#include <QPointer>
#include <memory>

namespace tovrika {
UpdateNetwork::UpdateNetwork() = default;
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
    auto& scheduler = platform::service<platform::Scheduler>();
    QNetworkReply* reply = method == Method::post ? manager().post(request, body) : manager().get(request);
    auto timedOut = std::make_shared<bool>(false);
    QPointer<QNetworkReply> guard(reply);
    const platform::TimerId timer = scheduler.after(timeoutSeconds, [guard, timedOut] {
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
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, timer, timedOut, tooLong, done] {
        auto* s = platform::services().find<platform::Scheduler>();
        if (s) s->cancel(timer);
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
        if (s) s->async([done, r] { done(r); });
    });
}

} // namespace tovrika
