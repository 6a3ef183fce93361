#pragma once
// The web app's decisions that need no web engine: which origin may use what, and page zoom.
#include <QMargins>
#include <QRect>
#include <QString>
#include <QUrl>

namespace tovrika {

enum class WebFeature { notifications, geolocation, camera, microphone, cameraAndMicrophone, other };
// What the platform says about location for this application.
enum class LocationAuthorization { notDetermined, restricted, denied, whenInUse, always };
enum class PermissionDecision { grant, deny, askUser };

struct WebAppPolicy {
    WebAppPolicy() = delete;

    static constexpr double zoomMin = 0.5;
    static constexpr double zoomMax = 3.0;
    static constexpr double zoomStep = 0.1;
    static constexpr const char* zoomDefaultsKey = "TovrikaWebAppPageZoom";

    // Same scheme, host and port (the default port of the scheme counting as given).
    static bool sameOrigin(const QUrl& a, const QUrl& b);
    // Only the web app's own site may ask for anything; the site's notifications are allowed,
    // location follows the platform's answer ("when in use" is what the web app asks for, so it
    // allows), camera and microphone are asked of the user per request.
    static PermissionDecision decide(WebFeature feature, const QUrl& requestingOrigin, const QUrl& site,
                                     LocationAuthorization location);

    static double clampZoom(double zoom);
    // The zoom to apply at start for a stored value: nothing (1.0 stays) for absent or not positive.
    static double startZoom(double stored);
    // One step in or out from `current`, clamped, rounded to hundredths.
    static double steppedZoom(double current, int direction);

    // The window's content rectangle at start: `wanted` made to fit, with room for the window
    // manager's frame (`frame`, a generous guess before the window is mapped), centred in the work
    // area so that the title bar is never above or below it.
    static QRect startGeometry(const QRect& workArea, QSize wanted = {1200, 800},
                               QMargins frame = {8, 40, 8, 8});
};

} // namespace tovrika
