#pragma once
// The start button's picture as the user's settings choose it.
#include <QImage>

namespace tovrika {
class Settings;
}

namespace tovrika::startmenu {

// The start button's picture for the "startIconStyle" setting ("apple", "tk", "cloud", "custom"):
// `brand` for "tk", the custom file, a system symbol; `builtIn` whenever the chosen one is not
// available.
QImage currentStartIcon(const Settings& settings, const QImage& builtIn, const QImage& brand);

} // namespace tovrika::startmenu
