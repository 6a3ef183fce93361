#include "platform/Bundle.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/Paths.h"
#include "platform/linux/LinuxServices.h"
#include "platform/linux/Unsupported.h"
#include "support/PrivateBus.h"
#include "support/SimFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QProcess>
#include <QTemporaryDir>
#include <thread>
#include <vector>

using namespace tovrika::platform;

TEST(BundlePath, FoundOnlyForContentsMacOSOfAnApp) {
    EXPECT_EQ(bundlePathForExecutable("/x/Tovrika.app/Contents/MacOS/Tovrika"), "/x/Tovrika.app");
    EXPECT_EQ(bundlePathForExecutable("/x/Ostrevan Calculator.app/Contents/MacOS/Ostrevan Calculator"),
              "/x/Ostrevan Calculator.app");
    EXPECT_EQ(bundlePathForExecutable("/usr/bin/tovrika"), "");
    EXPECT_EQ(bundlePathForExecutable("/x/Tovrika/Contents/MacOS/Tovrika"), "");
}

TEST(NotificationCenterTest, PostsSynchronouslyAndObserversCanRemoveThemselves) {
    NotificationCenter c;
    int a = 0, b = 0, all = 0;
    ObserverToken ta = 0;
    ta = c.addObserver("n", [&](const QVariantMap&) {
        ++a;
        c.removeObserver(ta);
    });
    c.addObserver("n", [&](const QVariantMap& info) { b += info.value("step", 1).toInt(); });
    c.addObserver("", [&](const QVariantMap&) { ++all; });
    c.post("n");
    c.post("n", {{"step", 5}});
    c.post("other");
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 6);
    EXPECT_EQ(all, 3);
}

TEST(QtProcessesTest, RunsWithArgumentsAndReadsLargeOutputWithoutDeadlock) {
    linux_backend::QtProcesses impl;
    Processes& p = impl;
    // More than a pipe buffer on both streams.
    auto r = p.run("/bin/sh",
                   {"-c", "head -c 300000 /dev/zero | tr '\\0' a; head -c 200000 /dev/zero >&2; exit 3"});
    EXPECT_TRUE(r.started);
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_EQ(r.standardOutput.size(), 300000);
    EXPECT_EQ(r.standardError.size(), 200000);
    // Arguments are passed as they are, never through a shell.
    auto echo = p.run("/bin/echo", {"a b; rm -rf /", "$HOME"});
    EXPECT_EQ(echo.standardOutput, "a b; rm -rf / $HOME\n");
    EXPECT_FALSE(p.run("/nonexistent/program", {}).started);
    auto slow = p.run("/bin/sleep", {"5"}, {}, 0.2);
    EXPECT_TRUE(slow.timedOut);
}

TEST(QtProcessesTest, FindsOneProcessWithItsStartTime) {
    linux_backend::QtProcesses impl;
    Processes& p = impl;
    QProcess child;
    child.start("/bin/sleep", {"60"});
    ASSERT_TRUE(child.waitForStarted(5000));
    const auto self = p.find(p.currentPid());
    const auto found = p.find(child.processId());
    ASSERT_TRUE(self && found);
    EXPECT_EQ(found->uid, p.currentUid());
    EXPECT_EQ(found->parentPid, p.currentPid());
    EXPECT_EQ(found->executablePath, QFileInfo("/bin/sleep").canonicalFilePath());
    EXPECT_EQ(found->command, "/bin/sleep 60");
    // Started after this test: a later tick count, which the pid alone does not tell.
    EXPECT_GE(found->startTime, self->startTime);
    EXPECT_GT(self->startTime, 0u);
    child.kill();
    ASSERT_TRUE(child.waitForFinished(30000));
    EXPECT_FALSE(p.find(child.processId()));
    EXPECT_FALSE(p.find(0));
    EXPECT_FALSE(p.terminate(1));
}

class SimProcessesTest : public tovrika::test::SimFixture {};

TEST_F(SimProcessesTest, RecordsCommandsAndAnswersByProgram) {
    auto& p = *world.processes;
    p.respond("pmset", [](const QStringList& args, const QByteArray&) {
        ProcessResult r;
        r.started = true;
        r.exitCode = 0;
        r.standardOutput = "answered " + args.join(',').toUtf8();
        return r;
    });
    EXPECT_EQ(service<Processes>().run("/usr/bin/pmset", {"-g"}).standardOutput, "answered -g");
    EXPECT_TRUE(service<Processes>().run("/usr/bin/killall", {"Dock"}).ok());
    EXPECT_EQ(p.commandLines(), (QStringList{"/usr/bin/pmset -g", "/usr/bin/killall Dock"}));
    p.addProcess({.pid = 7, .parentPid = 1, .uid = p.uid, .executablePath = "/a", .command = "a"});
    p.addProcess({.pid = 8, .parentPid = 1, .uid = 0, .executablePath = "/b", .command = "b"});
    EXPECT_TRUE(service<Processes>().terminate(7));
    EXPECT_FALSE(service<Processes>().terminate(8)); // another user's
    EXPECT_EQ(p.terminated(), QList<qint64>{7});
}

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>

