#pragma once
// The calculator windows of this process: opens and fronts them, and hands each the settings, the
// mode table it builds its body from, the modal panels and the graph windows. Made once by the
// program (tests: one per simulated world).
#include "calculator/window/CalculatorWindowServices.h"

#include <QRectF>
#include <memory>
#include <optional>
#include <vector>

namespace tovrika {

class CalculatorWindowController;
class CalculatorWindowParts;
class ModeBuilderTable;
class Settings;
class TrayButtonLocator;

class CalculatorWindows : public CalculatorWindowHost {
public:
    // `graphs` opens function graph windows; none leaves the graph key and plot links inert.
    CalculatorWindows(const CalculatorServices& services, Settings& settings, const ModeBuilderTable& modes,
                      GraphWindowOpener* graphs = nullptr);
    // Closes the windows still open: they refer to this object.
    ~CalculatorWindows() override;
    CalculatorWindows(const CalculatorWindows&) = delete;
    CalculatorWindows& operator=(const CalculatorWindows&) = delete;

    // Fronts the newest window or opens one (launching the stand-alone application instead is
    // CalculatorWindowLauncher's part).
    void openOrFocus();
    // A new window with parts of its own.
    CalculatorWindowController* openNew() override;
    // A new window made of `parts` (tests keep them to reach its keypad, history and interpreter).
    CalculatorWindowController* open(std::shared_ptr<CalculatorWindowParts> parts);
    // Oldest first; File > New Window and reopening find them here.
    const std::vector<CalculatorWindowController*>& controllers() const { return open_; }
    // Choosing a theme in one window reskins them all.
    void reskinAll() override;

    Settings& settings() const override { return settings_; }
    const CalculatorServices& platformServices() const override { return services_; }
    // The bar whose calculator tray item a new window stands above; the taskbar is made after
    // the calculator, so it comes through this one setter. None: windows open centred.
    void setTaskbar(TrayButtonLocator& taskbar) { taskbar_ = &taskbar; }
    TrayButtonLocator* taskbar() const { return taskbar_; }
    const ModeBuilderTable& modes() const override { return modes_; }
    GraphWindowOpener* graphs() const override { return graphs_; }
    // The system's panels unless replaced (tests answer them here).
    CalculatorDialogs& dialogs() override { return dialogs_; }

    // Whether this process is the stand-alone calculator rather than the suite.
    bool standalone = false;
    // In the stand-alone role: the tray button (Qt global coordinates) the suite launched it from;
    // the next new window stands above it instead of centred.
    std::optional<QRectF> launchedFromTrayButton;

private:
    // Reached through CalculatorWindowHost only: a window leaves the list when it closes.
    bool forget(CalculatorWindowController* controller) override;

    CalculatorServices services_;
    Settings& settings_;
    const ModeBuilderTable& modes_;
    GraphWindowOpener* graphs_;
    CalculatorDialogs dialogs_ = CalculatorDialogs::system();
    std::vector<CalculatorWindowController*> open_;
    TrayButtonLocator* taskbar_ = nullptr;
};

} // namespace tovrika
