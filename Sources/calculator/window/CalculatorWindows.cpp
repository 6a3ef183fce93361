#include "calculator/window/CalculatorWindows.h"
#include "api/TaskbarControl.h"
#include "calculator/window/CalculatorWindowController.h"
#include "calculator/window/WindowPlacement.h"
#include "platform/ApplicationHost.h"
#include "platform/Screens.h"
#include "platform/Services.h"

#include <QMainWindow>
#include <algorithm>
#include <utility>

namespace tovrika {

CalculatorWindows::CalculatorWindows(Settings& settings, const ModeBuilderTable& modes)
    : settings_(settings), modes_(modes) {}

CalculatorWindows::~CalculatorWindows() {
    while (!open_.empty())
        delete open_.back(); // its destructor takes it out of the list
}

bool CalculatorWindows::forget(CalculatorWindowController* controller) {
    const auto before = open_.size();
    open_.erase(std::remove(open_.begin(), open_.end(), controller), open_.end());
    return open_.size() != before;
}

void CalculatorWindows::reskinAll() {
    const auto list = open_; // a reskin may not change the list, but a copy costs nothing
    for (CalculatorWindowController* c : list)
        c->applyCalculatorSkin(true);
}

void CalculatorWindows::openOrFocus() {
    if (!open_.empty() && open_.back()->window()) {
        platform::service<platform::ApplicationHost>().activate();
        QMainWindow* w = open_.back()->window();
        if (w->isMinimized()) w->showNormal();
        w->show();
        w->raise();
        w->activateWindow();
        return;
    }
    openNew();
}

CalculatorWindowController* CalculatorWindows::openNew() {
    auto* c = new CalculatorWindowController(*this);
    open_.push_back(c);
    QMainWindow* w = c->window();
    const auto& screens = platform::service<platform::Screens>();
    std::optional<QRectF> tray;
    if (standalone)
        tray = std::exchange(launchedFromTrayButton, std::nullopt);
    else if (TrayButtonLocator* taskbar = taskbar_)
        tray = taskbar->trayButtonScreenRect(QStringLiteral("shortcut:calculator"));
    // The screen of the button, so a bar on a second screen opens the window there.
    std::optional<platform::Screen> screen = tray ? screens.screenContaining(tray->center()) : std::nullopt;
    if (!screen) screen = screens.primary();
    if (screen) {
        const QRectF frame = WindowPlacement::newWindowFrame(screen->visibleFrame, QSizeF(w->size()),
                                                             int(open_.size()), standalone, tray);
        w->setGeometry(screens.coordinateSpace().globalToQt(frame).toRect());
    }
    platform::service<platform::ApplicationHost>().activate();
    w->show();
    w->raise();
    w->activateWindow();
    return c;
}

} // namespace tovrika
