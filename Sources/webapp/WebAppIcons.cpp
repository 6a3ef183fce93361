#include "webapp/WebAppIcons.h"
#include "platform/Log.h"

#include <QBuffer>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace tovrika {

QList<QUrl> WebAppIcons::candidates(const QUrl& address) {
    if (!address.isValid() || address.host().isEmpty()) return {};
    const QString scheme = address.scheme().isEmpty() ? QStringLiteral("https") : address.scheme();
    // The origin keeps a port of its own: a site served there has its icons there too.
    QString origin = scheme + "://" + address.host(QUrl::FullyEncoded);
    if (address.port() != -1) origin += ":" + QString::number(address.port());
    QList<QUrl> out;
    for (const char* path : {"/apple-touch-icon-180x180.png", "/apple-touch-icon-precomposed.png",
                             "/apple-touch-icon.png", "/favicon.png", "/favicon.ico"})
        out << QUrl(origin + path);
    return out;
}

QImage WebAppIcons::decode(const QByteArray& body) {
    if (body.size() < minimumBytes) return {};
    QBuffer buffer;
    buffer.setData(body);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    QImage image = reader.read();
    if (image.isNull() || image.width() <= 0 || image.height() <= 0) return {};
    return image;
}

IconFetch::IconFetch(QNetworkAccessManager* network, const QUrl& address, Completion completion)
    : network_(network), candidates_(WebAppIcons::candidates(address)), completion_(std::move(completion)) {}

void IconFetch::start() {
    tryNext();
}

void IconFetch::tryNext() {
    if (next_ >= candidates_.size()) {
        platform::log("Tovrika webapp: no usable icon found; using system default");
        completion_({}, {});
        deleteLater();
        return;
    }
    const QUrl url = candidates_[next_++];
    platform::log("Tovrika webapp: trying icon " + url.toString());
    QNetworkRequest request(url);
    request.setTransferTimeout(WebAppIcons::timeoutMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply* reply = network_->get(request);
    connect(reply, &QNetworkReply::finished, this, [this, reply] { finished(reply); });
}

void IconFetch::finished(QNetworkReply* reply) {
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    QImage image;
    if (reply->error() == QNetworkReply::NoError && status >= 200 && status <= 299)
        image = WebAppIcons::decode(reply->readAll());
    if (image.isNull()) {
        tryNext();
        return;
    }
    const QUrl from = reply->request().url();
    platform::log("Tovrika webapp: icon installed from " + from.toString());
    completion_(image, from);
    deleteLater();
}

} // namespace tovrika