// A private session bus: the notification goes out as a signal and comes back through the bus.
TEST(DBusDistributedNotificationsTest, RoundTripsThroughAPrivateSessionBus) {
    QProcess daemon;
    daemon.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
    ASSERT_TRUE(daemon.waitForStarted(60000));
    ASSERT_TRUE(daemon.waitForReadyRead(60000));
    const QByteArray address = daemon.readLine().trimmed();
    ASSERT_FALSE(address.isEmpty());
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);

    linux_backend::DBusDistributedNotifications center;
    ASSERT_TRUE(center.connected());
    QString gotName, gotObject;
    QVariantMap gotInfo;
    int calls = 0;
    center.addObserver("dirazireZadidurTrayChanged",
                       [&](const QString& n, const QString& o, const QVariantMap& i) {
                           ++calls;
                           gotName = n;
                           gotObject = o;
                           gotInfo = i;
                       });
    center.post("somethingElse", {}, {});
    center.post("dirazireZadidurTrayChanged", "sender", {{"state", QString("connected")}, {"count", 3}});
    QElapsedTimer t;
    t.start();
    while (calls == 0 && t.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(gotName, "dirazireZadidurTrayChanged");
    EXPECT_EQ(gotObject, "sender");
    EXPECT_EQ(gotInfo.value("state").toString(), "connected");
    EXPECT_EQ(gotInfo.value("count").toInt(), 3);
    daemon.kill();
    daemon.waitForFinished(60000);
}

// The other system's tools answer "not supported" and are never started, whatever folder they are
// named in; a program of any other name runs for real.
class LogOnceTest : public tovrika::test::SimFixture {};

TEST_F(LogOnceTest, EachKeyIsWrittenOnceUntilItIsForgotten) {
    for (int i = 0; i < 3; ++i) {
        logOnce("a", QString("fact a, call %1").arg(i));
        logOnce("b", "fact b");
    }
    EXPECT_EQ(log().lines(), (QStringList{"fact a, call 0", "fact b"}));
    forgetLoggedOnce("a");
    forgetLoggedOnce("never logged");
    logOnce("a", "fact a again");
    logOnce("b", "fact b");
    EXPECT_EQ(log().lines(), (QStringList{"fact a, call 0", "fact b", "fact a again"}));
}

TEST_F(LogOnceTest, ThreadsRacingOnOneKeyWriteOneLine) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([] {
            for (int i = 0; i < 500; ++i)
                logOnce("raced", "raced fact");
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(log().lines(), QStringList{"raced fact"});
}

// Lines go to the log set last, but never keep a log alive: once nothing else holds it they go to
// stderr, or nowhere, as with none set.
TEST_F(LogOnceTest, LinesGoToTheLogSetLastWhileSomethingKeepsIt) {
    auto other = std::make_shared<sim::SimLog>();
    setProcessLog(other);
    tovrika::platform::log("to the other log");
    logOnce("once", "once to the other log");
    EXPECT_EQ(other->lines(), (QStringList{"to the other log", "once to the other log"}));
    EXPECT_TRUE(log().lines().isEmpty());

    other.reset();
    testing::internal::CaptureStderr();
    tovrika::platform::log("after its owner let go");
    logToService("dropped");
    logOnce("once", "once again, to stderr");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "after its owner let go\nonce again, to stderr\n");
    EXPECT_TRUE(log().lines().isEmpty());
}

