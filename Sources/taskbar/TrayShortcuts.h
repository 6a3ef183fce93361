#pragma once
// What the tray's shortcuts and toggles do: the clipboard history, a screenshot, dictation, the
// desktop's settings, the trash, the calculator, and the four switches.
namespace tovrika {

class Settings;
class TaskbarStage;
class TrayContents;
namespace platform {
class Workspace;
}

class TrayShortcuts {
public:
    TrayShortcuts(Settings& settings, TaskbarStage& bar, TrayContents& tray, platform::Workspace& workspace)
        : settings_(settings), bar_(bar), tray_(tray), workspace_(workspace) {}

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
    TrayContents& tray_;
    platform::Workspace& workspace_;
};

} // namespace tovrika
