// The bar on a real X server with openbox: a dock along the bottom that reserves its strip, a
// button for each running test window, and a click that activates the window.
#include "X11Session.h"
#include "platform/PropertyList.h"
#include "support/PrivateBus.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>

namespace tovrika::test {
namespace {

struct HostView {
    QList<qint64> row;
    QRect frame;
    QList<QPoint> buttons;
};

HostView parse(const QString& out) {
    HostView v;
    const QStringList blocks = out.split("\n--\n", Qt::SkipEmptyParts);
    if (blocks.isEmpty()) return v;
    for (const QString& line : blocks.last().split('\n')) {
        const QStringList f = line.split(' ', Qt::SkipEmptyParts);
        if (f.value(0) == "row:")
            for (int i = 1; i < f.size(); ++i)
                v.row << f[i].toLongLong();
        else if (f.value(0) == "frame:" && f.size() == 5)
            v.frame = QRect(f[1].toInt(), f[2].toInt(), f[3].toInt(), f[4].toInt());
        else if (f.value(0) == "button:" && f.size() == 3)
            v.buttons << QPoint(f[1].toInt(), f[2].toInt());
    }
    return v;
}

qulonglong activeWindow(const X11Session& s) {
    const QString out = s.run("xprop", {"-root", "_NET_ACTIVE_WINDOW"});
    const auto m = QRegularExpression("window id # (0x[0-9a-f]+)").match(out);
    return m.hasMatch() ? m.captured(1).toULongLong(nullptr, 16) : 0;
}

// The window of type dock that the process owns, by its id as xdotool writes it.
QString dockOf(const X11Session& s, qint64 pid) {
    // Docks are often left out of the window manager's list: find it by its type.
    const QString tree = s.run("xdotool", {"search", "--pid", QString::number(pid)});
    for (const QString& id : tree.split('\n', Qt::SkipEmptyParts))
        if (s.run("xprop", {"-id", id, "_NET_WM_WINDOW_TYPE"}).contains("DOCK")) return id;
    return {};
}

// The managed windows from the bottom of the stack to the top.
QList<qulonglong> stackingOrder(const X11Session& s) {
    const QString out = s.run("xprop", {"-root", "_NET_CLIENT_LIST_STACKING"}).section('#', 1);
    QList<qulonglong> ids;
    auto it = QRegularExpression("0x[0-9a-f]+").globalMatch(out);
    while (it.hasNext())
        ids << it.next().captured(0).toULongLong(nullptr, 16);
    return ids;
}

TEST(TaskbarX11, BarIsADockWithAButtonPerWindowAndClicksActivate) {
    X11Session session(true, "1280x800");
    ASSERT_TRUE(session.started()) << session.error().toStdString();
    QProcess* first = session.startClient("First window", 400, 300, "cc3333");
    QProcess* second = session.startClient("Second window", 400, 300, "33aa33");
    ASSERT_TRUE(first && second);
    auto idOf = [](QProcess* p) {
        // The line may have come with the client's start already.
        while (!p->canReadLine() && p->waitForReadyRead(60000)) {
        }
        return QString::fromUtf8(p->readLine()).trimmed().toULongLong(nullptr, 16);
    };
    const qulonglong firstId = idOf(first), secondId = idOf(second);
    ASSERT_TRUE(firstId && secondId);

    QProcess host;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", session.display());
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.remove("XAUTHORITY");
    host.setProcessEnvironment(env);
    host.setProcessChannelMode(QProcess::SeparateChannels);
    host.start(TOVRIKA_BAR_HOST, {});
    ASSERT_TRUE(host.waitForStarted(60000));
    QString out;
    HostView view;
    const bool up = X11Session::waitFor(
        [&] {
            out += QString::fromUtf8(host.readAllStandardOutput());
            view = parse(out);
            return view.row.size() == 2 && view.buttons.size() == 2 && view.frame.isValid();
        },
        60);
    ASSERT_TRUE(up) << out.toStdString() << host.readAllStandardError().toStdString();
    EXPECT_TRUE(view.row.contains(first->processId()));
    EXPECT_TRUE(view.row.contains(second->processId()));
    EXPECT_EQ(view.frame, QRect(0, 760, 1280, 40)) << "along the bottom of the first screen";

    // The dock window and its reserved strip.
    const QString barId = dockOf(session, host.processId());
    ASSERT_FALSE(barId.isEmpty()) << session.run("wmctrl", {"-l", "-p"}).toStdString();
    EXPECT_TRUE(
        session.run("xprop", {"-id", barId, "_NET_WM_WINDOW_TYPE"}).contains("_NET_WM_WINDOW_TYPE_DOCK"));
    EXPECT_TRUE(session.run("xprop", {"-id", barId, "_NET_WM_STRUT_PARTIAL"}).contains("0, 0, 0, 40, "));

    // A click on a button of an application in the background activates its window; a click on
    // the active application's button hides it.
    auto click = [&](qint64 pid) {
        const QPoint at = view.buttons.value(int(view.row.indexOf(pid)));
        session.run("xdotool", {"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"});
    };
    const qint64 firstPid = first->processId(), secondPid = second->processId();
    const bool firstInFront = activeWindow(session) == firstId;
    const QList<std::pair<qint64, qulonglong>> order =
        firstInFront ? QList<std::pair<qint64, qulonglong>>{{secondPid, secondId}, {firstPid, firstId}}
                     : QList<std::pair<qint64, qulonglong>>{{firstPid, firstId}, {secondPid, secondId}};
    for (const auto& [pid, id] : order) {
        click(pid);
        EXPECT_TRUE(X11Session::waitFor([&] { return activeWindow(session) == id; }, 60))
            << "pid " << pid << " active " << activeWindow(session);
    }
    const qulonglong last = order.last().second;
    click(order.last().first);
    EXPECT_TRUE(X11Session::waitFor(
        [&] {
            return session.run("xprop", {"-id", QString::number(last), "_NET_WM_STATE"}).contains("HIDDEN");
        },
        60))
        << "the active application's window is minimised";
    click(order.last().first); // and back
    EXPECT_TRUE(X11Session::waitFor([&] { return activeWindow(session) == last; }, 60));

    // A maximised window stops at the bar's top edge. The window manager may resize before it
    // moves, so a reading between the two shows the new height at the old place: wait for the
    // settled frame rather than judging the first tall one.
    session.run("wmctrl", {"-r", "First window", "-b", "add,maximized_vert,maximized_horz"});
    int bottom = 0, height = 0;
    EXPECT_TRUE(X11Session::waitFor(
        [&] {
            const QString info = session.run("xwininfo", {"-id", QString::number(firstId)});
            const int y =
                QRegularExpression(R"(Absolute upper-left Y:\s+(-?\d+))").match(info).captured(1).toInt();
            height = QRegularExpression(R"(Height:\s+(\d+))").match(info).captured(1).toInt();
            bottom = y + height;
            return height > 500 && bottom >= 740 && bottom <= 760;
        },
        60))
        << "the maximised window ends at " << bottom << " (height " << height
        << "), not just above the bar at 760";

    if (qEnvironmentVariableIsSet("TOVRIKA_TASKBAR_SHOT"))
        session.run("import", {"-window", "root", qEnvironmentVariable("TOVRIKA_TASKBAR_SHOT")});

    host.terminate();
    host.waitForFinished(60000);
}

TEST(TaskbarX11, DraggingAButtonPastTheOtherReordersTheRow) {
    X11Session session(true, "1280x800");
    ASSERT_TRUE(session.started()) << session.error().toStdString();
    QProcess* first = session.startClient("First window", 400, 300, "cc3333");
    QProcess* second = session.startClient("Second window", 400, 300, "33aa33");
    ASSERT_TRUE(first && second);
    for (QProcess* p : {first, second})
        while (!p->canReadLine() && p->waitForReadyRead(60000)) {
        }

    QProcess host;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", session.display());
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.remove("XAUTHORITY");
    host.setProcessEnvironment(env);
    host.start(TOVRIKA_BAR_HOST, {});
    ASSERT_TRUE(host.waitForStarted(60000));
    QString out;
    HostView view;
    auto read = [&] {
        out += QString::fromUtf8(host.readAllStandardOutput());
        view = parse(out);
    };
    ASSERT_TRUE(X11Session::waitFor(
        [&] {
            read();
            return view.row.size() == 2 && view.buttons.size() == 2;
        },
        60))
        << out.toStdString();
    const QList<qint64> before = view.row;
    const QPoint from = view.buttons[0], to = view.buttons[1];
    auto n = [](int v) { return QString::number(v); };
    // Whether the bar shows the dragged button under the pointer at x and the other one at `other`.
    auto shows = [&](int x, qsizetype dragged, QPoint other) {
        return X11Session::waitFor(
            [&] {
                read();
                return view.buttons.size() == 2 && std::abs(view.buttons[dragged].x() - x) <= 2 &&
                       view.buttons[1 - dragged] == other;
            },
            60);
    };
    // A real press, a move past the threshold, a move past the other button's centre, a release;
    // each step once the bar has shown the one before.
    session.run("xdotool", {"mousemove", n(from.x()), n(from.y()), "mousedown", "1", "mousemove",
                            n(from.x() + 8), n(from.y())});
    ASSERT_TRUE(shows(from.x() + 8, 0, to)) << "the drag has started\n" << out.toStdString();
    session.run("xdotool", {"mousemove", n(to.x() + 12), n(to.y())});
    ASSERT_TRUE(shows(to.x() + 12, 1, from)) << "the other button made room\n" << out.toStdString();
    session.run("xdotool", {"mouseup", "1"});
    EXPECT_TRUE(X11Session::waitFor(
        [&] {
            read();
            return view.row == QList<qint64>{before[1], before[0]};
        },
        60))
        << out.toStdString();
    host.terminate();
    host.waitForFinished(60000);
}

// The bar hidden by auto-hide or behind a full-screen window comes back when the pointer is put on
// the bottom edge and goes again when it is put above the bar. The pointer is placed, not moved by a
// device, as a remote session or a tool does: the window under it hears it, no device motion does.
// Over a full-screen window, which the window manager keeps above every dock, the bar comes back on
// top of it and takes clicks, and the full-screen program keeps the focus.
TEST(TaskbarX11, HiddenBarFollowsThePointerOnTheBottomEdge) {
    struct Case {
        const char* what;
        bool autoHide;
        bool fullScreen;
    };
    for (const Case& c : {Case{"auto-hide", true, false}, Case{"full screen", false, true}}) {
        SCOPED_TRACE(c.what);
        X11Session session(true, "1280x800");
        ASSERT_TRUE(session.started()) << session.error().toStdString();
        qulonglong fullScreenId = 0;
        if (c.fullScreen) {
            QProcess* client = session.startClient("Full screen", 400, 300, "cc3333");
            ASSERT_TRUE(client);
            while (!client->canReadLine() && client->waitForReadyRead(60000)) {
            }
            const QString id = QString::fromUtf8(client->readLine()).trimmed();
            fullScreenId = id.toULongLong(nullptr, 16);
            session.run("wmctrl", {"-i", "-r", id, "-b", "add,fullscreen"});
            session.run("wmctrl", {"-i", "-a", id});
            ASSERT_TRUE(X11Session::waitFor(
                [&] {
                    return session.run("xprop", {"-id", id, "_NET_WM_STATE"}).contains("FULLSCREEN") &&
                           activeWindow(session) == fullScreenId;
                },
                60));
        }
        QProcess host;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", session.display());
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.remove("XAUTHORITY");
        if (c.autoHide) env.insert("TOVRIKA_BAR_AUTOHIDE", "1");
        host.setProcessEnvironment(env);
        host.start(TOVRIKA_BAR_HOST, {});
        ASSERT_TRUE(host.waitForStarted(60000));
        QString out;
        // Whether the last report of the host has the bar up, once it has reported at all.
        auto shown = [&]() -> std::optional<bool> {
            out += QString::fromUtf8(host.readAllStandardOutput());
            if (!out.contains("\n--\n")) return std::nullopt;
            return parse(out).frame.isValid();
        };
        // A line "name: ..." of the host's last report.
        auto reported = [&](const QString& name) {
            shown();
            const QString last = out.section("\n--\n", -2, -2);
            const auto m = QRegularExpression("(?:^|\n)" + name + ": ([^\n]*)").match(last);
            return m.hasMatch() ? m.captured(1) : QString();
        };
        auto place = [&](int y) { session.run("xdotool", {"mousemove", "640", QString::number(y)}); };
        place(300);
        EXPECT_TRUE(X11Session::waitFor([&] { return shown() == false; }, 60)) << out.toStdString();
        const qulonglong barId = dockOf(session, host.processId()).toULongLong();
        ASSERT_NE(barId, 0u);
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            place(799); // the last row of the screen
            EXPECT_TRUE(X11Session::waitFor([&] { return shown() == true; }, 30)) << out.toStdString();
            EXPECT_EQ(parse(out).frame, QRect(0, 760, 1280, 40));
            if (c.fullScreen) {
                ASSERT_TRUE(X11Session::waitFor(
                    [&] {
                        const QList<qulonglong> order = stackingOrder(session);
                        return order.contains(fullScreenId) &&
                               order.indexOf(barId) > order.indexOf(fullScreenId);
                    },
                    30))
                    << "the bar is stacked under the full-screen window";
                // A click at the clock's spot reaches the bar: its calendar opens, and closes with
                // a second click. The full-screen program keeps the focus throughout.
                const QStringList clock = reported("clock").split(' ');
                ASSERT_EQ(clock.size(), 2);
                for (const char* open : {"1", "0"}) {
                    session.run("xdotool", {"mousemove", clock[0], clock[1], "click", "1"});
                    EXPECT_TRUE(X11Session::waitFor([&] { return reported("calendar") == open; }, 30))
                        << "calendar " << open << ": " << out.toStdString();
                    EXPECT_EQ(activeWindow(session), fullScreenId);
                }
            }
            place(780); // over the bar: it stays
            place(300);
            EXPECT_TRUE(X11Session::waitFor([&] { return shown() == false; }, 30)) << out.toStdString();
        }
        if (c.fullScreen) {
            EXPECT_EQ(activeWindow(session), fullScreenId);
        }
        if (qEnvironmentVariableIsSet("TOVRIKA_TASKBAR_SHOT")) {
            place(799);
            X11Session::waitFor([&] { return shown() == true; }, 30);
            session.run("import", {"-window", "root",
                                   qEnvironmentVariable("TOVRIKA_TASKBAR_SHOT") + "-" +
                                       QString(c.what).replace(' ', '-') + ".png"});
        }
        host.terminate();
        host.waitForFinished(60000);
    }
}

// Every row the bar showed, each as its buttons' "pid:name"; a line still being written is left out.
QList<QStringList> rowsOf(const QString& out) {
    QList<QStringList> rows;
    for (const QString& line : out.left(out.lastIndexOf('\n') + 1).split('\n', Qt::SkipEmptyParts))
        if (line.startsWith("row:")) rows << line.mid(4).split(' ', Qt::SkipEmptyParts);
    return rows;
}

TEST(TaskbarX11, TheRowHasEveryWindowsApplicationButNeverTheSuite) {
    X11Session session(true, "1280x800");
    ASSERT_TRUE(session.started()) << session.error().toStdString();
    // The bar's program in a bundle of its own, as the suite runs, with a home and a bus of its own.
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString contents = tmp.path() + "/Tovrika.app/Contents";
    ASSERT_TRUE(QDir().mkpath(contents + "/MacOS"));
    ASSERT_TRUE(QFile::copy(TOVRIKA_SUITE_BAR_HOST, contents + "/MacOS/Tovrika"));
    ASSERT_TRUE(platform::PropertyList::writeFile(
        contents + "/Info.plist",
        QVariantMap{{"CFBundleIdentifier",
                     QString("com.kolbar.tovrika.bartest.p%1").arg(QCoreApplication::applicationPid())},
                    {"CFBundleName", "Tovrika"},
                    {"CFBundleExecutable", "Tovrika"}}));
    PrivateBus bus;
    const QString address = bus.start();
    ASSERT_FALSE(address.isEmpty());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DBUS_SESSION_BUS_ADDRESS", address);
    env.insert("HOME", tmp.path());
    env.insert("XDG_CONFIG_HOME", tmp.path() + "/.config");
    env.insert("XDG_DATA_HOME", tmp.path() + "/.local/share");
    env.insert("XDG_CACHE_HOME", tmp.path() + "/.cache");
    env.insert("DISPLAY", session.display());
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.remove("XAUTHORITY");
    QProcess host;
    host.setProcessEnvironment(env);
    host.start(contents + "/MacOS/Tovrika", {});
    ASSERT_TRUE(host.waitForStarted(60000));
    QString out, err;
    auto read = [&] {
        out += QString::fromUtf8(host.readAllStandardOutput());
        err += QString::fromUtf8(host.readAllStandardError());
    };
    ASSERT_TRUE(X11Session::waitFor(
        [&] {
            read();
            return !rowsOf(out).isEmpty();
        },
        60))
        << out.toStdString() << err.toStdString();
    const QString own = QRegularExpression(R"(own: (\d+))").match(out).captured(1);
    ASSERT_FALSE(own.isEmpty()) << out.toStdString();

    // Programs that name no process: one window alone, and two windows under one client leader.
    ASSERT_TRUE(session.startClient("Alone", 300, 200, "3366cc", {"nopid"}));
    ASSERT_TRUE(session.startClient("Led", 300, 200, "33aa33", {"nopid", "leader", "windows=2"}));
    const bool both = X11Session::waitFor(
        [&] {
            read();
            return rowsOf(out).last().size() == 2;
        },
        60);
    EXPECT_TRUE(both) << out.toStdString() << err.toStdString();
    const QStringList last = rowsOf(out).last();
    for (const QString& button : last)
        EXPECT_TRUE(button.endsWith(":TovrikaClient")) << out.toStdString();
    read();
    const QList<QStringList> rows = rowsOf(out);
    for (int i = 0; i < rows.size(); ++i)
        for (const QString& button : rows[i])
            EXPECT_NE(button.section(':', 0, 0), own)
                << "row " << i << ": " << rows[i].join(' ').toStdString();
    host.terminate();
    host.waitForFinished(60000);
}

} // namespace
} // namespace tovrika::test