// A start with the taskbar on asks the other system's settings tool dozens of times.
TEST_F(LogOnceTest, EachToolAndFirstArgumentThatIsNotRunIsLoggedOnce) {
    linux_backend::QtProcesses impl;
    Processes& p = impl;
    for (const char* key : {"orientation", "autohide", "tilesize"}) {
        p.run("/usr/bin/defaults", {"read", "com.apple.dock", key});
        p.run("/usr/bin/defaults", {"write", "com.apple.dock", key, "-int", "1"});
    }
    for (int i = 0; i < 2; ++i) {
        p.run("/usr/bin/killall", {"Dock"});
        p.startDetached("/usr/bin/killall", {"ControlCenter"});
    }
    // Each line says what the calls were for; none names the other system's tools or programs.
    const QString prefix = "Tovrika: not run on Linux: ", suffix = " (further such calls are not logged)";
    EXPECT_EQ(
        log().lines(),
        (QStringList{prefix + "reading a setting of the other desktop system" + suffix,
                     prefix + "writing a setting of the other desktop system" + suffix,
                     prefix + "restarting the other desktop system's dock to apply its settings" + suffix,
                     prefix + "restarting a program of the other desktop system to apply its settings" +
                         suffix}));
    for (const QString& line : log().lines())
        for (const char* name : {"defaults", "killall", "Dock", "ControlCenter", "com.apple"})
            EXPECT_FALSE(line.contains(name)) << line.toStdString();
    EXPECT_EQ(impl.foreignCommandLines().size(), 10) << "each call is still recorded";
}

// QT_LOGGING_RULES and setFilterRules address a subsystem by the folder its source lives in.
TEST(LogCategoryTest, FollowsTheFolderUnderSources) {
    const struct {
        const char* file;
        const char* category;
    } cases[] = {
        {"/work/tovrika/Sources/taskbar/view/TaskbarBar.cpp", "tovrika.taskbar"},
        {"../Sources/platform/x11/X11Keyboard.cpp", "tovrika.platform"},
        {"Sources/calculator/engine/ScriptEvaluator.cpp", "tovrika.calculator"},
        {"/home/me/Sources/checkout/Sources/clipboard/ClipboardStore.cpp", "tovrika.clipboard"},
        {"/home/me/MySources/keyboard/AutoSwitcher.cpp", "tovrika"},
        {"/work/tovrika/tests/keyboard/AutoSwitcherTest.cpp", "tovrika"},
        {"/work/tovrika/Sources/unknown/Thing.cpp", "tovrika"},
        {"/work/tovrika/Sources/Thing.cpp", "tovrika"},
        {"", "tovrika"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(logCategoryOf(c.file).categoryName(), c.category) << c.file;
    EXPECT_EQ(&logCategoryOf("a/Sources/windows/A.cpp"), &logCategoryOf("b/Sources/windows/sub/B.h"))
        << "one category object per subsystem, so a rule reaches all of its lines";
}

// Silenced lines are dropped before logOnce records them: once the rule is lifted, the fact is
// written the next time it comes.
TEST_F(LogOnceTest, ARuleOnThePlatformSilencesOnlyItsLines) {
    linux_backend::QtProcesses impl;
    Processes& p = impl;
    const QString refused = "Tovrika: not run on Linux: restarting the other desktop system's dock to apply "
                            "its settings (further such calls are not logged)";
    QLoggingCategory::setFilterRules("tovrika.platform.debug=false");
    p.run("/usr/bin/killall", {"Dock"});
    logOnce("own", "a line of the tests' own");
    QLoggingCategory::setFilterRules({});
    EXPECT_EQ(log().lines(), QStringList{"a line of the tests' own"});
    p.run("/usr/bin/killall", {"Dock"});
    EXPECT_EQ(log().lines(), (QStringList{"a line of the tests' own", refused}));
}

// Lines from outside Sources/ (these tests) fall under the plain "tovrika", and every way of
// logging asks the category first.
TEST_F(LogOnceTest, EveryWayOfLoggingHonoursTheRule) {
    QLoggingCategory::setFilterRules("tovrika.debug=false");
    tovrika::platform::log("plain");
    logOnce("once", "once");
    logToService("to the service");
    QLoggingCategory::setFilterRules({});
    EXPECT_TRUE(log().lines().isEmpty()) << log().lines().join('\n').toStdString();
    tovrika::platform::log("plain");
    logOnce("once", "once");
    logToService("to the service");
    EXPECT_EQ(log().lines(), (QStringList{"plain", "once", "to the service"}));
}

TEST(QtProcessesTest, TheOtherSystemsToolsAreNeverStarted) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString marker = dir.path() + "/ran";
    auto makeTool = [&](const QString& name) {
        const QString path = dir.path() + "/" + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\necho \"$0\" >> '" + marker.toUtf8() + "'\n");
        f.close();
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return path;
    };
    linux_backend::QtProcesses impl;
    Processes& p = impl;
    const QStringList foreign = {"killall",  "defaults", "pmset", "osascript", "screencapture",
                                 "iconutil", "codesign", "xattr", "open"};
    // Each answers "not supported", never a success the caller would take as done.
    for (const QString& name : foreign) {
        const QString tool = makeTool(name);
        EXPECT_FALSE(p.supports(tool)) << name.toStdString();
        const ProcessResult r = p.run(tool, {"Dock"});
        EXPECT_TRUE(r.notSupported) << name.toStdString();
        EXPECT_FALSE(r.ok()) << name.toStdString();
        EXPECT_FALSE(p.startDetached(tool, {"ControlCenter"}).has_value()) << name.toStdString();
    }
    for (const char* path : {"/usr/bin/killall", "killall", "/usr/sbin/screencapture",
                             "/System/Library/PrivateFrameworks/Dock.framework/Dock"})
        EXPECT_TRUE(linux_backend::QtProcesses::isForeignProgram(path)) << path;
    // Recorded in the order asked, none started.
    EXPECT_EQ(impl.foreignCommandLines().size(), foreign.size() * 2);
    EXPECT_EQ(impl.foreignCommandLines().first(), dir.path() + "/killall Dock");
    EXPECT_FALSE(QFile::exists(marker));

    // The same script under an ordinary name does run, so the check above can see a start.
    const QString ordinary = makeTool("notkillall");
    EXPECT_TRUE(p.supports(ordinary));
    const ProcessResult ran1 = p.run(ordinary, {});
    EXPECT_TRUE(ran1.ok());
    EXPECT_FALSE(ran1.notSupported);
    QFile ran(marker);
    ASSERT_TRUE(ran.open(QIODevice::ReadOnly));
    EXPECT_EQ(ran.readAll().trimmed(), ordinary.toUtf8());
}

