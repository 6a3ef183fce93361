#pragma once
// The widget bar offscreen: a panel made with the widget parts before each test, the bar torn down
// after it.
#include "app/Application.h"
#include "app/ApplicationDelegate.h"
#include "app/Settings.h"
#include "support/SimFixture.h"
#include "support/TaskbarServicesOf.h"
#include "taskbar/TaskbarComponents.h"
#include "taskbar/TaskbarPanel.h"
#include "taskbar/VpnTrayBridge.h"
#include "taskbar/view/TaskbarBar.h"
#include "windows/ShowDesktop.h"

#include <QApplication>
#include <functional>
#include <memory>
#include <optional>

namespace tovrika::test {

class BarViewFixture : public SimFixture {
protected:
    void SetUp() override {
        SimFixture::SetUp();
        TaskbarParts parts = taskbarBarParts();
        parts.showDesktop = showDesktop;
        parts.peers = peers;
        parts.statusMenu = statusMenuOf(application);
        parts.statusClick = statusClickOf(application);
        addParts(parts);
        vpn_ = installedVpnBridge(settings);
        components_ = std::make_unique<TaskbarComponents>(settings, *vpn_, installedTaskbarServices(),
                                                          std::move(parts));
        panel_ = std::make_unique<TaskbarPanel>(*components_);
    }
    void TearDown() override {
        panel_->teardown(false);
        panel_.reset();
        components_.reset();
        vpn_.reset();
        SimFixture::TearDown();
    }
    // Parts a test adds to the bar's (the start menu, say), before the panel is made.
    virtual void addParts(TaskbarParts&) {}
    TaskbarPanel& panel() { return *panel_; }
    // The bar's parts, which the panel starts and stops.
    TaskbarComponents& components() { return *components_; }
    // The bar's window while it is shown.
    TaskbarBar* bar() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* b = qobject_cast<TaskbarBar*>(w); b && b->isVisible()) return b;
        return nullptr;
    }
    // A control of the bar and the popup it opens, for checkTooltipsKeepOff.
    struct PopupCase {
        QString name;
        std::function<std::optional<QRectF>()> control; // the control's global frame
        std::function<void()> open;
        std::function<bool()> isOpen;
        std::function<void()> close;
    };
    // Per case: the control's tooltip shows after the wait; opening the popup closes it and a new
    // hover brings none while the popup is open; once the popup is gone the tooltip shows again.
    void checkTooltipsKeepOff(const QList<PopupCase>& cases) {
        const QPointF away(960, 500);
        for (const PopupCase& c : cases) {
            SCOPED_TRACE(c.name.toStdString());
            const std::optional<QRectF> rect = c.control();
            ASSERT_TRUE(rect);
            auto hover = [&] {
                world.windowSystem.pointer->move(away);
                world.windowSystem.pointer->move(rect->center());
                world.scheduler->advance(0.5);
            };
            hover();
            ASSERT_TRUE(bar()->tooltipWindow()) << "the control's tooltip first shows";
            c.open();
            ASSERT_TRUE(c.isOpen());
            EXPECT_FALSE(bar()->tooltipWindow()) << "opening the popup closes the tooltip";
            hover();
            EXPECT_FALSE(bar()->tooltipWindow()) << "no tooltip while the popup is open";
            c.close();
            ASSERT_FALSE(c.isOpen());
            hover();
            EXPECT_TRUE(bar()->tooltipWindow()) << "the tooltip again once the popup is gone";
        }
    }
    std::shared_ptr<ShowDesktop> showDesktop = std::make_shared<ShowDesktop>(
        *world.workspace, *world.application, *world.scheduler, *world.processes);
    // What the bar asks of other subsystems; a test sets them before SetUp makes the panel.
    TaskbarPeers peers;
    // The application whose delegate's status menu the bar shows.
    Application application;
    Settings settings{*world.defaults, *world.notifications};

private:
    std::unique_ptr<VpnTrayBridge> vpn_;
    std::unique_ptr<TaskbarComponents> components_;
    std::unique_ptr<TaskbarPanel> panel_;
};

} // namespace tovrika::test
