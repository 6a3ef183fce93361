// Every process-wide instance of the suite starts afresh when a test installs a new world, so no
// test sees another's state.
#include "app/Application.h"
#include "app/Settings.h"
#include "capture/AudioRecorder.h"
#include "capture/CaptureSetup.h"
#include "capture/ScreenVideoCapture.h"
#include "clipboard/ClipboardHistory.h"
#include "desktop/DesktopFolderIcons.h"
#include "desktop/FinderWindowWatcher.h"
#include "desktop/FolderPeek.h"
#include "desktop/LidStateMonitor.h"
#include "dictation/Dictation.h"
#include "dictation/TranscriptionServer.h"
#include "keyboard/EventSynthesizer.h"
#include "keyboard/KeyboardFixture.h"
#include "keyboard/TovrikaPresence.h"
#include "platform/Log.h"
#include "platform/sim/SimServices.h"
#include "support/RunningApp.h"
#include "taskbar/TaskbarPanel.h"
#include "ui/MainMenu.h"
#include "windows/ComposerPanel.h"
#include "windows/IsolatedAppsMode.h"
#include "windows/TaskbarThumbnails.h"
#include "windows/WindowPositionManager.h"

#include <functional>

namespace tovrika::test {
namespace {

struct Singleton {
    const char* name;
    std::function<void()> use;     // leaves state behind
    std::function<bool()> isFresh; // true for a new instance
};

class SingletonResetTest : public KeyboardFixture {};

TEST_F(SingletonResetTest, EachIsFreshAfterTheWorldIsReplaced) {
    ApplicationDelegate* someDelegate = reinterpret_cast<ApplicationDelegate*>(0x1000);
    const Singleton all[] = {
        {"Settings", [] { Settings::shared().set(true, Settings::Key::taskbarEnabled); },
         [] { return !Settings::shared().flag(Settings::Key::taskbarEnabled, false); }},
        {"Application", [&] { Application::shared().setDelegate(someDelegate); },
         [] { return Application::shared().delegate() == nullptr; }},
        {"MainMenu",
         [] {
             MainMenu::install({{QString("Edit"), "editMenu", {}}});
         },
         [] { return MainMenu::installed().isEmpty(); }},
        {"TaskbarPanel", [] { TaskbarPanel::shared().start(); },
         [] { return !TaskbarPanel::shared().isRunning(); }},
        {"ComposerPanel", [] { ComposerPanel::shared().start(); },
         [] { return !ComposerPanel::shared().isRunning(); }},
        {"IsolatedAppsMode", [] { IsolatedAppsMode::shared().setEnabled(true); },
         [] { return !IsolatedAppsMode::shared().isEnabled(); }},
        {"WindowPositionManager", [] { WindowPositionManager::shared().start(); },
         [] { return !WindowPositionManager::shared().isRunning(); }},
        {"TaskbarThumbnails", [] { TaskbarThumbnails::shared().startCacheWarmer(); },
         [] { return !TaskbarThumbnails::shared().warmerRunning(); }},
        {"ClipboardHistory", [] { ClipboardHistory::shared().start(); },
         [] { return !ClipboardHistory::shared().isRunning(); }},
        {"DesktopFolderIcons", [] { DesktopFolderIcons::shared().start(); },
         [] { return !DesktopFolderIcons::shared().isRunning(); }},
        {"FinderWindowWatcher", [] { FinderWindowWatcher::shared().start(); },
         [] { return !FinderWindowWatcher::shared().isRunning(); }},
        {"FolderPeek", [] { FolderPeek::shared().start(); },
         [] { return !FolderPeek::shared().isRunning(); }},
        {"LidStateMonitor", [] { LidStateMonitor::shared().onLidClose = [] {}; },
         [] { return !LidStateMonitor::shared().onLidClose; }},
        {"AudioRecorder",
         [] {
             AudioRecorder::shared().setSourceFactory([] { return std::make_unique<BufferSoundSource>(); });
             AudioRecorder::shared().toggle();
         },
         [] { return !AudioRecorder::shared().isRecording(); }},
        {"ScreenVideoCapture",
         [] {
             ScreenVideoCapture::shared().setTool("sh", {"-c", "cat >/dev/null"});
             ScreenVideoCapture::shared().start();
         },
         [] { return !ScreenVideoCapture::shared().isRunning(); }},
        {"Dictation",
         [] {
             Dictation::shared().setRecorderFactory(
                 [] { return std::make_unique<SoundRecorder>(std::make_unique<BufferSoundSource>()); });
             Dictation::shared().toggle();
         },
         [] { return !Dictation::shared().isRecording(); }},
        {"TranscriptionServer", [] { TranscriptionServer::shared().scheduleIdleShutdown(); },
         [] { return !TranscriptionServer::shared().idleTimerArmed(); }},
        {"ScreenshotCapture", [] { ScreenshotCapture::captureSelectionToClipboard(); },
         [] { return ScreenshotCapture::captures() == 0; }},
        {"ScreenRecordingMonitor", [] { ScreenRecordingMonitor::start(); },
         [] { return !ScreenRecordingMonitor::started(); }},
        // A pause that has not run keeps the queue busy; a new world drops the queue.
        {"EventSynthesizer", [] { EventSynthesizer::pause(5); }, [] { return !EventSynthesizer::isBusy(); }},
        // Telling is the only way to ask, so the check itself logs the fact.
        {"logOnce", [] { platform::logOnce("singleton-reset", "singleton-reset"); },
         [] {
             auto* log = dynamic_cast<platform::sim::SimLog*>(platform::services().find<platform::Log>());
             const qsizetype before = log ? log->lines().size() : 0;
             platform::logOnce("singleton-reset", "singleton-reset");
             return log && log->lines().size() > before;
         }},
        {"TovrikaPresence",
         [this] {
             world.instances->owners.insert(TovrikaPresence::suiteIdentifier, 700);
             TovrikaPresence::refreshIfNeeded();
         },
         [] { return !TovrikaPresence::running(); }},
    };
    for (const Singleton& s : all) {
        ASSERT_TRUE(s.isFresh()) << s.name << " was not fresh to begin with";
        s.use();
        EXPECT_FALSE(s.isFresh()) << s.name << ": the check cannot see its state";
    }
    platform::sim::SimWorld next;
    next.install();
    for (const Singleton& s : all)
        EXPECT_TRUE(s.isFresh()) << s.name << " kept its state into the new world";
    Application::shared().setDelegate(nullptr);
}

} // namespace
} // namespace tovrika::test