// Every folder the suite uses lies in the tests' temporary home, so no test touches the real one.
TEST(PathsTest, EveryFolderFollowsTheTemporaryHome) {
    const QString home = QDir::homePath();
    const std::pair<const char*, QString> folders[] = {
        {"applicationSupport", Paths::applicationSupport()},
        {"documents", Paths::documents()},
        {"desktop", Paths::desktop()},
        {"downloads", Paths::downloads()},
        {"pictures", Paths::pictures()},
        {"movies", Paths::movies()},
        {"preferences", Paths::preferences()},
        {"caches", Paths::caches()},
        {"runtime", Paths::runtime()},
        {"userApplications", Paths::userApplications()},
        {"autostart", Paths::autostart()},
        {"temporary", Paths::temporary()},
    };
    for (const auto& [name, path] : folders) {
        EXPECT_TRUE(path.startsWith(home + "/")) << name << ": " << path.toStdString();
        EXPECT_FALSE(path.contains("//")) << name << ": " << path.toStdString();
    }
    EXPECT_EQ(Paths::desktop(), home + "/Desktop");
    EXPECT_TRUE(Paths::runtime().endsWith("/Tovrika"));
}

// What the program installs where the session has no keyboard hooks, clipboard or window system:
// every request fails visibly, nothing reads as success or as "nothing there", one line per service.
TEST_F(LogOnceTest, UnsupportedServicesRefuseAndSayItOnce) {
    using namespace tovrika::platform;
    linux_backend::UnsupportedEventTaps taps("no display");
    EXPECT_EQ(taps.unsupportedReason(), QString("no display")) << "a missing grant would be waited for";
    linux_backend::UnsupportedInputSources sources;
    linux_backend::UnsupportedPasteboard pasteboard;
    linux_backend::UnsupportedWindows windows;
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(taps.createTap(EventMask(~0ull), [](Event&) { return true; }));
        EXPECT_EQ(taps.createSource(), nullptr);
        EXPECT_FALSE(taps.remapsFnAndCommandKeys());
        EXPECT_FALSE(sources.select(std::make_shared<InputSource>()));
        pasteboard.setString("copied");
        EXPECT_FALSE(pasteboard.string().has_value());
        EXPECT_FALSE(windows.readableWindows(1).has_value()) << "unreadable, not an empty list";
        EXPECT_FALSE(windows.raise(1));
    }
    // A list nobody can read never changes: a watcher told "cannot tell" would look again every second.
    EXPECT_TRUE(windows.addListObserver([] {}).has_value());
    QStringList refusals = log().lines().filter("not supported in this session");
    EXPECT_EQ(refusals.size(), 4) << refusals.join('\n').toStdString();
    std::optional<QImage> image;
    windows.windowImage(1, [&](const QImage& i) { image = i; });
    EXPECT_FALSE(image.has_value()) << "delivered later, as the real one is";
    ASSERT_TRUE(tovrika::test::waitFor([&] { return image.has_value(); }));
    EXPECT_TRUE(image->isNull());
}
