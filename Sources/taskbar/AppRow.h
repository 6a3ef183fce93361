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
namespace platform {
class Applications;
class Defaults;
class EventTaps;
class Scheduler;
} // namespace platform
namespace taskbar {
struct DragSlot;
}

class AppRow {
public:
    // What the row can reach of the platform; a null one it does without.
    struct Services {
        platform::Scheduler& scheduler;
        platform::Workspace& workspace;
        platform::Defaults& defaults;
        platform::Accessibility* accessibility = nullptr;
        platform::EventTaps* eventTaps = nullptr;
        platform::Applications* applications = nullptr;
    };
    // `rebuilt` hears each rebuild of the row.
    AppRow(TaskbarStage& bar, std::function<void()> rebuilt, const Services& services)
        : bar_(bar), rebuilt_(std::move(rebuilt)), scheduler_(services.scheduler),
          workspace_(services.workspace), defaults_(services.defaults),
          accessibility_(services.accessibility), eventTaps_(services.eventTaps),
          applications_(services.applications) {}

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
    bool appHasStandardWindow(qint64 pid) const;
    QList<platform::WindowElement> standardWindows(qint64 pid) const;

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
    platform::Scheduler& scheduler_;
    platform::Workspace& workspace_;
    platform::Defaults& defaults_;
    platform::Accessibility* accessibility_;
    platform::EventTaps* eventTaps_;
    platform::Applications* applications_;
    QList<RowEntry> row_;
    QList<qint64> knownOrder_;
};

} // namespace tovrika
