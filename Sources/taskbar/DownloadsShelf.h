#pragma once
// The downloads shelf: the tray's downloads item toggles a popup of the newest downloaded files;
// a click outside it or Escape closes it.
#include "platform/ObserverList.h"
#include "taskbar/TaskbarPopups.h"

#include <QPointF>
#include <QRectF>
#include <QString>
#include <memory>
#include <optional>

namespace tovrika {

class TaskbarStage;
namespace platform {
class GlobalPointer;
class Screens;
class Workspace;
} // namespace platform

class DownloadsShelf {
public:
    // Without `screens` (may be null) the shelf does not open; without `pointer` a click elsewhere
    // leaves it open.
    DownloadsShelf(TaskbarStage& bar, platform::Workspace& workspace, platform::Screens* screens,
                   platform::GlobalPointer* pointer)
        : bar_(bar), workspace_(workspace), screens_(screens), pointer_(pointer) {}
    // `sender` is the item's screen rectangle.
    void toggle(std::optional<QRectF> sender);
    void close();
    bool isOpen() const { return popup_ != nullptr; }
    TaskbarPopupView* popup() const { return popup_.get(); }
    void rowClicked(const QString& path);
    void openFolder();
    // A mouse-down anywhere (global point): closes the popup unless it is on the popup or on the
    // downloads item, whose own action toggles it.
    void pointerDown(const QPointF& global);
    // True when the key was Escape and closed the popup (the key is then not passed on).
    bool keyDown(int key);

private:
    TaskbarStage& bar_;
    platform::Workspace& workspace_;
    platform::Screens* screens_;
    platform::GlobalPointer* pointer_;
    std::unique_ptr<TaskbarPopupView> popup_;
    std::optional<platform::ObserverToken> monitor_;
};

} // namespace tovrika
