#pragma once
// What the tray's shortcuts and toggles do: the clipboard history, a screenshot, dictation, the
// desktop's settings, the trash, the calculator, and the four switches.
namespace tovrika {

class Settings;
class TaskbarStage;
class TrayArea;

class TrayShortcuts {
public:
    TrayShortcuts(Settings& settings, TaskbarStage& bar, TrayArea& tray)
        : settings_(settings), bar_(bar), tray_(tray) {}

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
    TaskbarStage& bar_;
    TrayArea& tray_;
};

} // namespace tovrika
