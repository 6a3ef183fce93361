// The built suite and switcher on a display of their own (openbox, a session bus with the
// accessibility bus, this process as the tray's watcher): their status menus quit and restart them.
// Every copy must end with status 0, the restarted ones too: this process adopts them (a child
// subreaper), so their ends are seen as they come.
#include "X11Session.h"
#include "app/StatusMenu.h"
#include "platform/PropertyList.h"
#include "platform/linux/SniStatusItems.h"
#include "support/PrivateBus.h"
#include "support/PrivateHome.h"
#include "support/TestPaths.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tovrika::test {
namespace {

using platform::linux_backend::SniStatusItems;

constexpr double deadline = 90; // seconds; the suite starts slowly on a loaded machine

// How a process ended, as its parent sees it.
struct End {
    bool exited = false;
    int code = -1;  // the exit status when it exited
    int signal = 0; // the signal that ended it otherwise
};

std::string describe(const End& end) {
    return end.exited ? "exit " + std::to_string(end.code) : "signal " + std::to_string(end.signal);
}

// An edition: its bundle's name and the information dictionary that makes it that edition.
struct Edition {
    const char* name;
    QVariantMap info;
    bool asksToExport; // asks the session's programs to export their widgets while it runs
};

void PrintTo(const Edition& e, std::ostream* os) {
    *os << e.name;
}

// A switch of the accessibility bus as the session's other programs read it.
std::optional<bool> a11yStatus(const QDBusConnection& bus, const char* property) {
    auto get = QDBusMessage::createMethodCall("org.a11y.Bus", "/org/a11y/bus",
                                              "org.freedesktop.DBus.Properties", "Get");
    get.setArguments({QStringLiteral("org.a11y.Status"), QString::fromLatin1(property)});
    const QDBusMessage reply = bus.call(get, QDBus::Block, 30000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return std::nullopt;
    return reply.arguments().first().value<QDBusVariant>().variant().toBool();
}

bool setExportRequested(const QDBusConnection& bus, bool on) {
    auto call = QDBusMessage::createMethodCall("org.a11y.Bus", "/org/a11y/bus",
                                               "org.freedesktop.DBus.Properties", "Set");
    call.setArguments({QStringLiteral("org.a11y.Status"), QStringLiteral("IsEnabled"),
                       QVariant::fromValue(QDBusVariant(on))});
    return bus.call(call, QDBus::Block, 30000).type() == QDBusMessage::ReplyMessage;
}

class SuiteQuit : public ::testing::TestWithParam<Edition> {
protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        // The restarted copies are orphans of their relaunching shell; they come to this process.
        ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
        session = std::make_unique<X11Session>();
        if (!session->started()) GTEST_SKIP() << "no Xvfb with openbox: " << session->error().toStdString();
        address = bus.start();
        ASSERT_FALSE(address.isEmpty()) << "dbus-daemon did not start";
        // The tray: the watcher every status item of the session registers with.
        tray = std::make_unique<SniStatusItems>(QDBusConnection::connectToBus(address, "suite-quit-tray"));
        ASSERT_TRUE(tray->isWatcher());

        // A bundle of its own with an identifier no other copy carries, so that its start-up
        // clean-up can only ever find its own copies.
        const QString name = QString::fromLatin1(GetParam().name);
        const QString contents = home.path() + "/" + name + ".app/Contents";
        ASSERT_TRUE(QDir().mkpath(contents + "/MacOS"));
        exe = contents + "/MacOS/" + name;
        ASSERT_TRUE(QFile::copy(executablePath(), exe));
        QVariantMap info = GetParam().info;
        info.insert("CFBundleIdentifier", QString("com.kolbar.%1.quittest.p%2")
                                              .arg(name.toLower())
                                              .arg(QCoreApplication::applicationPid()));
        info.insert("CFBundleName", name);
        info.insert("CFBundleExecutable", name);
        ASSERT_TRUE(platform::PropertyList::writeFile(contents + "/Info.plist", info));
        preferences =
            home.path() + "/.config/Tovrika/Preferences/" + info["CFBundleIdentifier"].toString() + ".plist";
        // The sounds, so that a copy that plays one has it loaded when it quits.
        const QString sounds = bundlesDir() + "/Tovrika.app/Contents/Resources/sounds";
        ASSERT_TRUE(QDir().mkpath(contents + "/Resources/sounds"));
        for (const QString& file : QDir(sounds).entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(sounds + "/" + file, contents + "/Resources/sounds/" + file));
    }
    void TearDown() override {
        for (pid_t pid : copies)
            if (::kill(pid, 0) == 0) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, nullptr, 0);
            }
        tray.reset();
        QDBusConnection::disconnectFromBus("suite-quit-tray");
        bus.stop();
        ::prctl(PR_SET_CHILD_SUBREAPER, 0);
    }

    // Starts the suite; its output goes to a file that the restarted copies write to as well.
    pid_t start() {
        const QByteArray program = QFile::encodeName(exe);
        const QByteArray log = QFile::encodeName(logFile());
        const QByteArray folder = QFile::encodeName(home.path());
        const QProcessEnvironment env = privateSessionEnvironment(home.path(), session->display(), address);
        QList<QByteArray> variables;
        for (const QString& line : env.toStringList())
            variables << line.toLocal8Bit();
        // A plain child, so that its end is read with waitpid like the adopted ones'.
        const pid_t pid = ::fork();
        if (pid == 0) {
            std::vector<char*> envp;
            for (QByteArray& v : variables)
                envp.push_back(v.data());
            envp.push_back(nullptr);
            const int fd = ::open(log.constData(), O_WRONLY | O_CREAT | O_APPEND, 0600);
            if (fd >= 0) {
                ::dup2(fd, 1);
                ::dup2(fd, 2);
            }
            // A copy that dies by a signal leaves its core in the home, where `ended` reads it.
            struct rlimit core {};
            if (::getrlimit(RLIMIT_CORE, &core) == 0) {
                core.rlim_cur = core.rlim_max;
                ::setrlimit(RLIMIT_CORE, &core);
            }
            if (::chdir(folder.constData()) != 0) ::_exit(126);
            // As a terminal starts it: a test runner started in the background ignores SIGINT.
            std::signal(SIGINT, SIG_DFL);
            std::signal(SIGHUP, SIG_DFL);
            char* argv[] = {const_cast<char*>(program.constData()), nullptr};
            ::execve(argv[0], argv, envp.data());
            ::_exit(127);
        }
        if (pid > 0) copies << pid;
        return pid;
    }
    QString logFile() const { return home.path() + "/suite.log"; }
    // How a copy ended; for one that died by a signal, the stacks of its core where the system
    // writes cores as files (the copies run in the home and inherit the core limit).
    std::string ended(const End& end) const {
        std::string out = describe(end);
        if (!end.signal) return out;
        const QStringList cores = QDir(home.path()).entryList({"core", "core.*"}, QDir::Files);
        if (cores.isEmpty()) {
            QFile pattern("/proc/sys/kernel/core_pattern");
            const QByteArray where = pattern.open(QIODevice::ReadOnly) ? pattern.readAll().trimmed() : "?";
            return out + "; no core file in the copy's folder (core_pattern " + where.toStdString() + ")";
        }
        QProcess gdb;
        gdb.start("gdb",
                  {"-batch", "-nx", "-ex", "thread apply all bt 30", exe, home.filePath(cores.first())});
        if (!gdb.waitForStarted(60000))
            return out + "; gdb is not there to read " + cores.first().toStdString();
        if (!gdb.waitForFinished(180000))
            return out + "; gdb did not finish on " + cores.first().toStdString();
        return out + "\n" + QString::fromLocal8Bit(gdb.readAllStandardOutput()).left(30000).toStdString();
    }
    QString log() const {
        QFile f(logFile());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    // The status item of the suite copy `pid`, once it shows.
    std::optional<platform::StatusItems::Item> itemOf(pid_t pid) {
        std::optional<platform::StatusItems::Item> found;
        X11Session::waitFor(
            [&] {
                for (const auto& item : tray->items())
                    if (item.pid == pid) found = item;
                return found.has_value();
            },
            deadline);
        return found;
    }
    // Double-taps Shift, which switches the keyboard auto-switch off with a sound, and waits until
    // the copy has stored the switch (the sound is played in the same step). Each copy turns the
    // switch on when it starts.
    void playASound() {
        auto stored = [&] {
            const auto dict = platform::PropertyList::readFile(preferences);
            return dict ? dict->toMap().value("autoSwitchLayoutEnabled") : QVariant();
        };
        ASSERT_TRUE(X11Session::waitFor([&] { return stored() == QVariant(true); }, deadline));
        session->run("xdotool", {"key", "--delay", "60", "shift", "shift"});
        EXPECT_TRUE(X11Session::waitFor([&] { return stored() == QVariant(false); }, deadline))
            << log().toStdString();
    }
    // Waits until `copies` copies have started their event taps (they read keys from then on).
    void waitForTaps(int copies) {
        ASSERT_TRUE(X11Session::waitFor([&] { return log().count("event tap started") >= copies; }, deadline))
            << log().toStdString();
    }
    // Picks an entry of the copy's status menu once its item shows.
    bool choose(pid_t pid, int upFromEnd) {
        if (!itemOf(pid)) {
            ADD_FAILURE() << "no status item of " << pid << "\n" << log().toStdString();
            return false;
        }
        const QString failed = StatusMenu{address, session->display()}.choose(pid, upFromEnd);
        if (failed.isEmpty()) return true;
        ADD_FAILURE() << failed.toStdString() << "\n" << log().toStdString();
        return false;
    }
    // Waits for the end of a child or adopted copy.
    std::optional<End> endOf(pid_t pid) {
        std::optional<End> end;
        X11Session::waitFor(
            [&] {
                int status = 0;
                if (::waitpid(pid, &status, WNOHANG) != pid) return false;
                End e;
                e.exited = WIFEXITED(status);
                e.code = e.exited ? WEXITSTATUS(status) : -1;
                e.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
                end = e;
                return true;
            },
            deadline);
        return end;
    }
    // The copy that came up after `previous`, by its status item.
    pid_t nextCopy(pid_t previous) {
        pid_t next = 0;
        X11Session::waitFor(
            [&] {
                for (const auto& item : tray->items())
                    if (item.pid != previous && item.pid > 0) next = pid_t(item.pid);
                return next != 0;
            },
            deadline);
        if (next) copies << next;
        return next;
    }

    QTemporaryDir home;
    std::unique_ptr<X11Session> session;
    PrivateBus bus;
    QString address, exe, preferences;
    std::unique_ptr<SniStatusItems> tray;
    QList<pid_t> copies;
};

