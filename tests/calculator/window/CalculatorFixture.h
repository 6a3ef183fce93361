#pragma once
// A fresh simulated world with the calculator's own graph: settings over the world's defaults, the
// mode table with the window's own modes, a recording graph opener, and the windows, which go
// (closing what is still open) before the world does. Windows opened with openWindow() are made
// of parts the fixture keeps, so a test reaches their keypad, history and interpreter.
#include "app/Settings.h"
#include "calculator/window/CalculatorTestServices.h"
#include "calculator/window/CalculatorWindowController.h"
#include "calculator/window/CalculatorWindows.h"
#include "calculator/window/ModeBuilderTable.h"
#include "calculator/window/RecordingCalculatorServices.h"
#include "support/SimFixture.h"
#include "ui/MainMenu.h"

#include <QCoreApplication>
#include <QEvent>
#include <map>
#include <memory>
#include <optional>

namespace tovrika::test {

class CalculatorFixture : public SimFixture {
protected:
    void SetUp() override {
        SimFixture::SetUp();
        windows_.emplace(calculatorServices(mainMenu), settings, modes, graphOpener());
    }
    void TearDown() override {
        windows_.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        parts_.clear();
        SimFixture::TearDown();
    }
    // The opener the windows are given; a fixture wanting real graph windows gives its own.
    virtual GraphWindowOpener* graphOpener() { return &graphs; }

    CalculatorWindows& calculatorWindows() { return *windows_; }
    CalculatorDialogs& dialogs() { return windows_->dialogs(); }

    CalculatorWindowController* openWindow(CalculatorWindows& windows) {
        auto parts = std::make_shared<CalculatorWindowParts>(windows);
        CalculatorWindowController* c = windows.open(parts);
        parts_[c] = std::move(parts);
        return c;
    }
    CalculatorWindowController* openWindow() { return openWindow(*windows_); }
    CalculatorWindowParts& partsOf(const CalculatorWindowController* c) { return *parts_.at(c); }

    Settings settings{*world.defaults, *world.notifications};
    // The menus the windows show.
    MainMenu mainMenu;
    ModeBuilderTable modes = ModeBuilderTable::withOwnModes();
    RecordingGraphWindowOpener graphs;

private:
    std::optional<CalculatorWindows> windows_;
    std::map<const CalculatorWindowController*, std::shared_ptr<CalculatorWindowParts>> parts_;
};

} // namespace tovrika::test
