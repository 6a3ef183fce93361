#pragma once
// What watches the open menu: clicks outside it (in this program and in others) and Escape close
// it, the keyboard is held while no window of the program is active, and a pointer resting on a
// folder row opens its flyout.
#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"

#include <QObject>
#include <QPointer>
#include <optional>

class QMouseEvent;
class QKeyEvent;

namespace tovrika::platform {
class GlobalPointer;
}

namespace tovrika::startmenu {

class StartMenuRowDrag;
class StartMenuStage;
class StartMenuWindow;
class StartRowButton;

class StartMenuMonitors : public QObject {
    Q_OBJECT
public:
    // Without a pointer service clicks in other programs go unseen; without a scheduler resting
    // on a row opens nothing.
    StartMenuMonitors(StartMenuStage& stage, StartMenuRowDrag& drag, platform::GlobalPointer* pointer,
                      platform::Scheduler* scheduler)
        : stage_(stage), drag_(drag), pointer_(pointer), scheduler_(scheduler) {}
    ~StartMenuMonitors() override;

    void install();
    void remove();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateKeyboardGrab();
    void popupOpened();
    void hoverRowChanged(StartRowButton* row);
    StartMenuWindow* menuWindowOf(QObject* o) const;
    bool keyPressed(QKeyEvent* e);
    void mousePressed(QObject* watched, QMouseEvent* e);

    StartMenuStage& stage_;
    StartMenuRowDrag& drag_;
    platform::GlobalPointer* pointer_;
    platform::Scheduler* scheduler_;
    bool filterInstalled_ = false;
    std::optional<platform::ObserverToken> globalMonitor_;
    QMetaObject::Connection focusWatch_;
    QPointer<StartRowButton> hoverRow_;
    std::optional<platform::TimerId> hoverTimer_;
};

} // namespace tovrika::startmenu
