#include "startmenu/view/StartMenuMonitors.h"
#include "platform/GlobalPointer.h"
#include "startmenu/view/StartMenuRowDrag.h"
#include "startmenu/view/StartMenuStage.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QWindow>

namespace tovrika::startmenu {

StartMenuMonitors::~StartMenuMonitors() {
    remove();
}

StartMenuWindow* StartMenuMonitors::menuWindowOf(QObject* o) const {
    auto* w = qobject_cast<QWidget*>(o);
    if (!w) return nullptr;
    QWidget* top = w->window();
    if (top == stage_.panel()) return stage_.panel();
    for (const auto& level : stage_.scene().flyouts)
        if (top == level->panel.get()) return level->panel.get();
    return nullptr;
}

void StartMenuMonitors::install() {
    remove();
    // Clicks in other programs: every press outside the program's own windows closes the menu
    // (presses in the program's windows are the local monitor's).
    if (auto* pointer = pointer_) {
        std::weak_ptr<bool> alive = stage_.aliveToken();
        globalMonitor_ = pointer->addMonitor([this, alive](const platform::PointerEvent& e) {
            if (alive.expired() || !*alive.lock() || e.type != platform::PointerEvent::Type::down) return;
            if (e.button != 0 && e.button != 1) return;
            const QPoint at = e.location.toPoint();
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible() && w->frameGeometry().contains(at)) return;
            stage_.closeStartMenu();
        });
    }
    qApp->installEventFilter(this);
    filterInstalled_ = true;
    focusWatch_ = connect(qApp, &QGuiApplication::focusWindowChanged, this, [this] { updateKeyboardGrab(); });
    updateKeyboardGrab();
}

void StartMenuMonitors::remove() {
    if (globalMonitor_)
        if (pointer_) pointer_->removeMonitor(*globalMonitor_);
    globalMonitor_.reset();
    if (filterInstalled_ && qApp) qApp->removeEventFilter(this);
    filterInstalled_ = false;
    disconnect(focusWatch_);
    StartMenuWindow* panel = stage_.panel();
    if (panel && QWidget::keyboardGrabber() == panel) panel->releaseKeyboard();
    hoverRowChanged(nullptr);
}

void StartMenuMonitors::updateKeyboardGrab() {
    StartMenuWindow* panel = stage_.panel();
    if (!panel) return;
    // An open context menu holds the keyboard itself (popupOpened).
    if (QApplication::activePopupWidget()) return;
    // The menu never takes the focus, so while no window of the program is active its keys go to
    // another program. It holds the keyboard then, as menus do, so that Escape reaches it; a window
    // of the program that becomes active (a dialog opened from the menu) gets its keys again.
    // The grab itself makes the menu's window the focus window on X11: that one does not count.
    QWindow* focus = QGuiApplication::focusWindow();
    // A context menu that has just closed can still be the focus window.
    bool otherActive = focus && focus != panel->windowHandle() && focus->isVisible();
    for (const auto& level : stage_.scene().flyouts)
        if (focus && level->panel && focus == level->panel->windowHandle()) otherActive = false;
    const bool hold = stage_.isVisible() && panel->isVisible() && !otherActive;
    if (hold && QWidget::keyboardGrabber() != panel)
        panel->grabKeyboard();
    else if (!hold && QWidget::keyboardGrabber() == panel)
        panel->releaseKeyboard();
}

// A row's context menu is about to open: Qt gives the keyboard to a popup only while no widget
// holds it, so the panel lets it go first. Letting it go once the popup holds it would end the
// popup's grab as well (an X client has one grab, whatever its window), and with no window of the
// program focused then Qt closes every popup. The popup's close gives the panel its grab back
// (the Hide case below).
void StartMenuMonitors::popupOpened() {
    StartMenuWindow* panel = stage_.panel();
    if (panel && QWidget::keyboardGrabber() == panel) panel->releaseKeyboard();
}

void StartMenuMonitors::hoverRowChanged(StartRowButton* row) {
    if (row == hoverRow_) return;
    hoverRow_ = row;
    auto* scheduler = scheduler_;
    if (hoverTimer_ && scheduler) scheduler->cancel(*hoverTimer_);
    hoverTimer_.reset();
    if (!row || !row->openFlyout || !scheduler) return;
    std::weak_ptr<bool> alive = stage_.aliveToken();
    hoverTimer_ = scheduler->after(StartMenuStage::flyoutHoverDelay,
                                   [this, alive, target = QPointer<StartRowButton>(row)] {
                                       if (alive.expired() || !*alive.lock()) return;
                                       hoverTimer_.reset();
                                       if (!stage_.isVisible() || !target || target != hoverRow_) return;
                                       // Resting opens; only a click closes.
                                       for (const auto& level : stage_.scene().flyouts)
                                           if (level->owner == target->flyoutKey) return;
                                       target->openFlyout();
                                   });
}

// Escape ends a drag, else closes the menu; true when the key was used.
bool StartMenuMonitors::keyPressed(QKeyEvent* e) {
    if (e->key() != Qt::Key_Escape) return false;
    // An open context menu takes its own Escape, and the start menu stays.
    if (QApplication::activePopupWidget()) return false;
    if (drag_.dragging()) {
        drag_.cancelRowDrag();
        return true;
    }
    if (!stage_.isVisible()) return false;
    // Command-Escape is the menu's own hotkey, whose toggle closes it.
    if (e->modifiers() & Qt::MetaModifier) return false;
    stage_.closeStartMenu();
    return true;
}

void StartMenuMonitors::mousePressed(QObject* watched, QMouseEvent* e) {
    if (e->button() != Qt::LeftButton && e->button() != Qt::RightButton) return;
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w || menuWindowOf(w)) return;
    // A context menu opened from a row belongs to the menu.
    if (qobject_cast<QMenu*>(w->window())) return;
    if (auto start = stage_.bar().startButtonScreenRect()) {
        if (start->contains(e->globalPosition())) return; // the button's own action closes it
    }
    stage_.closeStartMenu();
}

bool StartMenuMonitors::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
        return keyPressed(static_cast<QKeyEvent*>(event));
    case QEvent::MouseButtonPress:
        mousePressed(watched, static_cast<QMouseEvent*>(event));
        return false;
    case QEvent::MouseMove:
        if (auto* window = menuWindowOf(watched)) {
            auto* e = static_cast<QMouseEvent*>(event);
            window->hoverAt(e->globalPosition().toPoint());
            // A held button drags or presses; only a free pointer opens flyouts.
            hoverRowChanged(e->buttons() == Qt::NoButton ? window->hoveredRow() : nullptr);
        }
        return false;
    case QEvent::Show:
        if (auto* w = qobject_cast<QWidget*>(watched); w && w->windowType() == Qt::Popup) popupOpened();
        return false;
    case QEvent::Hide:
        // A window of the program that goes away can leave none active without a focus change
        // being reported (a dialog destroyed right after it closed); a closed context menu gives
        // the keyboard back to the panel here.
        if (auto* w = qobject_cast<QWidget*>(watched); w && w->isWindow() && !menuWindowOf(w))
            QMetaObject::invokeMethod(
                this, [this] { updateKeyboardGrab(); }, Qt::QueuedConnection);
        return false;
    case QEvent::Leave:
        if (auto* window = menuWindowOf(watched); window && watched == window) {
            window->clearHover();
            hoverRowChanged(nullptr);
        }
        return false;
    default:
        return false;
    }
}

} // namespace tovrika::startmenu
