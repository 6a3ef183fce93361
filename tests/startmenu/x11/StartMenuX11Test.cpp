// The start menu on a real X server with openbox: the start button opens it above the bar, the
// "All programs" flyout lists a test application from a temporary XDG data folder, and a click on
// its row starts the application's program; its "Search apps…" row opens the launcher, where a
// search finds the same application and Return starts it. Resting on a folder row opens its
// flyout and Escape closes the menu. A right click on a row opens the row's context menu.
#include "X11Session.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>

namespace tovrika::test {
namespace {

struct HostView {
    QRect bar, menu;
    QPoint start;
    QList<std::pair<QString, QPoint>> rows, flyout, context;
    QString launcher; // "", "open" or "active"
    QPoint at(const QList<std::pair<QString, QPoint>>& list, const QString& prefix) const {
        for (const auto& [title, point] : list)
            if (title.startsWith(prefix)) return point;
        return {};
    }
    QStringList titles(const QList<std::pair<QString, QPoint>>& list) const {
        QStringList out;
        for (const auto& entry : list)
            out << entry.first;
        return out;
    }
};

HostView parse(const QString& out) {
    HostView v;
    const QStringList blocks = out.split("--\n", Qt::SkipEmptyParts);
    if (blocks.isEmpty()) return v;
    for (const QString& line : blocks.last().split('\n', Qt::SkipEmptyParts)) {
        const QStringList f = line.split(' ');
        auto rect = [&] { return QRect(f[1].toInt(), f[2].toInt(), f[3].toInt(), f[4].toInt()); };
        if (f[0] == "bar:" && f.size() == 5) v.bar = rect();
        if (f[0] == "menu:" && f.size() == 5) v.menu = rect();
        if (f[0] == "launcher:" && f.size() == 2) v.launcher = f[1];
        if (f[0] == "start:" && f.size() == 3) v.start = QPoint(f[1].toInt(), f[2].toInt());
        if ((f[0] == "row:" || f[0] == "flyout:" || f[0] == "context:") && f.size() >= 4)
            (f[0] == "row:"      ? v.rows
             : f[0] == "flyout:" ? v.flyout
                                 : v.context)
                .append({QStringList(f.mid(3)).join(' '), QPoint(f[1].toInt(), f[2].toInt())});
    }
    return v;
}

// The pids the launched test program wrote, one line per start.
QList<qint64> startedPids(const QString& pidFile) {
    QList<qint64> out;
    QFile f(pidFile);
    if (!f.open(QIODevice::ReadOnly)) return out;
    QList<QByteArray> lines = f.readAll().split('\n');
    lines.removeLast(); // empty, or a line still being written
    for (const QByteArray& line : lines)
        out << line.toLongLong();
    return out;
}

// The host on a display of its own, with one test application in a temporary XDG data folder:
// a harmless program that tells its pid through a file, so the test knows exactly what it started.
class StartMenuX11 : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(session.started()) << session.error().toStdString();
        ASSERT_TRUE(QDir().mkpath(data.filePath("applications")));
        const QString program = data.filePath("test-app.sh");
        QFile script(program);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(("#!/bin/sh\necho $$ >> '" + pidFile + "'\nexec sleep 60\n").toUtf8());
        script.close();
        ASSERT_TRUE(script.setPermissions(script.permissions() | QFileDevice::ExeOwner));
        QFile entry(data.filePath("applications/tovrika-test-app.desktop"));
        ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
        entry.write(("[Desktop Entry]\nType=Application\nName=Tovrika Test App\nExec=" + program +
                     "\nCategories=Utility;\n")
                        .toUtf8());
        entry.close();

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", session.display());
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("XDG_DATA_HOME", data.path());
        env.insert("XDG_DATA_DIRS", data.filePath("system")); // no system entries: a short list
        env.remove("XAUTHORITY");
        host.setProcessEnvironment(env);
        host.start(TOVRIKA_STARTMENU_HOST, {});
        ASSERT_TRUE(host.waitForStarted(60000));
    }
    void TearDown() override {
        host.terminate();
        host.waitForFinished(60000);
    }
    bool waitView(const std::function<bool()>& ready, double seconds = 60) {
        return X11Session::waitFor(
            [&] {
                out += QString::fromUtf8(host.readAllStandardOutput());
                view = parse(out);
                return ready();
            },
            seconds);
    }
    void click(const QPoint& at, const char* button = "1") {
        session.run("xdotool",
                    {"mousemove", QString::number(at.x()), QString::number(at.y()), "click", button});
    }
    std::string report() { return out.toStdString() + host.readAllStandardError().toStdString(); }

