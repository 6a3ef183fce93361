#pragma once
#include "RecordingTaskbarView.h"
#include "app/Application.h"
#include "app/ApplicationDelegate.h"
#include "app/Settings.h"
#include "platform/Services.h"
#include "support/SimFixture.h"
#include "taskbar/TaskbarPanel.h"
#include "taskbar/VpnTrayBridge.h"

#include <memory>

namespace tovrika::test {

class TaskbarFixture : public SimFixture {
protected:
    // What the bar is made with at its first use; fixtures change what they record.
    virtual TaskbarParts parts() {
        TaskbarParts p;
        p.view = [this](TaskbarPanel&) { return std::make_unique<RecordingTaskbarView>(view); };
        p.statusMenu = [] {
            ApplicationDelegate* delegate = Application::shared().delegate();
            return delegate ? delegate->statusMenuObject() : nullptr;
        };
        return p;
    }
    // Made at the first use in each world: a replaced world drops it with the settings it used.
    TaskbarPanel& bar() const {
        auto& slot = platform::processWide<OwnedPanel>();
        if (!slot.panel)
            slot.panel = std::make_unique<TaskbarPanel>(Settings::shared(), VpnTrayBridge::shared(),
                                                        const_cast<TaskbarFixture*>(this)->parts());
        return *slot.panel;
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
        for (const auto& e : bar().appRow().entries())
            out << (e.separator ? QStringLiteral("|")
                                : e.button.name + (e.button.isPinnedSection && !e.button.pid ? "*" : ""));
        return out.join(' ');
    }
    RecordingTaskbarView::Log view;

private:
    struct OwnedPanel {
        std::unique_ptr<TaskbarPanel> panel;
    };
};

} // namespace tovrika::test
