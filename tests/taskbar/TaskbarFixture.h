#pragma once
#include "RecordingTaskbarView.h"
#include "app/Application.h"
#include "app/ApplicationDelegate.h"
#include "app/Settings.h"
#include "support/SimFixture.h"
#include "support/TaskbarServicesOf.h"
#include "taskbar/TaskbarComponents.h"
#include "taskbar/TaskbarPanel.h"
#include "taskbar/VpnTrayBridge.h"

#include <memory>

namespace tovrika::test {

class TaskbarFixture : public SimFixture {
protected:
    // What the bar is made with at its first use; fixtures change what they record.
    virtual TaskbarParts parts() {
        TaskbarParts p;
        p.view = [this](TaskbarComponents&) { return std::make_unique<RecordingTaskbarView>(view); };
        p.statusMenu = statusMenuOf(application);
        p.statusClick = statusClickOf(application);
        return p;
    }
    void TearDown() override {
        panel_.reset();
        components_.reset();
        vpn_.reset();
        SimFixture::TearDown();
    }
    // Made at the first use, with the parts the fixture records at that time.
    TaskbarPanel& bar() const {
        if (!panel_) {
            components_ = std::make_unique<TaskbarComponents>(settings, vpn(), installedTaskbarServices(),
                                                              const_cast<TaskbarFixture*>(this)->parts());
            panel_ = std::make_unique<TaskbarPanel>(*components_);
        }
        return *panel_;
    }
    // The bar's parts, made with the bar.
    TaskbarComponents& components() const {
        bar();
        return *components_;
    }
    // A fresh world for the next case; the bar, the bridge and the settings go with the old one.
    void replaceWorld() {
        panel_.reset();
        components_.reset();
        vpn_.reset();
        world = {};
        world.install();
        settings = Settings{*world.defaults, *world.notifications};
    }
    VpnTrayBridge& vpn() const {
        if (!vpn_) vpn_ = installedVpnBridge(settings);
        return *vpn_;
    }
    platform::RunningApplication app(qint64 pid, const QString& name, const QString& bundle = {}) {
        platform::RunningApplication a;
        a.pid = pid;
        a.name = name;
        a.bundlePath = bundle;
        a.bundleIdentifier = "org.example." + name;
        return a;
    }
    void pin(const QStringList& paths) {
        QVariantList list;
        for (const auto& p : paths)
            list << p;
        world.defaults->set("taskbarPinnedApps", list);
    }
    // The row as text: names of buttons, "|" for the separator, "*" after pinned ones not running.
    QString rowText() const {
        QStringList out;
        for (const auto& e : components().appRow.entries())
            out << (e.separator ? QStringLiteral("|")
                                : e.button.name + (e.button.isPinnedSection && !e.button.pid ? "*" : ""));
        return out.join(' ');
    }
    RecordingTaskbarView::Log view;
    // The application whose delegate's status menu the bar shows.
    Application application;
    mutable Settings settings{*world.defaults, *world.notifications};

private:
    mutable std::unique_ptr<VpnTrayBridge> vpn_;
    mutable std::unique_ptr<TaskbarComponents> components_;
    mutable std::unique_ptr<TaskbarPanel> panel_;
};

} // namespace tovrika::test
