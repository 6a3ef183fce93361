#pragma once
// The rows that hand over to another program or window: "Search apps…", "Search files…",
// "Create web app from URL…" and "Run…". Each closes the menu first.
namespace tovrika::startmenu {

class StartMenuStage;

class StartMenuCommands {
public:
    explicit StartMenuCommands(StartMenuStage& stage) : stage_(stage) {}

    void openAppLauncher();
    // Shows the home folder in the file manager and, when one runs, asks it for its search.
    void startMenuSearch();
    void startMenuCreateWebApp();
    void startMenuRun();

private:
    // Control-F to the file manager `pid`, once it is in front; nothing when another program is.
    void sendFindTo(long long pid);

    StartMenuStage& stage_;
    int searchGeneration_ = 0;
};

} // namespace tovrika::startmenu
