#pragma once
// The widget bar offscreen: its view installed before each test, the bar torn down after it.
#include "support/SimFixture.h"
#include "taskbar/TaskbarPanel.h"
#include "taskbar/view/TaskbarBar.h"

#include <QApplication>

namespace tovrika::test {

class BarViewFixture : public SimFixture {
protected:
    void SetUp() override {
        SimFixture::SetUp();
        installTaskbarBar();
    }
    void TearDown() override {
        TaskbarPanel::shared().teardown(false);
        TaskbarPanel::setViewFactory({});
        TaskbarPanel::setPopupFactory({});
        SimFixture::TearDown();
    }
    // The bar's window while it is shown.
    TaskbarBar* bar() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* b = qobject_cast<TaskbarBar*>(w); b && b->isVisible()) return b;
        return nullptr;
    }
};

} // namespace tovrika::test
