#pragma once
// The widget bar offscreen: a panel made with the widget parts before each test, the bar torn down
// after it.
#include "app/Application.h"
#include "app/ApplicationDelegate.h"
#include "app/Settings.h"
#include "support/SimFixture.h"
#include "taskbar/TaskbarComponents.h"
#include "taskbar/TaskbarPanel.h"
#include "taskbar/VpnTrayBridge.h"
#include "taskbar/view/TaskbarBar.h"
#include "windows/ShowDesktop.h"

#include <QApplication>
#include <memory>

namespace tovrika::test {

class BarViewFixture : public SimFixture {
protected:
    void SetUp() override {
        SimFixture::SetUp();
        TaskbarParts parts = taskbarBarParts();
        parts.showDesktop = showDesktop;
        parts.peers = peers;
        parts.statusMenu = statusMenuOf(application);
        vpn_ = std::make_unique<VpnTrayBridge>(settings);
        components_ = std::make_unique<TaskbarComponents>(settings, *vpn_, std::move(parts));
        panel_ = std::make_unique<TaskbarPanel>(*components_);
    }
    void TearDown() override {
        panel_->teardown(false);
        panel_.reset();
        components_.reset();
        vpn_.reset();
        SimFixture::TearDown();
    }
    TaskbarPanel& panel() { return *panel_; }
    // The bar's parts, which the panel starts and stops.
    TaskbarComponents& components() { return *components_; }
    // The bar's window while it is shown.
    TaskbarBar* bar() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* b = qobject_cast<TaskbarBar*>(w); b && b->isVisible()) return b;
        return nullptr;
    }
    std::shared_ptr<ShowDesktop> showDesktop = std::make_shared<ShowDesktop>();
    // What the bar asks of other subsystems; a test sets them before SetUp makes the panel.
    TaskbarPeers peers;
    // The application whose delegate's status menu the bar shows.
    Application application;
    Settings settings{*world.defaults};

private:
    std::unique_ptr<VpnTrayBridge> vpn_;
    std::unique_ptr<TaskbarComponents> components_;
    std::unique_ptr<TaskbarPanel> panel_;
};

} // namespace tovrika::test