// A copy that has played a sound still ends cleanly: the sound's player goes while the
// application and its audio state are still there.
TEST_P(SuiteQuit, QuitFromTheStatusMenuEndsCleanly) {
    const pid_t suite = start();
    ASSERT_GT(suite, 0);
    waitForTaps(1);
    playASound();
    ASSERT_TRUE(choose(suite, StatusMenu::quit));
    const std::optional<End> end = endOf(suite);
    ASSERT_TRUE(end) << "the suite kept running\n" << log().toStdString();
    EXPECT_TRUE(end->exited && end->code == 0) << ended(*end) << "\n" << log().toStdString();
}

// Each restart ends the running copy cleanly and brings up the next one, which is restarted in
// turn; the last one quits.
TEST_P(SuiteQuit, RestartsFromTheStatusMenuEndEveryCopyCleanly) {
    pid_t suite = start();
    ASSERT_GT(suite, 0);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        waitForTaps(round + 1);
        playASound();
        ASSERT_TRUE(choose(suite, StatusMenu::restart));
        const std::optional<End> end = endOf(suite);
        ASSERT_TRUE(end) << "the suite kept running\n" << log().toStdString();
        EXPECT_TRUE(end->exited && end->code == 0) << ended(*end) << "\n" << log().toStdString();
        const pid_t next = nextCopy(suite);
        ASSERT_NE(next, 0) << "no suite came back\n" << log().toStdString();
        suite = next;
    }
    waitForTaps(4);
    playASound();
    ASSERT_TRUE(choose(suite, StatusMenu::quit));
    const std::optional<End> end = endOf(suite);
    ASSERT_TRUE(end) << "the last copy kept running\n" << log().toStdString();
    EXPECT_TRUE(end->exited && end->code == 0) << ended(*end) << "\n" << log().toStdString();
}

