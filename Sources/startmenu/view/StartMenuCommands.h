#pragma once
// The rows that hand over to another program or window: "Search apps…", "Search files…",
// "Create web app from URL…" and "Run…". Each closes the menu first.
namespace tovrika::platform {
class EventTaps;
class FileManager;
class Processes;
class Scheduler;
class Workspace;
} // namespace tovrika::platform

namespace tovrika::startmenu {

class StartMenuStage;

// What the rows hand over through; the file manager and the key events may be absent (null).
struct StartMenuCommandServices {
    platform::Workspace& workspace;
    platform::Scheduler& scheduler;
    platform::Processes& processes;
    platform::FileManager* fileManager = nullptr;
    platform::EventTaps* eventTaps = nullptr;
};

class StartMenuCommands {
public:
    StartMenuCommands(StartMenuStage& stage, StartMenuCommandServices services)
        : stage_(stage), services_(services) {}

    void openAppLauncher();
    // Shows the home folder in the file manager and, when one runs, asks it for its search.
    void startMenuSearch();
    void startMenuCreateWebApp();
    void startMenuRun();

private:
    // Control-F to the file manager `pid`, once it is in front; nothing when another program is.
    void sendFindTo(long long pid);

    StartMenuStage& stage_;
    StartMenuCommandServices services_;
    int searchGeneration_ = 0;
};

} // namespace tovrika::startmenu
