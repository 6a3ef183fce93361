// The file-manager watcher on the simulated window system: attaching to a running or later
// launched file manager, reporting the folder each new window shows.
#include "desktop/FinderWindowWatcher.h"
#include "platform/Paths.h"
#include "support/ForeignTerms.h"
#include "support/SimFixture.h"

#include <QDir>

namespace tovrika::test {
namespace {

platform::RunningApplication app(qint64 pid, const QString& name, const QString& executable) {
    platform::RunningApplication a;
    a.pid = pid;
    a.name = name;
    a.executablePath = executable;
    return a;
}

class FinderWindowWatcherTest : public SimFixture {
protected:
    void SetUp() override {
        SimFixture::SetUp();
        root = platform::Paths::home() + "/fm";
        QDir(root).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(root + "/Desktop/Photos"));
        ASSERT_TRUE(QDir().mkpath(root + "/Other"));
        watcher().onFolderOpened = [this](const QString& folder) { reported << folder; };
    }
    FinderWindowWatcher& watcher() { return finderWatcher; }
    platform::sim::SimWindows& windows() { return *world.windowSystem.windows; }
    QString root;
    QStringList reported;
    FinderWindowWatcher finderWatcher{{world.workspace.get(), world.windowSystem.windows.get(),
                                       world.scheduler.get(), world.windowSystem.windows.get(), nullptr}};
};

TEST(FinderWindowTitles, FolderFromTitle) {
    const QString home = platform::Paths::home();
    QDir().mkpath(home + "/t/My - Folder");
    struct Case {
        QString title;
        std::optional<QString> folder;
    };
    const Case cases[] = {
        {home + "/t", home + "/t"},
        {"file://" + home + "/t", home + "/t"},
        {"~/t", home + "/t"},
        {home + "/t - File Manager", home + "/t"},
        {home + "/t — Files", home + "/t"},
        {home + "/t/My - Folder", home + "/t/My - Folder"},
        {home + "/t/My - Folder - File Manager", home + "/t/My - Folder"},
        {"t", std::nullopt},               // a bare name says not where
        {home + "/missing", std::nullopt}, // not an existing folder
        {"http://example.invalid/t", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FinderWindowWatcher::folderFromTitle(c.title), c.folder) << c.title.toStdString();
}

TEST_F(FinderWindowWatcherTest, NotRunningYetThenAttachesOnLaunchAndReportsNewWindows) {
    watcher().start();
    EXPECT_TRUE(log().contains("Tovrika file manager watcher: no file manager running yet"));
    EXPECT_EQ(watcher().attachedPid(), 0);

    // Other programs' launches and windows are not looked at.
    world.workspace->launch(app(40, "Text Editor", "/usr/bin/gedit"));
    windows().open(40, "Text Editor", root + "/Other", {0, 0, 300, 200});
    scheduler().advance(2);
    EXPECT_EQ(watcher().attachedPid(), 0);

    world.workspace->launch(app(41, "Files", "/usr/bin/nautilus"));
    EXPECT_EQ(watcher().attachedPid(), 41);
    // The log names the file manager it found.
    EXPECT_TRUE(log().contains("Tovrika file manager watcher: attached to Files pid=41"));

    windows().open(41, "Files", root + "/Desktop/Photos", {0, 0, 600, 400});
    windows().open(41, "Files", "Recent", {0, 0, 600, 400}); // no folder in the title
    // The window list tells of new windows at once.
    scheduler().advance(0.14);
    EXPECT_TRUE(reported.isEmpty()) << "the title is read 0.15 s after the window was seen";
    scheduler().advance(0.01);
    EXPECT_EQ(reported, QStringList({root + "/Desktop/Photos"}));
    EXPECT_TRUE(
        log().contains("Tovrika file manager watcher: window opened for " + root + "/Desktop/Photos"));

    // A window is reported once.
    scheduler().advance(5);
    EXPECT_EQ(reported.size(), 1);
    const auto open = watcher().openWindows();
    ASSERT_EQ(open.size(), 2);
    EXPECT_EQ(open[1].folder, root + "/Desktop/Photos");
    EXPECT_EQ(open[0].folder, std::nullopt);
    for (const QString& line : log().lines())
        EXPECT_EQ(foreignTerms(line), QStringList()) << line.toStdString();
}

TEST_F(FinderWindowWatcherTest, WindowsOpenBeforeAttachingAreNotNewAndARelaunchReattaches) {
    world.workspace->launch(app(50, "Thunar", "/usr/bin/thunar"));
    windows().open(50, "Thunar", root + "/Other", {0, 0, 600, 400});
    watcher().start();
    EXPECT_EQ(watcher().attachedPid(), 50);
    scheduler().advance(3);
    EXPECT_TRUE(reported.isEmpty());

    world.workspace->terminate(50);
    world.workspace->launch(app(51, "Thunar", "/usr/bin/thunar"));
    EXPECT_EQ(watcher().attachedPid(), 51);
    windows().open(51, "Thunar", root + "/Desktop/Photos - File Manager", {0, 0, 600, 400});
    scheduler().advance(1.2);
    EXPECT_EQ(reported, QStringList({root + "/Desktop/Photos"}));
}

} // namespace
} // namespace tovrika::test
