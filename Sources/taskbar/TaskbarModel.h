#pragma once
// The bar's rules that need no window: the row of application buttons, badge pills, the tray's
// order, tooltip placement and frame comparison.
#include "platform/Workspace.h"
#include "taskbar/TaskbarView.h"

#include <QList>
#include <QRectF>
#include <QStringList>
#include <functional>

namespace tovrika::platform {
class Applications;
}

namespace tovrika::taskbar {

// `taskbarHeight` limited to 28...72 points.
int clampBarHeight(qint64 stored);

// The path a button and a badge know an application by: its bundle, else its desktop entry.
QString appPath(const platform::RunningApplication& app);
// The path a tray item knows an application by: appPath(), else (a program that only has a status
// item) its executable.
QString trayAppPath(const platform::RunningApplication& app);
// The first of these desktop entries (file names) installed in the applications folders, else empty.
QString installedDesktopEntry(const QStringList& ids);
// The path with symbolic links resolved; the cleaned path when it does not exist.
QString resolvedPath(const QString& path);

// Pinned paths in stored order (each with its running application, if any), a separator when
// both groups have something, then the other running applications in first-seen order (a second
// instance of a pinned application among them).
using Resolver = std::function<QString(const QString&)>;
// `applications` (may be null) names the desktop entries among the pins.
QList<RowEntry> buildRow(const QList<platform::RunningApplication>& running, const QStringList& pinned,
                         platform::Applications* applications, const Resolver& resolve = resolvedPath);

// First-seen order: new pids join at the end, gone ones leave; answers the applications in it.
QList<platform::RunningApplication> orderByKnown(const QList<platform::RunningApplication>& regular,
                                                 QList<qint64>& knownOrder);

struct BadgePill {
    QString text;
    int width = 14;
    int height = 14;
};
// What a badge value shows: up to three characters as they are; a longer count as "99+"; a
// longer word cut to its first three characters.
BadgePill badgePill(const QString& value);

// The saved tray order with the fixed rules for downloads, calculator, clipboard and screenshot.
QStringList workingTrayOrder(const QStringList& saved);
// The keys (in build order) sorted by their rank in the working order, stably; answers indexes.
QList<int> trayPlacement(const QStringList& keysInBuildOrder, const QStringList& workingOrder);

// Origins within 6 points and sizes within 12.
bool framesRoughlyEqual(const QRectF& a, const QRectF& b);

// The tooltip's frame above a bar at the bottom of `screen`.
QRectF tooltipFrame(const QPointF& mouse, const QSizeF& textSize, const QRectF& screen, int barHeight);

// " — on" / " — off" after a toggle's title.
QString toggleTooltip(const QString& title, bool on);

} // namespace tovrika::taskbar
