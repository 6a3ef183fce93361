// The file-manager watcher on a real X server (Xvfb with openbox), reading real windows and
// applications through the X11 backends.
#include "../DesktopServicesOf.h"
#include "X11Session.h"
#include "desktop/FinderWindowWatcher.h"
#include "platform/x11/X11WindowSystem.h"
#include "support/SimFixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace tovrika;
using namespace tovrika::platform;
using namespace tovrika::platform::x11;
using tovrika::test::X11Session;

namespace {

class DesktopX11 : public tovrika::test::SimFixture {
protected:
    void SetUp() override {
        SimFixture::SetUp();
        session = std::make_unique<X11Session>(true, "1280x800");
        if (!session->started()) GTEST_SKIP() << "no Xvfb with openbox: " << session->error().toStdString();
        x = X11Connection::open(session->display());
        ASSERT_TRUE(x);
        auto screens = std::make_shared<X11Screens>(x);
        windows = std::make_shared<X11Windows>(x, screens,
                                               tovrika::platform::service<tovrika::platform::Scheduler>());
        services().install<Screens>(screens);
        services().install<Accessibility>(std::static_pointer_cast<Accessibility>(windows));
        services().install<WindowServer>(std::static_pointer_cast<WindowServer>(windows));
        workspace = std::make_shared<X11Workspace>(
            x, windows, tovrika::platform::service<tovrika::platform::Processes>(),
            tovrika::platform::services().find<tovrika::platform::Bundle>(),
            tovrika::platform::services().find<tovrika::platform::ApplicationHost>());
        services().install<Workspace>(workspace);
    }
    void TearDown() override {
        for (auto& p : clients) {
            p->kill();
            p->waitForFinished(60000);
        }
        clients.clear();
        services().clear();
        SimFixture::TearDown();
    }
    // A client window run from an executable named like a file manager.
    quint32 fileManagerWindow(const QString& title) {
        const QString program = dir.path() + "/pcmanfm";
        if (!QFile::exists(program)) {
            EXPECT_TRUE(QFile::copy(TOVRIKA_X11_TEST_CLIENT, program));
        }
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", session->display());
        p->setProcessEnvironment(env);
        p->start(program, {title, "500", "300", "6688aa"});
        if (!p->waitForStarted(60000) || !p->waitForReadyRead(60000)) return 0;
        const quint32 id = QString::fromLatin1(p->readLine()).trimmed().toUInt(nullptr, 16);
        clients.push_back(std::move(p));
        X11Session::waitFor([&] { return windows->window(id).has_value(); });
        return id;
    }
    std::unique_ptr<X11Session> session;
    std::shared_ptr<X11Connection> x;
    std::shared_ptr<X11Windows> windows;
    std::shared_ptr<X11Workspace> workspace;
    std::vector<std::unique_ptr<QProcess>> clients;
    QTemporaryDir dir;
};

TEST_F(DesktopX11, WatcherReportsTheFolderOfANewFileManagerWindow) {
    const QString folder = dir.path() + "/Desktop/Photos";
    ASSERT_TRUE(QDir().mkpath(folder));
    QStringList reported;
    FinderWindowWatcher watcher{test::installedWatcherServices()};
    watcher.onFolderOpened = [&](const QString& f) { reported << f; };

    const quint32 first = fileManagerWindow("Recent");
    ASSERT_NE(first, 0u);
    ASSERT_TRUE(X11Session::waitFor([] {
        return !FinderWindowWatcher::fileManagers(services().find<Workspace>()).isEmpty();
    })) << "the file manager is not among the running applications";
    watcher.start();
    EXPECT_NE(watcher.attachedPid(), 0);

    const quint32 second = fileManagerWindow(folder + " - File Manager");
    ASSERT_NE(second, 0u);
    X11Session::waitFor(
        [&] { return FinderWindowWatcher::fileManagers(services().find<Workspace>()).size() == 2; });
    // The window list's change comes through the event loop; the folder is read 0.15 s later.
    X11Session::waitFor([&] {
        scheduler().advance(0.15);
        return !reported.isEmpty();
    });
    EXPECT_EQ(reported, QStringList({folder}));

    // What is open, with the folders the titles tell.
    const auto open = watcher.openWindows();
    ASSERT_EQ(open.size(), 2);
    QStringList folders;
    for (const auto& w : open)
        folders << w.folder.value_or("-");
    folders.sort();
    EXPECT_EQ(folders, QStringList({"-", folder}));
    watcher.onFolderOpened = nullptr;
}

} // namespace
