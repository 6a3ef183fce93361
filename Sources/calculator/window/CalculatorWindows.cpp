#include "calculator/window/CalculatorWindows.h"
#include "api/TaskbarControl.h"
#include "calculator/window/CalculatorWindowController.h"
#include "calculator/window/WindowPlacement.h"
#include "platform/ApplicationHost.h"
#include "platform/Paths.h"
#include "platform/Screens.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFontDialog>
#include <QMainWindow>
#include <QMessageBox>
#include <algorithm>
#include <utility>

namespace tovrika {

CalculatorWindows::CalculatorWindows(const CalculatorServices& services, Settings& settings,
                                     const ModeBuilderTable& modes, GraphWindowOpener* graphs)
    : services_(services), settings_(settings), modes_(modes), graphs_(graphs) {}

CalculatorDialogs CalculatorDialogs::system() {
    // The panels' texts were the window's, and are translated as such.
    auto tr = [](const char* text) {
        return QCoreApplication::translate("tovrika::CalculatorWindowController", text);
    };
    return CalculatorDialogs{
        [](QWidget* parent, const QString& proposed, const QString& message) {
            QFileDialog dialog(parent, message);
            dialog.setAcceptMode(QFileDialog::AcceptSave);
            dialog.selectFile(QDir(platform::Paths::home()).filePath(proposed));
            return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()
                       ? dialog.selectedFiles().first()
                       : QString();
        },
        [tr](QWidget* parent) { return QFileDialog::getOpenFileName(parent, tr("Load history…")); },
        [tr](QWidget* parent) {
            QMessageBox box(parent);
            box.setText(tr("Load history"));
            box.setInformativeText(
                tr("The current history is not empty. Replace it or add the loaded entries?"));
            auto* replace = box.addButton(tr("Replace"), QMessageBox::AcceptRole);
            auto* add = box.addButton(tr("Add"), QMessageBox::ActionRole);
            box.addButton(tr("Cancel"), QMessageBox::RejectRole);
            box.exec();
            return box.clickedButton() == replace ? 0 : box.clickedButton() == add ? 1 : 2;
        },
        [](QWidget* parent, const QString& message) { QMessageBox::warning(parent, QString(), message); },
        [] { QApplication::beep(); },
        [](QWidget* parent, const QFont& current) -> std::optional<QFont> {
            bool ok = false;
            const QFont font = QFontDialog::getFont(&ok, current, parent,
                                                    QCoreApplication::translate("ConsoleModules", "Fonts"));
            return ok ? std::optional<QFont>(font) : std::nullopt;
        },
    };
}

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
        services_.app.activate();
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
    return open(std::make_shared<CalculatorWindowParts>(*this));
}

CalculatorWindowController* CalculatorWindows::open(std::shared_ptr<CalculatorWindowParts> parts) {
    auto* c = new CalculatorWindowController(*this, std::move(parts));
    open_.push_back(c);
    QMainWindow* w = c->window();
    const platform::Screens& screens = services_.screens;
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
        w->setGeometry(frame.toRect());
    }
    services_.app.activate();
    w->show();
    w->raise();
    w->activateWindow();
    return c;
}

} // namespace tovrika