// The accessibility bus's switches as the session's other programs read them: the suite turns on
// only the one that asks toolkits to export their widgets, never the one that says a screen reader
// runs, and at its end turns off only what it turned on.
TEST_P(SuiteQuit, LeavesTheAccessibilitySwitchesAsItFoundThem) {
    QDBusConnection bus = QDBusConnection::connectToBus(address, "suite-quit-status");
    const auto status = [&](const char* property) { return a11yStatus(bus, property); };
    const auto set = [&](bool on) { return setExportRequested(bus, on); };
    // The Quit item, and the signals a session's end, a closed terminal and Ctrl-C send: each ends
    // the same way.
    const struct {
        bool before;
        int signal; // 0: the status menu's Quit
    } rounds[] = {{false, 0}, {true, 0}, {false, SIGTERM}, {true, SIGINT}, {false, SIGHUP}};
    int copies = 0;
    for (const auto& round : rounds) {
        const bool before = round.before;
        SCOPED_TRACE(before ? "turned on by another program" : "off");
        SCOPED_TRACE(round.signal == 0 ? "Quit" : strsignal(round.signal));
        ASSERT_TRUE(set(before)) << "no accessibility bus on the session bus";
        ASSERT_EQ(status("ScreenReaderEnabled"), std::optional<bool>(false));
        const pid_t suite = start();
        ASSERT_GT(suite, 0);
        waitForTaps(++copies);
        EXPECT_EQ(status("IsEnabled"), std::optional<bool>(before || GetParam().asksToExport));
        EXPECT_EQ(status("ScreenReaderEnabled"), std::optional<bool>(false));
        if (round.signal == 0)
            ASSERT_TRUE(choose(suite, StatusMenu::quit));
        else
            ASSERT_EQ(::kill(suite, round.signal), 0);
        const std::optional<End> end = endOf(suite);
        ASSERT_TRUE(end) << "the suite kept running\n" << log().toStdString();
        EXPECT_TRUE(end->exited && end->code == 0) << ended(*end) << "\n" << log().toStdString();
        EXPECT_EQ(status("IsEnabled"), std::optional<bool>(before));
        EXPECT_EQ(status("ScreenReaderEnabled"), std::optional<bool>(false));
    }
    set(false);
    QDBusConnection::disconnectFromBus("suite-quit-status");
}