    X11Session session{true, "1280x800"};
    QTemporaryDir data;
    const QString pidFile = data.filePath("app.pids");
    QProcess host;
    QString out;
    HostView view;
};

TEST_F(StartMenuX11, StartButtonOpensTheMenuAboveTheBarAndARowLaunchesTheApplication) {
    ASSERT_TRUE(waitView([&] { return view.bar.isValid() && !view.start.isNull(); }, 60))
        << out.toStdString() << host.readAllStandardError().toStdString();

    click(view.start);
    ASSERT_TRUE(waitView([&] { return view.menu.isValid() && !view.rows.isEmpty(); }))
        << out.toStdString() << host.readAllStandardError().toStdString();
    EXPECT_EQ(view.menu.x(), 8);
    EXPECT_EQ(view.menu.y() + view.menu.height(), view.bar.y() - 8) << "8 points above the bar";
    EXPECT_EQ(view.menu.width(), 320);
    EXPECT_EQ(view.rows.first().first, "All programs   ▸");

    if (qEnvironmentVariableIsSet("TOVRIKA_STARTMENU_SHOT")) {
        click(view.rows.first().second);
        waitView([&] { return !view.flyout.isEmpty(); });
        session.run("import", {"-window", "root", qEnvironmentVariable("TOVRIKA_STARTMENU_SHOT")});
        click(view.rows.first().second);
        waitView([&] { return view.flyout.isEmpty(); });
    }

    click(view.rows.first().second);
    ASSERT_TRUE(waitView([&] { return !view.flyout.isEmpty(); })) << out.toStdString();
    QPoint appRow;
    for (const auto& [title, at] : view.flyout)
        if (title == "Tovrika Test App") appRow = at;
    ASSERT_FALSE(appRow.isNull()) << out.toStdString();
    EXPECT_TRUE(startedPids(pidFile).isEmpty());
    click(appRow);
    EXPECT_TRUE(waitView([&] { return !view.menu.isValid(); })) << "launching closes the menu";
    QList<qint64> running;
    EXPECT_TRUE(X11Session::waitFor(
        [&] {
            running = startedPids(pidFile);
            return running.size() == 1;
        },
        60))
        << "the test application's program runs";
    for (qint64 pid : running)
        ::kill(pid_t(pid), SIGTERM);

    // "Search apps…" closes the menu and opens the launcher; typing finds the entry and Return
    // starts it.
    click(view.start);
    ASSERT_TRUE(waitView([&] { return view.menu.isValid(); }));
    QPoint search;
    for (const auto& [title, at] : view.rows)
        if (title == QStringLiteral("Search apps…")) search = at;
    ASSERT_FALSE(search.isNull()) << out.toStdString();
    click(search);
    ASSERT_TRUE(waitView([&] { return !view.menu.isValid() && view.launcher == "active"; }))
        << out.toStdString();
    session.run("xdotool", {"type", "--delay", "40", "Tovrika Test"});
    session.run("xdotool", {"key", "Return"});
    EXPECT_TRUE(waitView([&] { return view.launcher.isEmpty(); })) << "launching closes the launcher";
    EXPECT_TRUE(X11Session::waitFor(
        [&] {
            running = startedPids(pidFile);
            return running.size() == 2;
        },
        60))
        << "the application found by the search runs";
    if (running.size() == 2) ::kill(pid_t(running[1]), SIGTERM);

    // A click outside the open menu, on the desktop, closes it.
    click(view.start);
    ASSERT_TRUE(waitView([&] { return view.menu.isValid(); }));
    click(QPoint(900, 300));
    EXPECT_TRUE(waitView([&] { return !view.menu.isValid(); }));

    // With another program's window active, resting on "All programs" opens its flyout, and
    // Escape, held as a person holds a key, closes the menu: the menu holds the keyboard while it
    // is open, as no window of its program is active.
    ASSERT_TRUE(session.startClient("Focused elsewhere", 300, 200, "33aa33"));
    click(view.start);
    ASSERT_TRUE(waitView([&] { return view.menu.isValid() && !view.rows.isEmpty(); }, 30));
    const QPoint all = view.rows.first().second;
    session.run("xdotool", {"mousemove", QString::number(all.x() - 20), QString::number(all.y())});
    session.run("xdotool", {"mousemove", QString::number(all.x()), QString::number(all.y())});
    EXPECT_TRUE(waitView([&] { return !view.flyout.isEmpty(); }, 30)) << "resting opens the flyout";
    session.run("xdotool", {"keydown", "Escape"});
    X11Session::waitFor([] { return false; }, 0.12);
    session.run("xdotool", {"keyup", "Escape"});
    EXPECT_TRUE(waitView([&] { return !view.menu.isValid() && view.flyout.isEmpty(); }, 30))
        << "Escape closes the menu and its flyout";
}

