#pragma once
// The start menu window: the panel above the taskbar's start button with its rows, the cascading
// folder flyouts, the item and folder menus, and the actions of the search, run, web-app and power
// rows. The taskbar owns one while it runs; every opening builds it anew from the favourites store
// and the kept list of applications. The menu opens, closes and rebuilds; each job is a part of
// its own, made beforehand (StartMenuComponents) with the siblings it uses.
#include "startmenu/view/StartMenuStage.h"

#include <QList>
#include <memory>
#include <vector>

namespace tovrika::startmenu {

class StartMenuComponents;

class StartMenu {
public:
    // `parts` outlive the menu.
    explicit StartMenu(StartMenuComponents& parts);
    ~StartMenu();
    StartMenu(const StartMenu&) = delete;
    StartMenu& operator=(const StartMenu&) = delete;
    static StartMenuHooks defaultHooks();

    // The start button's toggle, closing without dropping the panel, dropping everything.
    void showAllApps();
    void destroyStartMenu();
    bool isVisible() const { return stage_.isVisible(); }
    void closeStartMenu();
    void buildStartMenu();
    // Rebuilds the open menu in place (same bottom edge); nothing while it is closed.
    void refreshStartMenu();
    void resizeStartMenuToFit() { stage_.resizeStartMenuToFit(); }

    // What a test or the x11 check looks at.
    StartMenuWindow* panel() const { return stage_.panel(); }
    QList<StartRowButton*> rows() const;
    QList<StartRowButton*> favoriteRows() const;
    const QMap<QString, QString>& baseTitles() const { return stage_.scene().baseTitles; }
    const QList<AppInfo>& allApps() const { return stage_.scene().allApps; }
    const std::vector<std::unique_ptr<FlyoutLevel>>& flyoutStack() const { return stage_.scene().flyouts; }
    static constexpr double flyoutHoverDelay = StartMenuStage::flyoutHoverDelay;
    QRectF globalFrame(const QWidget* w) const { return stage_.globalFrame(w); }

private:
    void showPanelAt(const QPointF& bottomLeft);
    void showRebuilt(const QPointF& bottomLeft);

    StartMenuComponents& parts_;
    StartMenuStage& stage_;
    StartMenuScene& scene_;
};

} // namespace tovrika::startmenu
