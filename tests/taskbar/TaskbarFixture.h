#pragma once
#include "RecordingTaskbarView.h"
#include "support/SimFixture.h"
#include "taskbar/TaskbarPanel.h"

namespace tovrika::test {

class TaskbarFixture : public SimFixture {
protected:
    void SetUp() override {
        SimFixture::SetUp();
        TaskbarPanel::setViewFactory(
            [this](TaskbarPanel&) { return std::make_unique<RecordingTaskbarView>(view); });
    }
    void TearDown() override {
        TaskbarPanel::setViewFactory({});
        SimFixture::TearDown();
    }
    TaskbarPanel& bar() { return TaskbarPanel::shared(); }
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
        for (const auto& e : TaskbarPanel::shared().row())
            out << (e.separator ? QStringLiteral("|")
                                : e.button.name + (e.button.isPinnedSection && !e.button.pid ? "*" : ""));
        return out.join(' ');
    }
    RecordingTaskbarView::Log view;
};

} // namespace tovrika::test
