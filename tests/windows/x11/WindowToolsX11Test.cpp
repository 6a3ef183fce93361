// The window tools on real windows: an Xvfb with openbox, frames read back with xwininfo and xprop.
#include "../InstalledWindowsServices.h"
#include "X11Session.h"
#include "app/Settings.h"
#include "platform/x11/X11WindowSystem.h"
#include "support/SimFixture.h"
#include "windows/IsolatedAppsMode.h"
#include "windows/TaskbarThumbnails.h"
#include "windows/TaskbarThumbnailsPanel.h"
#include "windows/ThumbnailCard.h"
#include "windows/WindowPositionManager.h"
#include "windows/WindowSnapper.h"

using namespace tovrika;
using namespace tovrika::platform;
using namespace tovrika::platform::x11;
using tovrika::test::X11Session;

namespace {

class WindowToolsX11 : public tovrika::test::SimFixture {
protected:
    void SetUp() override {
        SimFixture::SetUp();
        session = std::make_unique<X11Session>(true, "1280x800");
        if (!session->started()) GTEST_SKIP() << "no Xvfb with openbox: " << session->error().toStdString();
        x = X11Connection::open(session->display());
        ASSERT_TRUE(x);
        screens = std::make_shared<X11Screens>(x);
        windows = std::make_shared<X11Windows>(x, screens,
                                               tovrika::platform::service<tovrika::platform::Scheduler>());
        services().install<Screens>(screens);
        services().install<Accessibility>(std::static_pointer_cast<Accessibility>(windows));
        services().install<WindowServer>(std::static_pointer_cast<WindowServer>(windows));
        makeTools();
    }
    // The window tools over the services installed now.
    void makeTools() {
        positions.reset();
        isolated.reset();
        previewPanel.reset();
        thumbnails.reset();
        const WindowsServices s = test::installedWindowsServices();
        thumbnails.emplace(settings, s.windowServer, s.accessibility, s.workspace, s.scheduler, s.processes,
                           s.permissions);
        previewPanel.emplace(settings, *thumbnails, s.workspace, s.scheduler, s.screens, s.permissions,
                             s.defaults, s.accessibility, s.windowServer, s.pointer);
        isolated.emplace(settings, *thumbnails, s.workspace, s.processes, s.scheduler, s.accessibility,
                         s.windowServer);
        positions.emplace(settings, s.scheduler, s.workspace, s.screens, s.bundle, s.accessibility);
    }
    void TearDown() override {
        if (isolated) isolated->setEnabled(false);
        SimFixture::TearDown();
    }
    // A client window, listed as a running application of the sim workspace.
    quint32 client(const QString& title, const QString& bundleID, const QString& rgb = "3366cc") {
        QProcess* p = session->startClient(title, 400, 300, rgb);
        if (!p) return 0;
        const quint32 id = QString::fromLatin1(p->readLine()).trimmed().toUInt(nullptr, 16);
        X11Session::waitFor(
            [&] { return windows->window(id).has_value() && session->frameGeometry(id).isValid(); });
        RunningApplication app;
        app.pid = windows->window(id) ? windows->window(id)->pid : p->processId();
        app.bundleIdentifier = bundleID;
        app.name = title;
        world.workspace->launch(app);
        return id;
    }
    qint64 pidOf(quint32 id) { return windows->window(id)->pid; }
    // Moves the frame and waits until the window manager shows it there.
    bool settlesAt(quint32 id, const QRect& frame) {
        return X11Session::waitFor([&] { return session->frameGeometry(id) == frame; }, 60);
    }

