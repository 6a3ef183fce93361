// The windows' own menu bars on a real X server with openbox: the shortcuts of the main menu,
// pressed as a person presses them, act on the settings, help and calculator windows; the
// calculator opened from the taskbar's tray button stands above the button.
#include "X11Session.h"
#include "support/PrivateBus.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tovrika::test {
namespace {

constexpr double deadline = 60; // seconds; generous for a machine under load

class MenusX11Test : public ::testing::Test {
protected:
    void SetUp() override {
        if (QStandardPaths::findExecutable("xdotool").isEmpty() ||
            QStandardPaths::findExecutable("xprop").isEmpty())
            GTEST_SKIP() << "needs xdotool and xprop";
        ASSERT_TRUE(home.isValid());
        session = std::make_unique<X11Session>();
        if (!session->started()) GTEST_SKIP() << "no Xvfb with openbox: " << session->error().toStdString();
        busAddress = bus.start();
        ASSERT_FALSE(busAddress.isEmpty()) << "dbus-daemon did not start";
    }
    void TearDown() override {
        if (host.state() != QProcess::NotRunning) {
            host.terminate();
            if (!host.waitForFinished(10000)) host.kill();
            host.waitForFinished(5000);
        }
    }

    bool startHost(const QString& role, const QString& window) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home.path());
        env.insert("XDG_CONFIG_HOME", home.path() + "/.config");
        env.insert("XDG_DATA_HOME", home.path() + "/.local/share");
        env.insert("XDG_CACHE_HOME", home.path() + "/.cache");
        env.insert("DISPLAY", session->display());
        env.insert("DBUS_SESSION_BUS_ADDRESS", busAddress);
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.remove("WAYLAND_DISPLAY");
        host.setProcessEnvironment(env);
        host.setProcessChannelMode(QProcess::SeparateChannels);
        host.start(TOVRIKA_MENUS_HOST, {role, window});
        return host.waitForStarted(10000);
    }
    // Waits for a line of the host's output that starts with the prefix and answers it.
    QString hostSays(const QString& prefix) {
        QString found;
        X11Session::waitFor(
            [&] {
                out += QString::fromUtf8(host.readAllStandardOutput());
                const int at = out.indexOf(prefix);
                if (at < 0) return host.state() == QProcess::NotRunning;
                const int end = out.indexOf('\n', at);
                if (end < 0) return false;
                found = out.mid(at, end - at);
                out.remove(0, end + 1);
                return true;
            },
            deadline);
        return found;
    }
    void tell(const char* command) {
        host.write(QByteArray(command) + "\n");
        host.waitForBytesWritten(5000);
    }

    QStringList visibleWindows() const {
        return session
            ->run("xdotool", {"search", "--onlyvisible", "--pid", QString::number(host.processId())})
            .split('\n', Qt::SkipEmptyParts);
    }
    QString waitForWindow() const {
        QString id;
        X11Session::waitFor(
            [&] {
                const QStringList ids = visibleWindows();
                id = ids.isEmpty() ? QString() : ids.last();
                return !id.isEmpty();
            },
            deadline);
        return id;
    }
    QString wmState(const QString& id) const { return session->run("xprop", {"-id", id, "WM_STATE"}); }
    bool iconic(const QString& id) const { return wmState(id).contains("Iconic"); }
    bool mapped(const QString& id) const { return visibleWindows().contains(id); }
    bool activate(const QString& id) const {
        session->run("xdotool", {"windowactivate", "--sync", id});
        return X11Session::waitFor(
            [&] { return session->run("xdotool", {"getactivewindow"}).trimmed() == id; }, deadline);
    }
    // Control and a letter, held about a tenth of a second as a person holds them.
    void press(const QString& letter) const {
        session->run("xdotool", {"keydown", "ctrl"});
        session->run("xdotool", {"keydown", letter});
        X11Session::waitFor([] { return false; }, 0.12);
        session->run("xdotool", {"keyup", letter});
        session->run("xdotool", {"keyup", "ctrl"});
    }

    QTemporaryDir home;
    std::unique_ptr<X11Session> session;
    PrivateBus bus;
    QString busAddress;
    QProcess host;
    QString out;
};

struct Case {
    const char* role;
    const char* window;
    bool minimizes; // the role's menu has Minimize
};

class MenuShortcuts : public MenusX11Test, public ::testing::WithParamInterface<Case> {};

