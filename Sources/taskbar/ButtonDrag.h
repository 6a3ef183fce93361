#pragma once
// Reordering the application buttons by dragging, without widgets: the stack is a list of slots
// with their frames along the row (x from the stack's left edge).
#include "taskbar/TaskbarModel.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

namespace tovrika::taskbar {

struct DragSlot {
    bool separator = false;
    bool pinned = false;
    double left = 0;
    double width = 0;
    QString path;
    std::optional<qint64> pid;
    double centerX() const { return left + width / 2; }
    double right() const { return left + width; }
};

// Where the dragged slot goes for the pointer at `x`: the index to insert it at once it has been
// taken out of the stack, or nothing while it stays. A button moves only within its own group.
std::optional<int> dragTargetIndex(const QList<DragSlot>& stack, int dragged, double x);

struct DragOutcome {
    QStringList pinned;       // the new pin list
    QList<qint64> knownOrder; // the running applications in the order the buttons stand
};
// What the end of a drag stores: the pinned group's order, with a running application dropped
// over the pinned group (within one button width to the right of it) pinned where it fell.
DragOutcome finishDrag(const QList<DragSlot>& stack, int dragged, double lastDragCenterX, int barHeight,
                       const Resolver& resolve = resolvedPath);

// The first dragged file that is an application: a ".app" bundle or a ".desktop" entry, the
// extension compared exactly. Empty when there is none.
QString droppedAppPath(const QList<QUrl>& urls);
// Whether a path names an application the bar can pin (same rule as a drop).
bool isApplicationPath(const QString& path);

} // namespace tovrika::taskbar