// A copy whose display goes away (the session ends, the server dies) ends by itself instead of
// hanging in its exit: nothing is left to wait on a library that exit has already torn down.
// The accessibility switch it turned on goes back off all the same.
TEST_P(SuiteQuit, EndsWhenItsDisplayGoesAway) {
    QDBusConnection bus = QDBusConnection::connectToBus(address, "suite-quit-display");
    ASSERT_TRUE(setExportRequested(bus, false)) << "no accessibility bus on the session bus";
    const pid_t suite = start();
    ASSERT_GT(suite, 0);
    waitForTaps(1);
    EXPECT_EQ(a11yStatus(bus, "IsEnabled"), std::optional<bool>(GetParam().asksToExport));
    session.reset();
    const std::optional<End> end = endOf(suite);
    ASSERT_TRUE(end) << "the suite kept running without its display\n" << log().toStdString();
    EXPECT_TRUE(end->exited) << ended(*end) << "\n" << log().toStdString();
    EXPECT_EQ(a11yStatus(bus, "IsEnabled"), std::optional<bool>(false));
    QDBusConnection::disconnectFromBus("suite-quit-display");
}

INSTANTIATE_TEST_SUITE_P(Editions, SuiteQuit,
                         ::testing::Values(Edition{"Tovrika", {}, true},
                                           Edition{"Quorrin", {{"QuorrinApp", true}}, false}),
                         [](const ::testing::TestParamInfo<Edition>& info) { return info.param.name; });

} // namespace
} // namespace tovrika::test
