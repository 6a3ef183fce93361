// The same user runs the built suite on two displays, each with openbox and a session bus of its
// own: the copies of one session never list, end or stand back for those of the other.
#include "X11Session.h"
#include "platform/PropertyList.h"
#include "platform/x11/X11WindowSystem.h"
#include "support/PrivateBus.h"
#include "support/PrivateHome.h"
#include "support/SimFixture.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <memory>

namespace tovrika::test {
namespace {

using platform::x11::X11Connection;
using platform::x11::X11Screens;
using platform::x11::X11Windows;
using platform::x11::X11Workspace;

constexpr double deadline = 60; // seconds; generous for a machine under load

// One copy of a built bundle, its standard error collected as it comes.
struct Copy {
    std::unique_ptr<QProcess> process = std::make_unique<QProcess>();
    QString err;
    qint64 pid() const { return process->processId(); }
    bool running() const { return process->state() == QProcess::Running; }
    bool logged(const QString& line) {
        return X11Session::waitFor(
                   [&] {
                       err += QString::fromUtf8(process->readAllStandardError());
                       return err.contains(line) || !running();
                   },
                   deadline) &&
               err.contains(line);
    }
    ~Copy() {
        if (!running()) return;
        process->terminate();
        if (!process->waitForFinished(10000)) process->kill();
        process->waitForFinished(5000);
    }
};

// The applications one display's window manager shows, read as the taskbar reads them.
struct Applications {
    explicit Applications(const QString& display) {
        x = X11Connection::open(display);
        if (!x) return;
        auto screens = std::make_shared<X11Screens>(x);
        windows = std::make_shared<X11Windows>(x, screens,
                                               tovrika::platform::service<tovrika::platform::Scheduler>());
        workspace = std::make_shared<X11Workspace>(
            x, windows, tovrika::platform::service<tovrika::platform::Processes>(),
            tovrika::platform::services().find<tovrika::platform::Bundle>(),
            tovrika::platform::services().find<tovrika::platform::ApplicationHost>());
    }
    bool lists(qint64 pid) const {
        for (const auto& app : workspace->runningApplications())
            if (app.pid == pid) return true;
        return false;
    }
    std::shared_ptr<X11Connection> x;
    std::shared_ptr<X11Windows> windows;
    std::shared_ptr<X11Workspace> workspace;
};

class TwoSessions : public SimFixture {
protected:
    void SetUp() override {
        SimFixture::SetUp();
        ASSERT_TRUE(home.isValid());
        a = std::make_unique<X11Session>();
        b = std::make_unique<X11Session>();
        if (!a->started() || !b->started())
            GTEST_SKIP() << "no Xvfb with openbox: " << (a->error() + b->error()).toStdString();
        busA = busOfA.start();
        busB = busOfB.start();
        ASSERT_FALSE(busA.isEmpty() || busB.isEmpty()) << "dbus-daemon did not start";
    }
    // One user: one home, one runtime folder; the display and the session bus make the session.
    QProcessEnvironment environment(const X11Session& display, const QString& bus) const {
        return privateSessionEnvironment(home.path(), display.display(), bus);
    }
    // Starts the bundle's executable and waits for its tap line.
    std::unique_ptr<Copy> start(const QString& bundle, const X11Session& display, const QString& bus) {
        const QString macos = bundlesDir() + "/" + bundle + "/Contents/MacOS";
        const QStringList files = QDir(macos).entryList(QDir::Files | QDir::Executable);
        if (files.isEmpty()) {
            ADD_FAILURE() << "no executable in " << macos.toStdString();
            return nullptr;
        }
        auto copy = std::make_unique<Copy>();
        copy->process->setProcessEnvironment(environment(display, bus));
        copy->process->start(macos + "/" + files.first(), {});
        if (!copy->process->waitForStarted(10000)) {
            ADD_FAILURE() << bundle.toStdString() << " did not start";
            return nullptr;
        }
        return copy;
    }
    std::optional<QVariantMap> preferences(const QString& domain) const {
        const auto dict = platform::PropertyList::readFile(home.path() + "/.config/Tovrika/Preferences/" +
                                                           domain + ".plist");
        if (!dict) return std::nullopt;
        return dict->toMap();
    }
    static bool alive(qint64 pid) { return pid > 0 && ::kill(pid_t(pid), 0) == 0; }