    std::unique_ptr<X11Session> session;
    std::shared_ptr<X11Connection> x;
    std::shared_ptr<X11Screens> screens;
    std::shared_ptr<X11Windows> windows;
    Settings settings{*world.defaults, *world.notifications};
    std::optional<TaskbarThumbnails> thumbnails;
    std::optional<TaskbarThumbnailsPanel> previewPanel;
    std::optional<IsolatedAppsMode> isolated;
    std::optional<WindowPositionManager> positions;
};

TEST_F(WindowToolsX11, SnapsARealWindowToEveryHalfAndQuarter) {
    const quint32 id = client("Snap me", "com.example.snap");
    ASSERT_NE(id, 0u);
    windows->raise(id);
    X11Session::waitFor([&] { return windows->focusedWindow() && windows->focusedWindow()->number == id; });
    world.workspace->activate(pidOf(id));
    const QRectF usable = screens->screens().first().visibleFrame;
    ASSERT_EQ(usable.size(), QSizeF(1280, 800)) << "openbox reserves no strip here";
    struct Case {
        SnapPosition position;
        QRect frame; // Qt coordinates, decorations included
    };
    const Case cases[] = {
        {SnapPosition::left, {0, 0, 640, 800}},         {SnapPosition::right, {640, 0, 640, 800}},
        {SnapPosition::topLeft, {0, 0, 640, 400}},      {SnapPosition::topRight, {640, 0, 640, 400}},
        {SnapPosition::bottomLeft, {0, 400, 640, 400}}, {SnapPosition::bottomRight, {640, 400, 640, 400}},
        {SnapPosition::maximize, {0, 0, 1280, 800}},
    };
    WindowSnapper snapper{services().find<Accessibility>(), service<Workspace>(), service<Screens>()};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.position));
        snapper.snapFocusedWindow(c.position, nullptr);
        EXPECT_TRUE(settlesAt(id, c.frame))
            << "frame " << session->frameGeometry(id).x() << "," << session->frameGeometry(id).y() << " "
            << session->frameGeometry(id).width() << "x" << session->frameGeometry(id).height();
    }
}

TEST_F(WindowToolsX11, RemembersAndRestoresAPositionWhenTheApplicationReturns) {
    settings.set(true, Settings::Key::restoreWindowPositionsEnabled);
    settings.set(false, Settings::Key::autoSnapMouseDragEnabled);
    // Remembered from an earlier run, stored as always: bottom-up on this 800-high screen.
    settings.defaults().setValue(settings.defaults().applicationDomain(),
                                 WindowPositionManager::positionsDefaultsKey,
                                 QVariantMap{{"com.example.back", QVariantList{200, 350, 500, 350}}});
    positions->start();
    const quint32 id = client("Back again", "com.example.back");
    ASSERT_NE(id, 0u);
    // Launch notice in the sim workspace; the restore runs 0.6 s later on the virtual clock.
    scheduler().advance(0.7);
    EXPECT_TRUE(settlesAt(id, QRect(200, 100, 500, 350)));
    positions->stop();
}

TEST_F(WindowToolsX11, PreviewCardsShowTheWindowsRealImage) {
    const quint32 id = client("Painted", "com.example.painted", "cc3333");
    ASSERT_NE(id, 0u);
    windows->raise(id);
    QImage captured;
    thumbnails->warmWindows(pidOf(id), [&] { captured = thumbnails->thumbnailCache().value(id); });
    X11Session::waitFor([&] {
        scheduler().runPending();
        return !captured.isNull();
    });
    ASSERT_FALSE(captured.isNull());
    // The client fills itself with its colour: the middle of the image is that red.
    const QColor middle = captured.pixelColor(captured.width() / 2, captured.height() / 2);
    EXPECT_EQ(middle, QColor(0xcc, 0x33, 0x33));
    auto& panel = *previewPanel;
    // A button at the bottom left of this 800-high screen.
    panel.mouseMoved({20, 780}, TaskbarThumbnailsPanel::IconHover{pidOf(id), QRectF(0, 760, 44, 40)}, true);
    scheduler().advance(0.3);
    ASSERT_EQ(panel.cards().size(), 1);
    EXPECT_FALSE(panel.cards().first()->placeholder());
    EXPECT_EQ(panel.cards().first()->image().pixelColor(40, 40), QColor(0xcc, 0x33, 0x33));
    panel.dismiss(false, false);
}

TEST_F(WindowToolsX11, IsolatedModeMinimisesTheOtherApplicationsWindow) {
    const quint32 a = client("Kept", "com.example.kept");
    const quint32 b = client("Hidden away", "com.example.away", "33aa33");
    ASSERT_TRUE(a && b);
    // The real workspace: activation notices come from the window manager, hiding minimises.
    auto workspace = std::make_shared<X11Workspace>(
        x, windows, tovrika::platform::service<tovrika::platform::Processes>(),
        tovrika::platform::services().find<tovrika::platform::Bundle>(),
        tovrika::platform::services().find<tovrika::platform::ApplicationHost>());
    services().install<Workspace>(workspace);
    makeTools();
    world.permissions->screenCapture = false; // hide at once, without waiting for captures
    isolated->setEnabled(true);
    workspace->activate(pidOf(a));
    EXPECT_TRUE(X11Session::waitFor([&] {
        return session->run("xprop", {"-id", QString::number(b), "_NET_WM_STATE"}).contains("HIDDEN");
    }));
    EXPECT_FALSE(session->run("xprop", {"-id", QString::number(a), "_NET_WM_STATE"}).contains("HIDDEN"));
}

} // namespace