TEST_P(MenuShortcuts, CloseMinimizeHideAndQuitActOnTheWindow) {
    const Case c = GetParam();
    ASSERT_TRUE(startHost(c.role, c.window));
    ASSERT_FALSE(hostSays("ready").isEmpty()) << host.readAllStandardError().toStdString();
    QString id = waitForWindow();
    ASSERT_FALSE(id.isEmpty()) << "no window of the host is shown";
    ASSERT_TRUE(activate(id));

    // Twice: a window the window manager brought back minimizes again.
    for (int round = 0; c.minimizes && round < 2; ++round) {
        press("m");
        EXPECT_TRUE(X11Session::waitFor([&] { return iconic(id); }, deadline))
            << "Minimize, round " << round << ": " << wmState(id).toStdString();
        ASSERT_TRUE(activate(id)) << "the minimized window comes back";
        ASSERT_TRUE(X11Session::waitFor([&] { return mapped(id); }, deadline));
    }

    // Hide takes the window off the screen without minimizing it.
    press("h");
    EXPECT_TRUE(X11Session::waitFor([&] { return !mapped(id) && !iconic(id); }, deadline))
        << "Hide: " << wmState(id).toStdString();
    tell("showall");
    ASSERT_TRUE(X11Session::waitFor([&] { return mapped(id); }, deadline)) << "the hidden window comes back";
    ASSERT_TRUE(activate(id));

    press("w");
    EXPECT_TRUE(X11Session::waitFor([&] { return !mapped(id); }, deadline)) << "Close";
    EXPECT_EQ(host.state(), QProcess::Running) << "closing a window is no quit";

    tell("open");
    ASSERT_FALSE(hostSays("ready").isEmpty());
    id = waitForWindow();
    ASSERT_FALSE(id.isEmpty());
    ASSERT_TRUE(activate(id));
    press("q");
    EXPECT_TRUE(X11Session::waitFor([&] { return host.state() == QProcess::NotRunning; }, deadline))
        << "Quit";
    EXPECT_EQ(host.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(host.exitCode(), 0);
}

INSTANTIATE_TEST_SUITE_P(Windows, MenuShortcuts,
                         ::testing::Values(Case{"suite", "settings", true}, Case{"suite", "help", true},
                                           Case{"suite", "calculator", true},
                                           Case{"switcher", "settings", true},
                                           Case{"calculator", "calculator", false}),
                         [](const auto& info) {
                             return std::string(info.param.role) + "_" + info.param.window;
                         });

// A click on the tray's calculator button opens the calculator centred on the button, standing 8
// pixels above the button's top edge (kept inside the screen's visible frame, so above the bar).
TEST_F(MenusX11Test, TheTraysCalculatorOpensAboveItsButton) {
    ASSERT_TRUE(startHost("suite", "tray"));
    QRect button;
    int usableBottom = 0; // the y below the screen's visible frame (the bar's top edge)
    ASSERT_TRUE(X11Session::waitFor(
        [&] {
            tell("tray");
            const QStringList f = hostSays("tray:").split(' ', Qt::SkipEmptyParts);
            if (f.size() != 6) return false;
            button = QRect(f[1].toInt(), f[2].toInt(), f[3].toInt(), f[4].toInt());
            usableBottom = f[5].toInt();
            // Once the window manager has taken the bar's strip out of the screen's usable frame.
            return usableBottom <= button.top();
        },
        deadline))
        << host.readAllStandardError().toStdString();
    ASSERT_TRUE(X11Session::waitFor([&] { return !visibleWindows().isEmpty(); }, deadline)) << "the bar";
    const QStringList before = visibleWindows();
    session->run("xdotool",
                 {"mousemove", QString::number(button.center().x()), QString::number(button.center().y())});
    session->run("xdotool", {"mousedown", "1"});
    X11Session::waitFor([] { return false; }, 0.1);
    session->run("xdotool", {"mouseup", "1"});
    // The calculator is the new window the window manager takes in; the host's windows that it
    // never manages (popups, the bar's own helpers) can map meanwhile on a loaded machine.
    QString calculator;
    QStringList others;
    ASSERT_TRUE(X11Session::waitFor(
        [&] {
            for (const QString& id : visibleWindows())
                if (!before.contains(id)) {
                    if (wmState(id).contains("Normal"))
                        calculator = id;
                    else if (!others.contains(id))
                        others << id;
                }
            return !calculator.isEmpty();
        },
        deadline))
        << "no calculator window opened; other new windows: " << others.join(' ').toStdString();
    // The window itself (xwininfo: its absolute position and size) and its frame.
    auto client = [&] {
        const QString info = session->run("xwininfo", {"-id", calculator});
        auto field = [&](const char* label) {
            const auto m = QRegularExpression(QString(label) + R"(:\s+(-?\d+))").match(info);
            return m.hasMatch() ? m.captured(1).toInt() : -1;
        };
        return QRect(field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"),
                     field("Height"));
    };
    QRect window, frame;
    ASSERT_TRUE(X11Session::waitFor(
        [&] {
            window = client();
            frame = session->frameGeometry(calculator.toUInt());
            return window.width() > 0 && frame.isValid();
        },
        deadline))
        << session->run("xprop", {"-id", calculator}).toStdString();
    const int edge = std::min(button.top(), usableBottom); // the button, or the bar's top edge
    EXPECT_NEAR(window.center().x(), button.center().x(), 2);
    EXPECT_EQ(edge - (window.bottom() + 1), 8)
        << "button top " << button.top() << ", usable bottom " << usableBottom;
    EXPECT_LT(frame.bottom(), edge) << "the window manager's frame clears the button too";
    EXPECT_TRUE(QRect(0, 0, 1280, 800).contains(frame));
}

} // namespace
} // namespace tovrika::test