    QTemporaryDir home;
    std::unique_ptr<X11Session> a, b;
    PrivateBus busOfA, busOfB;
    QString busA, busB;
};

TEST_F(TwoSessions, NeitherListsEndsNorStandsBackForTheOther) {
    QProcess* clientA = a->startClient("only on A", 300, 200);
    QProcess* clientB = b->startClient("only on B", 300, 200);
    ASSERT_TRUE(clientA && clientB);

    auto suiteA = start("Tovrika.app", *a, busA);
    ASSERT_TRUE(suiteA);
    ASSERT_TRUE(suiteA->logged("Tovrika: event tap started")) << suiteA->err.toStdString();

    // The switcher edition on B: the suite on A is none of its business.
    auto switcherB = start("Quorrin.app", *b, busB);
    ASSERT_TRUE(switcherB);
    ASSERT_TRUE(switcherB->logged("Quorrin: event tap started")) << switcherB->err.toStdString();
    // Its launch turns its switches on; the first write of its settings comes after the launch,
    // so it holds the warning mark too when the launch saw a suite.
    std::optional<QVariantMap> prefs;
    ASSERT_TRUE(X11Session::waitFor(
        [&] {
            prefs = preferences("com.kolbar.quorrin");
            return prefs && prefs->contains("languageSwitchEnabled");
        },
        deadline));
    EXPECT_FALSE(prefs->value("bothRunningWarned").toBool()) << "the switcher on B stood back for A's suite";
    EXPECT_TRUE(switcherB->err.contains("Quorrin: launched")) << switcherB->err.toStdString();
    EXPECT_FALSE(switcherB->err.contains("Tovrika cleanup: ended the earlier copy"))
        << switcherB->err.toStdString();

    // A second full suite on B is a start of its own, not a hand-over to A's, and ends nothing there.
    auto suiteB = start("Tovrika.app", *b, busB);
    ASSERT_TRUE(suiteB);
    ASSERT_TRUE(suiteB->logged("Tovrika: event tap started")) << suiteB->err.toStdString();
    EXPECT_FALSE(suiteB->err.contains("already running")) << suiteB->err.toStdString();
    EXPECT_FALSE(suiteB->err.contains("Tovrika cleanup: ended the earlier copy"))
        << suiteB->err.toStdString();

    // Within B the suite is seen: a new switcher copy ends the earlier one and stands back.
    auto switcherB2 = start("Quorrin.app", *b, busB);
    ASSERT_TRUE(switcherB2);
    ASSERT_TRUE(switcherB2->logged("Quorrin: event tap started")) << switcherB2->err.toStdString();
    EXPECT_TRUE(switcherB2->err.contains("Tovrika cleanup: ended the earlier copy of the application"))
        << switcherB2->err.toStdString();
    EXPECT_TRUE(X11Session::waitFor([&] { return !switcherB->running(); }, deadline))
        << "the same session's earlier switcher";
    EXPECT_TRUE(X11Session::waitFor(
        [&] {
            prefs = preferences("com.kolbar.quorrin");
            return prefs && prefs->value("bothRunningWarned").toBool();
        },
        deadline))
        << "the switcher does not see the suite of its own session";
    // A polite request from B's start would have ended A's suite long before the switcher's
    // second launch: it still runs, and each display lists only its own applications.
    EXPECT_TRUE(suiteA->running()) << suiteA->err.toStdString();
    EXPECT_TRUE(alive(suiteA->pid()));
    EXPECT_TRUE(suiteB->running()) << suiteB->err.toStdString();
    Applications onA(a->display()), onB(b->display());
    ASSERT_TRUE(onA.x && onB.x);
    ASSERT_TRUE(X11Session::waitFor([&] { return onB.lists(clientB->processId()); }, deadline));
    ASSERT_TRUE(X11Session::waitFor([&] { return onA.lists(clientA->processId()); }, deadline));
    EXPECT_FALSE(onB.lists(clientA->processId()));
    EXPECT_FALSE(onB.lists(suiteA->pid()));
    EXPECT_FALSE(onA.lists(clientB->processId()));
    EXPECT_FALSE(onA.lists(suiteB->pid()));
    EXPECT_FALSE(onA.lists(switcherB2->pid()));
}

} // namespace
} // namespace tovrika::test
