#pragma once
// The site's icon for a new web app: five well-known addresses at the site's root, tried in order.
#include <QImage>
#include <QObject>
#include <QStringList>
#include <QUrl>
#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

namespace tovrika {

struct WebAppIcons {
    WebAppIcons() = delete;
    static constexpr int timeoutMs = 5000;
    static constexpr qsizetype minimumBytes = 201;

    // The candidate addresses on the site's origin (scheme, "https" when missing, host and port;
    // path and query dropped). Empty for an address without a host.
    static QList<QUrl> candidates(const QUrl& address);
    // The image in a downloaded body; null when it is too short to be an icon or no image.
    static QImage decode(const QByteArray& body);
};

// Downloads the candidates one after another and hands the first usable image (or a null image)
// to the completion on the thread it was started on. Made with new; deletes itself once it answered.
class IconFetch : public QObject {
public:
    using Completion = std::function<void(const QImage& image, const QUrl& from)>;
    IconFetch(QNetworkAccessManager* network, const QUrl& address, Completion completion);
    void start();

private:
    void tryNext();
    void finished(QNetworkReply* reply);

    QNetworkAccessManager* network_;
    QList<QUrl> candidates_;
    Completion completion_;
    int next_ = 0;
};

} // namespace tovrika
