#pragma once
// Minimize button hook: with the taskbar on, hides the window's application to the bar instead.
// Points are global coordinates (y up), as the event tap's events carry them.
#include <QPointF>
#include <QSet>
#include <QString>
#include <optional>

namespace tovrika {

struct MinimizeToPanel {
    MinimizeToPanel() = delete;
    static const QSet<QString>& blacklistedBundleIDs();
    // True when the click was on a minimize button and was taken; runs inside the event tap, so
    // every request to the window system is bounded.
    static bool handleMouseDown(QPointF at);
    static std::optional<qint64> minimizeButtonOwner(QPointF at);
    static constexpr double hitTestTimeout = 0.06;
};

} // namespace tovrika
