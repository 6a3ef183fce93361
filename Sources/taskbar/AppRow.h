#pragma once
// The row of application buttons: pinned applications first, then the running ones in the order
// the user dragged them into; each button's menu and its commands, pins and the end of a drag.
#include "platform/Accessibility.h"
#include "platform/Workspace.h"
#include "taskbar/AppButtonMenu.h"
#include "taskbar/TaskbarModel.h"
#include "taskbar/TaskbarView.h"

#include <QList>
#include <QVariant>
#include <functional>
#include <optional>

namespace tovrika {

class TaskbarStage;
namespace taskbar {
struct DragSlot;
}

class AppRow {
public:
    // `rebuilt` hears each rebuild of the row.
    AppRow(TaskbarStage& bar, std::function<void()> rebuilt) : bar_(bar), rebuilt_(std::move(rebuilt)) {}

    const QList<RowEntry>& entries() const { return row_; }
    const QList<qint64>& knownOrder() const { return knownOrder_; }
    // Updates the known order with what runs now.
    QList<platform::RunningApplication> runningRegularApps();
    // Builds every button again.
    void rebuild();
    // After an application event: only buttons whose state changed are touched, unless the
    // row's shape changed.
    void refresh();
    void clear();

    void iconClicked(int rowIndex, bool shiftHeld);
    void activateBringingWindow(qint64 pid);
    static bool appHasStandardWindow(qint64 pid);
    static QList<platform::WindowElement> standardWindows(qint64 pid);

    // A button's menu and its commands.
    QList<AppMenuItem> makeContextMenu(const QString& path,
                                       const std::optional<platform::RunningApplication>& app) const;
    // The menu of a button, with its process looked up again (gone: the menu of the path alone).
    QList<AppMenuItem> contextMenuFor(const QString& path, std::optional<qint64> pid) const;
    void performMenuAction(const QString& action, const QVariant& representedObject);
    void focusWindowFromMenu(const QVariant& windowRef);
    void newWindowFromMenu(const QVariant& pid);
    void revealInFinder(const QVariant& path);
    void hideAppFromMenu(const QVariant& pid);
    void quitApp(const QVariant& pid);
    void pinApp(const QVariant& path);
    void unpinApp(const QVariant& path);
    // A bundle dropped on the bar: true when accepted (also when it is pinned already).
    bool pinAppByPath(const QString& path);
    void finishIconDrag(const QList<taskbar::DragSlot>& stack, int dragged, double lastDragCenterX);

private:
    TaskbarStage& bar_;
    std::function<void()> rebuilt_;
    QList<RowEntry> row_;
    QList<qint64> knownOrder_;
};

} // namespace tovrika
