#pragma once
// What the tray's shortcuts and toggles do: the clipboard history, a screenshot, dictation, the
// desktop's settings, the trash, the calculator, and the four switches.
namespace tovrika {

class Settings;
class TaskbarPanel;
class TrayArea;

class TrayShortcuts {
public:
    TrayShortcuts(Settings& settings, TaskbarPanel& panel, TrayArea& tray)
        : settings_(settings), panel_(panel), tray_(tray) {}

    void clipboard(int trayIndex);
    void screenshot();
    void dictation();
    void openSystemSettings();
    void openTrashFolder();
    void openCalculatorWindow();
    void toggleIsolated();
    void toggleComposer();
    void toggleAutoSwitch();
    void toggleSleepBlocker();

private:
    Settings& settings_;
    TaskbarPanel& panel_;
    TrayArea& tray_;
};

} // namespace tovrika
