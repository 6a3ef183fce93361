// The bar's tooltips beside the popups other subsystems open from it, offscreen: the start menu,
// the clipboard history's tray panel and the window previews, each made as the program makes it.
#include "BarViewFixture.h"
#include "api/AppLauncherControl.h"
#include "api/ShellActions.h"
#include "clipboard/ClipboardHistory.h"
#include "clipboard/ClipboardPopups.h"
#include "clipboard/ClipboardProvider.h"
#include "desktop/SleepBlocker.h"
#include "platform/Accessibility.h"
#include "platform/Bundle.h"
#include "platform/Defaults.h"
#include "platform/GlobalPointer.h"
#include "platform/NotificationCenter.h"
#include "platform/Permissions.h"
#include "platform/PowerManagement.h"
#include "platform/Processes.h"
#include "platform/Scheduler.h"
#include "platform/Screens.h"
#include "platform/Services.h"
#include "platform/WindowServer.h"
#include "platform/Workspace.h"
#include "platform/sim/SimEventTaps.h"
#include "platform/sim/SimPasteboard.h"
#include "shell/StartMenuWiring.h"
#include "support/ClipboardServicesInstalled.h"
#include "support/doubles/RecordingShellActions.h"
#include "windows/WindowsProvider.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace tovrika::test {
namespace {

class BarPopupTooltipsViewTest : public BarViewFixture {
protected:
    void TearDown() override {
        BarViewFixture::TearDown();
        windows.reset();
        clipboard.reset();
        keepAwake.reset();
    }
    // The other subsystems come after the world's services and before the bar, as in the program.
    void addParts(TaskbarParts& parts) override {
        platform::services().install<platform::Pasteboard>(pasteboard);
        platform::services().install<platform::EventTaps>(taps);
        clipboard = std::make_unique<ClipboardProvider>(shell, test::installedClipboardServices());
        clipboard->history().setStoreFolder(store.path());
        clipboard->history().start();
        for (const char* text : {"first", "second", "third"}) {
            pasteboard->setString(text);
            clipboard->history().poll();
        }
        windows = std::make_unique<WindowsProvider>(
            settings,
            WindowsServices{
                platform::service<platform::Scheduler>(), platform::service<platform::Workspace>(),
                platform::service<platform::Screens>(), platform::service<platform::Processes>(),
                platform::service<platform::Permissions>(), platform::service<platform::Bundle>(),
                platform::service<platform::Defaults>(), platform::services().find<platform::Accessibility>(),
                platform::services().find<platform::WindowServer>(),
                platform::services().find<platform::GlobalPointer>(),
                platform::services().find<platform::DistributedNotifications>()});
        keepAwake =
            std::make_unique<SleepBlocker>(settings, nullptr, platform::service<platform::Scheduler>(),
                                           platform::services().find<platform::PowerManagement>(),
                                           platform::services().find<platform::NotificationCenter>());
        parts.peers.clipboard = clipboard.get();
        parts.peers.previews = windows.get();
        addStartMenu(parts, settings, *keepAwake, {launcher, webApps});
    }
    // A regular application with one painted window, for its button and its preview.
    void launchWithWindow(qint64 pid, const QString& name) {
        platform::RunningApplication a;
        a.pid = pid;
        a.name = name;
        a.bundleIdentifier = "com.example." + name.toLower();
        world.workspace->launch(a);
        const auto n =
            world.windowSystem.windows->open(pid, QString::number(pid), name, {200, 200, 600, 400});
        QImage image(600, 400, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        world.windowSystem.windows->find(n)->image = image;
    }
    std::optional<QRectF> appButton(qint64 pid) {
        for (const auto& [p, rect] : bar()->appButtonRects())
            if (p == pid) return rect;
        return std::nullopt;
    }
    void hover(const QPointF& at, double seconds) {
        world.windowSystem.pointer->move(at);
        world.scheduler->advance(seconds);
    }

    std::shared_ptr<platform::sim::SimPasteboard> pasteboard =
        std::make_shared<platform::sim::SimPasteboard>();
    std::shared_ptr<platform::sim::SimEventTaps> taps = std::make_shared<platform::sim::SimEventTaps>(world);
    QTemporaryDir store;
    RecordingShellActions shell;
    std::unique_ptr<ClipboardProvider> clipboard;
    std::unique_ptr<WindowsProvider> windows;
    std::unique_ptr<SleepBlocker> keepAwake;
    struct : AppLauncherControl {
        void openAppLauncher() override {}
    } launcher;
    struct : WebAppCreation {
        void createWebApp() override {}
    } webApps;
};

// The start button's tooltip once covered the menu's bottom row, and the clipboard button's the
// panel's last entry.
TEST_F(BarPopupTooltipsViewTest, TooltipsKeepOffTheStartMenuAndTheClipboardPanel) {
    panel().start();
    ASSERT_TRUE(bar());
    auto clickStart = [&] { bar()->startButton()->click(); };
    auto clickClipboard = [&] { components().trayArea.clicked("shortcut:clipboard"); };
    checkTooltipsKeepOff({
        {"start menu", [&] { return bar()->startButtonRect(); }, clickStart,
         [&] { return panel().startMenu() && panel().startMenu()->isVisible(); }, clickStart},
        {"clipboard", [&] { return bar()->trayButtonRect("shortcut:clipboard"); }, clickClipboard,
         [&] { return clipboard->trayPopup().panel() != nullptr; }, clickClipboard},
    });
}

// An application button's previews open before its tooltip would: the tooltip stays away while
// they show, also on the next button the open previews move to at once.
TEST_F(BarPopupTooltipsViewTest, NoTooltipOverAButtonsPreviews) {
    launchWithWindow(501, "Mail");
    launchWithWindow(502, "Notes");
    panel().start();
    ASSERT_TRUE(bar());
    const auto mail = appButton(501), notes = appButton(502);
    ASSERT_TRUE(mail && notes);
    const QPointF away(960, 500);

    // Without previews the button's tooltip shows after the wait.
    settings.set(false, Settings::Key::taskbarThumbnailsEnabled);
    hover(mail->center(), 0.5);
    ASSERT_TRUE(bar()->tooltipWindow());
    EXPECT_FALSE(windows->previewPanel().isOpen());
    hover(away, 0.5);
    ASSERT_FALSE(bar()->tooltipWindow());

    settings.set(true, Settings::Key::taskbarThumbnailsEnabled);
    hover(mail->center(), 0.5);
    ASSERT_TRUE(windows->previewPanel().isOpen());
    EXPECT_FALSE(bar()->tooltipWindow()) << "the tooltip over Mail's previews";
    hover(notes->center(), 0.5);
    ASSERT_TRUE(windows->previewPanel().isOpen());
    EXPECT_FALSE(bar()->tooltipWindow()) << "the tooltip over Notes' previews";

    // Gone with the previews, once their fade has closed them.
    QPointer<QWidget> surface = windows->previewPanel().panel();
    ASSERT_TRUE(surface);
    QSignalSpy closed(surface.data(), &QObject::destroyed);
    hover(away, 1);
    ASSERT_FALSE(windows->previewPanel().isOpen());
    ASSERT_TRUE(surface.isNull() || closed.wait(5000));
    settings.set(false, Settings::Key::taskbarThumbnailsEnabled);
    hover(notes->center(), 0.5);
    EXPECT_TRUE(bar()->tooltipWindow());
}

} // namespace
} // namespace tovrika::test
