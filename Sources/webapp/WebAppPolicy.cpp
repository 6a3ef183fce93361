#include "webapp/WebAppPolicy.h"

#include <algorithm>
#include <cmath>

namespace tovrika {

bool WebAppPolicy::sameOrigin(const QUrl& a, const QUrl& b) {
    if (!a.isValid() || !b.isValid() || a.host().isEmpty()) return false;
    auto defaultPort = [](const QUrl& u) {
        const QString s = u.scheme().toLower();
        return s == "https" || s == "wss" ? 443 : s == "http" || s == "ws" ? 80 : -1;
    };
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
           a.host().compare(b.host(), Qt::CaseInsensitive) == 0 &&
           a.port(defaultPort(a)) == b.port(defaultPort(b));
}

PermissionDecision WebAppPolicy::decide(WebFeature feature, const QUrl& requestingOrigin, const QUrl& site,
                                        LocationAuthorization location) {
    if (!sameOrigin(requestingOrigin, site)) return PermissionDecision::deny;
    switch (feature) {
    case WebFeature::notifications:
        return PermissionDecision::grant;
    case WebFeature::geolocation:
        switch (location) {
        case LocationAuthorization::always:
        case LocationAuthorization::whenInUse:
            return PermissionDecision::grant;
        case LocationAuthorization::notDetermined:
            return PermissionDecision::askUser;
        case LocationAuthorization::restricted:
        case LocationAuthorization::denied:
            return PermissionDecision::deny;
        }
        return PermissionDecision::deny;
    case WebFeature::camera:
    case WebFeature::microphone:
    case WebFeature::cameraAndMicrophone:
        return PermissionDecision::askUser;
    case WebFeature::other:
        return PermissionDecision::deny;
    }
    return PermissionDecision::deny;
}

double WebAppPolicy::clampZoom(double zoom) {
    return std::clamp(zoom, zoomMin, zoomMax);
}

double WebAppPolicy::startZoom(double stored) {
    if (!(stored > 0) || !std::isfinite(stored)) return 1.0;
    return clampZoom(stored);
}

double WebAppPolicy::steppedZoom(double current, int direction) {
    const double next = clampZoom(current + (direction >= 0 ? zoomStep : -zoomStep));
    return std::round(next * 100.0) / 100.0;
}

QRect WebAppPolicy::startGeometry(const QRect& workArea, QSize wanted, QMargins frame) {
    const int roomWidth = std::max(1, workArea.width() - frame.left() - frame.right());
    const int roomHeight = std::max(1, workArea.height() - frame.top() - frame.bottom());
    const QSize size(std::min(wanted.width(), roomWidth), std::min(wanted.height(), roomHeight));
    const int outerWidth = size.width() + frame.left() + frame.right();
    const int outerHeight = size.height() + frame.top() + frame.bottom();
    const int left = workArea.left() + std::max(0, (workArea.width() - outerWidth) / 2);
    const int top = workArea.top() + std::max(0, (workArea.height() - outerHeight) / 2);
    return QRect(QPoint(left + frame.left(), top + frame.top()), size);
}

} // namespace tovrika
