// Another program's tray icon in the bar on a real X server and a private session bus: the bar acts
// as the StatusNotifierWatcher, shows the test tray program's icon, and a press on its mirrored
// menu, shown by one click, reaches that program with the picked entry.
#include "X11Session.h"
#include "support/PrivateBus.h"

#include <QFileInfo>
#include <QPoint>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace tovrika::test {
namespace {

struct Seen {
    QMap<QString, QPoint> tray; // key -> centre
    QMap<QString, QPoint> menu; // title -> centre
};

Seen lastBlock(const QString& out) {
    Seen s;
    const QStringList blocks = out.split("\n--\n", Qt::SkipEmptyParts);
    if (blocks.isEmpty()) return s;
    for (const QString& line : blocks.last().split('\n')) {
        const QStringList f = line.split(' ');
        if (f.size() < 4) continue;
        const QPoint at(f[1].toInt(), f[2].toInt());
        const QString rest = QStringList(f.mid(3)).join(' ');
        if (f[0] == "tray:") s.tray.insert(rest, at);
        if (f[0] == "menu:") s.menu.insert(rest, at);
    }
    return s;
}

class TrayX11 : public ::testing::Test {
protected:
    void SetUp() override {
        address = bus.start();
        ASSERT_FALSE(address.isEmpty());
    }
    void TearDown() override {
        for (QProcess* p : {&host, &program}) {
            p->terminate();
            if (!p->waitForFinished(3000)) p->kill();
        }
        bus.stop();
    }
    QProcessEnvironment env(const X11Session& session) const {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert("DISPLAY", session.display());
        e.insert("QT_QPA_PLATFORM", "xcb");
        e.insert("DBUS_SESSION_BUS_ADDRESS", address);
        e.remove("XAUTHORITY");
        return e;
    }
    QProcess host, program;
    test::PrivateBus bus;
    QString address;
};

TEST_F(TrayX11, AnotherProgramsTrayIconShowsAndItsMirroredMenuEntryReachesIt) {
    X11Session session(true, "1280x800");
    ASSERT_TRUE(session.started()) << session.error().toStdString();
    host.setProcessEnvironment(env(session));
    host.start(TOVRIKA_BAR_HOST, {});
    ASSERT_TRUE(host.waitForStarted(5000));
    program.setProcessEnvironment(env(session));
    program.start(TOVRIKA_TRAY_PROGRAM, {});
    ASSERT_TRUE(program.waitForStarted(5000));

    QString out, said;
    Seen seen;
    auto poll = [&] {
        out += QString::fromUtf8(host.readAllStandardOutput());
        said += QString::fromUtf8(program.readAllStandardOutput());
        seen = lastBlock(out);
    };
    const QString key = "app:" + QFileInfo(TOVRIKA_TRAY_PROGRAM).canonicalFilePath();
    ASSERT_TRUE(X11Session::waitFor(
        [&] {
            poll();
            return seen.tray.contains(key);
        },
        15))
        << "program said: " << said.toStdString() << "\nbar: " << out.right(2000).toStdString()
        << host.readAllStandardError().toStdString();
    EXPECT_TRUE(said.contains("registered")) << said.toStdString();

    auto click = [&](QPoint at) {
        session.run("xdotool", {"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"});
    };
    // One click reads the real menu and shows it at the icon as soon as the read answers.
    click(seen.tray.value(key));
    ASSERT_TRUE(X11Session::waitFor(
        [&] {
            poll();
            return seen.menu.contains("Say hello") && seen.menu.contains("Show status");
        },
        5))
        << out.right(2000).toStdString();
    EXPECT_LT(seen.menu.value("Say hello").y(), seen.tray.value(key).y()) << "above the icon";
    if (qEnvironmentVariableIsSet("TOVRIKA_TRAY_SHOT"))
        session.run("import", {"-window", "root", qEnvironmentVariable("TOVRIKA_TRAY_SHOT")});

    click(seen.menu.value("Say hello"));
    EXPECT_TRUE(X11Session::waitFor(
        [&] {
            poll();
            return said.contains("clicked 1 Say hello");
        },
        5))
        << "program said: " << said.toStdString();
    EXPECT_FALSE(said.contains("clicked 3")) << said.toStdString();

    // The program quits: its icon leaves the tray.
    program.terminate();
    program.waitForFinished(3000);
    EXPECT_TRUE(X11Session::waitFor(
        [&] {
            poll();
            return !seen.tray.contains(key);
        },
        5));
    host.terminate(); // while its display is still there
    host.waitForFinished(5000);
}

} // namespace
} // namespace tovrika::test
