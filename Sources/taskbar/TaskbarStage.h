#pragma once
// What every part of the bar shares: its settings, what it was made with, whether it runs, its
// window and the strip it stands on, and the start menu once the start button has made one. The
// parts see the bar through this and the siblings they are handed, never through the panel.
#include "taskbar/TaskbarParts.h"

#include <QRectF>
#include <memory>
#include <optional>

namespace tovrika {

class Settings;
namespace platform {
class Screens;
}

class TaskbarStage {
public:
    using PopupMaker = std::function<std::unique_ptr<TaskbarPopupView>(PopupKind)>;

    // `screens` (may be null) tells where the bar stands.
    TaskbarStage(Settings& settings, platform::Screens* screens, TaskbarParts parts, PopupMaker popups);
    ~TaskbarStage();
    TaskbarStage(const TaskbarStage&) = delete;
    TaskbarStage& operator=(const TaskbarStage&) = delete;

    Settings& settings() const { return settings_; }
    const TaskbarParts& parts() const { return parts_; }
    const TaskbarPeers& peers() const { return parts_.peers; }
    // Null when the bar was made without show desktop.
    ShowDesktopControl* showDesktop() const { return parts_.showDesktop.get(); }
    QObject* statusMenu() const;
    // Offers a left click on the program's own tray icon to the suite's status item.
    bool takeStatusClick() const { return parts_.statusClick && parts_.statusClick(); }
    std::unique_ptr<TaskbarPopupView> makePopup(PopupKind kind);

    bool isRunning() const { return running_; }
    TaskbarView* view() const { return view_.get(); }
    // The bar runs from here on, in the view `make` gives when there is one.
    void open(const std::function<std::unique_ptr<TaskbarView>()>& make);
    void close();

    // Geometry: the bar's strip on the first screen.
    int height() const;
    QRectF barFrame() const;
    QRectF usableFrame(const QRectF& screenFrame, const QRectF& visibleFrame) const;
    std::optional<QRectF> trayButtonScreenRect(const QString& trayKey) const;

    // Toggles the start menu at the start button. False without the button, which exists while
    // the bar is built.
    bool showAllApps();
    TaskbarStartMenu* startMenu() const { return startMenu_.get(); }
    void destroyStartMenu();
    // Sets the start button's picture from the start-icon part (none: the bar's default).
    void refreshStartButtonIcon();
    // The start button's pressed look while the menu is open, and where the button is.
    void setStartButtonPressed(bool pressed);
    std::optional<QRectF> startButtonScreenRect() const;

private:
    Settings& settings_;
    platform::Screens* screens_;
    TaskbarParts parts_;
    PopupMaker popups_;
    bool running_ = false;
    std::unique_ptr<TaskbarView> view_;
    std::unique_ptr<TaskbarStartMenu> startMenu_;
};

} // namespace tovrika