// A right click on a row opens the row's context menu, with another program's window active as a
// person's is: on the home folder, on an application in the "All programs" flyout, on a favourite.
// Its entries work: "Copy path" puts the home folder's path on the clipboard and leaves the menu
// open; the favourite entry takes the application out of its category folder, then makes it a
// favourite row, whose own menu offers "Remove from favorites". Escape closes a context menu
// alone; the next Escape closes the start menu.
TEST_F(StartMenuX11, ARightClickOnARowOpensItsContextMenu) {
    auto entries = [&] { return view.titles(view.context).join('|').toStdString(); };
    auto openContextMenu = [&](const QPoint& row) {
        click(row, "3");
        return waitView([&] { return !view.context.isEmpty(); });
    };
    auto pick = [&](const QString& entry) {
        click(view.at(view.context, entry));
        return waitView([&] { return view.context.isEmpty(); });
    };
    auto flyoutApp = [&] {
        if (view.at(view.flyout, "Tovrika Test App").isNull()) click(view.at(view.rows, "All programs"));
        waitView([&] { return !view.at(view.flyout, "Tovrika Test App").isNull(); });
        return view.at(view.flyout, "Tovrika Test App");
    };
    ASSERT_TRUE(waitView([&] { return view.bar.isValid() && !view.start.isNull(); }, 60)) << report();
    ASSERT_TRUE(session.startClient("Focused elsewhere", 300, 200, "33aa33"));
    click(view.start);
    ASSERT_TRUE(waitView([&] { return view.menu.isValid() && !view.rows.isEmpty(); })) << report();

    const QString home = QDir::homePath();
    const QPoint homeRow = view.at(view.rows, QFileInfo(home).fileName() + " ");
    ASSERT_FALSE(homeRow.isNull()) << report();
    ASSERT_TRUE(openContextMenu(homeRow)) << "no context menu on the home folder\n" << report();
    EXPECT_EQ(entries(), "Open enclosing folder|Copy path|Get Info|New folder");
    ASSERT_TRUE(pick("Copy path")) << report();
    EXPECT_EQ(session.run("xclip", {"-o", "-selection", "clipboard"}).toStdString(), home.toStdString());
    EXPECT_TRUE(view.menu.isValid()) << "Copy path leaves the menu open";

    // The application sits in its category folder, which counts as a favourite.
    QPoint app = flyoutApp();
    ASSERT_FALSE(app.isNull()) << report();
    ASSERT_TRUE(openContextMenu(app)) << "no context menu on a flyout row\n" << report();
    EXPECT_EQ(entries(), "Remove from favorites|Add to folder|Open enclosing folder|Copy path|Get Info");
    ASSERT_TRUE(pick("Remove from favorites")) << report();
    app = flyoutApp();
    ASSERT_FALSE(app.isNull()) << report();
    ASSERT_TRUE(openContextMenu(app)) << report();
    EXPECT_EQ(view.titles(view.context).value(0).toStdString(), "Add to favorites");
    ASSERT_TRUE(pick("Add to favorites")) << report();
    ASSERT_TRUE(waitView([&] { return !view.at(view.rows, "Tovrika Test App").isNull(); }))
        << "no favourite row\n"
        << report();

    ASSERT_TRUE(openContextMenu(view.at(view.rows, "Tovrika Test App"))) << "no context menu on a favourite\n"
                                                                         << report();
    EXPECT_EQ(view.titles(view.context).value(0).toStdString(), "Remove from favorites");
    session.run("xdotool", {"key", "Escape"});
    EXPECT_TRUE(waitView([&] { return view.context.isEmpty(); })) << report();
    EXPECT_TRUE(view.menu.isValid()) << "Escape closed the start menu with its context menu";
    session.run("xdotool", {"key", "Escape"});
    EXPECT_TRUE(waitView([&] { return !view.menu.isValid(); })) << "the start menu did not get its keys back";
    EXPECT_TRUE(startedPids(pidFile).isEmpty()) << "no click launched the application";
}

} // namespace
} // namespace tovrika::test
