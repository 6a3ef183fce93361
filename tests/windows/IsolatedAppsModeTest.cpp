// Isolated-applications mode's hide decisions on the simulated desktop.
#include "windows/IsolatedAppsMode.h"
#include "windows/ComposerGroups.h"
#include "windows/TaskbarThumbnails.h"
#include "windows/WindowsFixture.h"

namespace tovrika::test {
namespace {

class IsolatedAppsModeTest : public WindowsFixture {
protected:
    void SetUp() override {
        WindowsFixture::SetUp();
        for (auto [pid, id] : {std::pair{501, "com.example.mail"},
                               {502, "com.example.notes"},
                               {503, "com.example.browser"},
                               {504, "com.example.chat"}}) {
            launch(pid, id);
            open(pid, id, {100, 100, 400, 300});
        }
        launch(505, "com.example.agent", platform::ActivationPolicy::Accessory);
    }
    void TearDown() override {
        isolated.setEnabled(false);
        WindowsFixture::TearDown();
    }
    QList<qint64> hidden() {
        QList<qint64> out;
        for (const auto& app : workspace().runningApplications())
            if (app.hidden) out.append(app.pid);
        return out;
    }

    TaskbarThumbnails thumbnails{settings,      sim.windowServer, sim.accessibility, sim.workspace,
                                 sim.scheduler, sim.processes,    sim.permissions};
    IsolatedAppsMode isolated{settings,      thumbnails,        sim.workspace,   sim.processes,
                              sim.scheduler, sim.accessibility, sim.windowServer};
};

TEST_F(IsolatedAppsModeTest, ActivationHidesEveryoneOutsideTheGroup) {
    setComposerGroups(settings, {{"com.example.mail", "com.example.notes", "com.example.browser"}});
    isolated.setEnabled(true);
    workspace().activate(501);
    scheduler().advance(0.2);
    EXPECT_EQ(hidden(), QList<qint64>{504});

    // An application in no group: all others go; hidden ones are not touched again.
    workspace().activate(504);
    scheduler().advance(0.2);
    EXPECT_EQ(hidden(), (QList<qint64>{501, 502, 503}));

    // An accessory application changes nothing.
    workspace().activate(505);
    scheduler().advance(0.2);
    EXPECT_EQ(hidden(), (QList<qint64>{501, 502, 503}));
}

TEST_F(IsolatedAppsModeTest, WrongShapeOfGroupsMeansNoGroups) {
    settings.write("composerGroups", QVariantList{QString("com.example.mail"), 3});
    isolated.setEnabled(true);
    workspace().activate(501);
    scheduler().advance(0.2);
    EXPECT_EQ(hidden(), (QList<qint64>{502, 503, 504}));
}

TEST_F(IsolatedAppsModeTest, TurningOnActsOnTheFrontmostAndOffRestoresNothing) {
    workspace().activate(502);
    isolated.setEnabled(true);
    scheduler().advance(0.2);
    EXPECT_EQ(hidden(), (QList<qint64>{501, 503, 504}));
    isolated.setEnabled(false);
    EXPECT_FALSE(isolated.isEnabled());
    for (qint64 pid : {501, 503, 504})
        workspace().unhide(pid);
    workspace().activate(501);
    scheduler().advance(0.2);
    EXPECT_TRUE(hidden().isEmpty());
    // Off and on again while another application is in front hides again at once.
    isolated.setEnabled(true);
    scheduler().advance(0.2);
    EXPECT_EQ(hidden(), (QList<qint64>{502, 503, 504}));
}

TEST_F(IsolatedAppsModeTest, HidesAtOnceWhenCachedElseAfterRefreshOrFallbackNeverTwice) {
    auto& thumbnails = this->thumbnails;
    // Cached previews of 502: hidden without waiting.
    for (const auto& e : thumbnails.windowEntries(502))
        thumbnails.remember(QImage(4, 4, QImage::Format_RGB32), e.windowID, "", "");
    workspace().activate(501);
    isolated.appActivated(*workspace().frontmostApplication());
    EXPECT_TRUE(workspace().find(502)->hidden);
    EXPECT_FALSE(workspace().find(503)->hidden);
    scheduler().advance(0.2); // 503 and 504 go through the refresh
    EXPECT_TRUE(workspace().find(503)->hidden);
    // Without permission to capture, the refresh completes at once.
    world.permissions->screenCapture = false;
    for (qint64 pid : {503, 504})
        workspace().unhide(pid);
    int hides = 0;
    auto token =
        workspace().addObserver([&](platform::Workspace::Event e, const platform::RunningApplication&) {
            hides += e == platform::Workspace::Event::hidden;
        });
    isolated.hideWithSnapshot(*workspace().find(503));
    EXPECT_TRUE(workspace().find(503)->hidden);
    scheduler().advance(1);
    EXPECT_EQ(hides, 1); // the 0.12 s fallback does not hide a second time
    workspace().removeObserver(token);
}

TEST_F(IsolatedAppsModeTest, FloatingWindowsAreMinimizedInsteadAndMinimizedOnesComeBack) {
    const auto floating = open(503, "Inspector", {0, 0, 200, 200});
    windows().find(floating)->layer = 3;
    windows().find(floating)->element.standard = false;
    isolated.setEnabled(true);
    workspace().activate(501);
    scheduler().advance(0.2);
    EXPECT_FALSE(workspace().find(503)->hidden);
    for (const auto& w : windows().windows(503))
        EXPECT_EQ(w.minimized, w.standard) << w.title.toStdString();

    // Activating it brings every minimised window back.
    workspace().activate(503);
    scheduler().advance(0.2);
    for (const auto& w : windows().windows(503))
        EXPECT_FALSE(w.minimized);

    // A floating window and nothing to minimise: hidden after all.
    windows().table.erase(std::remove_if(windows().table.begin(), windows().table.end(),
                                         [](const auto& w) { return w.element.pid == 502; }),
                          windows().table.end());
    const auto panel = open(502, "Float", {0, 0, 100, 100});
    windows().find(panel)->layer = 3;
    windows().find(panel)->element.standard = false;
    workspace().activate(501);
    scheduler().advance(0.2);
    EXPECT_TRUE(workspace().find(502)->hidden);
}

} // namespace
} // namespace tovrika::test
