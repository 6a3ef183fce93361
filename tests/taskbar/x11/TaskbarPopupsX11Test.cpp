// The bar's popups on a real X server with openbox: a click on the clock opens the calendar and a
// second one closes it; the downloads item opens the list of the download folder, and a click
// anywhere else closes it.
#include "X11Session.h"

#include <QDir>
#include <QFile>
#include <QPoint>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace tovrika::test {
namespace {

// The last state block the host printed, as "key: value" lines.
QMap<QString, QString> lastBlock(const QString& out) {
    QMap<QString, QString> v;
    const QStringList blocks = out.split("\n--\n", Qt::SkipEmptyParts);
    if (blocks.isEmpty()) return v;
    for (const QString& line : blocks.last().split('\n')) {
        const qsizetype colon = line.indexOf(": ");
        if (colon > 0) v.insert(line.left(colon), line.mid(colon + 2));
    }
    return v;
}

TEST(TaskbarPopupsX11, ClockAndDownloadsPopupsOpenAndClose) {
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    QDir().mkpath(downloads);
    QFile f(QDir(downloads).filePath("report.pdf"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();

    X11Session session(true, "1280x800");
    ASSERT_TRUE(session.started()) << session.error().toStdString();
    QProcess host;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", session.display());
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.remove("XAUTHORITY");
    host.setProcessEnvironment(env);
    host.start(TOVRIKA_BAR_HOST, {});
    ASSERT_TRUE(host.waitForStarted(60000));
    QString out;
    QMap<QString, QString> state;
    auto waitFor = [&](const QString& key, const QString& value) {
        return X11Session::waitFor(
            [&] {
                out += QString::fromUtf8(host.readAllStandardOutput());
                state = lastBlock(out);
                return state.value(key) == value;
            },
            60);
    };
    ASSERT_TRUE(waitFor("calendar", "0") && state.contains("clock") && state.contains("downloads-item"))
        << out.toStdString() << host.readAllStandardError().toStdString();
    const QStringList clock = state.value("clock").split(' ');
    const QStringList item = state.value("downloads-item").split(' ');
    auto click = [&](const QString& x, const QString& y) {
        session.run("xdotool", {"mousemove", x, y, "click", "1"});
    };

    click(clock[0], clock[1]);
    EXPECT_TRUE(waitFor("calendar", "1")) << out.toStdString();
    // A closing click that reopened would show by the time a later click has been handled: the
    // next click is the barrier, no pause.
    click(clock[0], clock[1]); // closes it, and does not open a new one
    EXPECT_TRUE(waitFor("calendar", "0")) << out.toStdString();

    click(item[0], item[1]);
    EXPECT_TRUE(waitFor("downloads", "1")) << out.toStdString();
    EXPECT_EQ(state.value("calendar"), "0") << "still closed";
    click("600", "300"); // on the desktop, outside the popup
    EXPECT_TRUE(waitFor("downloads", "0")) << out.toStdString();
    click(item[0], item[1]);
    EXPECT_TRUE(waitFor("downloads", "1")) << out.toStdString();
    click(item[0], item[1]); // the item toggles it closed
    EXPECT_TRUE(waitFor("downloads", "0")) << out.toStdString();
    click(clock[0], clock[1]);
    EXPECT_TRUE(waitFor("calendar", "1")) << out.toStdString();
    EXPECT_EQ(state.value("downloads"), "0") << "still closed";

    host.terminate();
    host.waitForFinished(60000);
}

// The window guard with the real window system: the frontmost application's window moved over the
// bar is lifted so that its bottom edge meets the bar's top.
TEST(TaskbarPopupsX11, TheGuardLiftsAWindowMovedOverTheBar) {
    X11Session session(true, "1280x800");
    ASSERT_TRUE(session.started()) << session.error().toStdString();
    QProcess* client = session.startClient("Guarded window", 400, 300, "3366cc");
    ASSERT_TRUE(client);
    // The line may have come with the client's start already.
    while (!client->canReadLine() && client->waitForReadyRead(60000)) {
    }
    const QString id =
        QString::number(QString::fromUtf8(client->readLine()).trimmed().toULongLong(nullptr, 16));
    QProcess host;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", session.display());
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.remove("XAUTHORITY");
    host.setProcessEnvironment(env);
    host.start(TOVRIKA_BAR_HOST, {});
    ASSERT_TRUE(host.waitForStarted(60000));
    QString out;
    ASSERT_TRUE(X11Session::waitFor(
        [&] {
            out += QString::fromUtf8(host.readAllStandardOutput());
            return lastBlock(out).contains("frame");
        },
        60));
    auto bottom = [&] {
        const QString info = session.run("xwininfo", {"-id", id});
        const int y =
            QRegularExpression(R"(Absolute upper-left Y:\s+(-?\d+))").match(info).captured(1).toInt();
        const int h = QRegularExpression(R"(Height:\s+(\d+))").match(info).captured(1).toInt();
        return y + h;
    };
    session.run("wmctrl", {"-a", "Guarded window"});
    session.run("xdotool", {"windowmove", id, "100", "480"}); // 20 points into the 40-point bar
    ASSERT_TRUE(X11Session::waitFor([&] { return bottom() > 770; }, 60)) << bottom();
    EXPECT_TRUE(X11Session::waitFor([&] { return bottom() <= 760 && bottom() >= 740; }, 60)) << bottom();
    // The guard did it, not the window manager.
    QFile log(qEnvironmentVariable("XDG_CACHE_HOME") + "/Tovrika/tovrika-zoom.log"); // the host's log
    ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << log.fileName().toStdString();
    const QByteArray lines = log.readAll();
    EXPECT_TRUE(lines.contains("guard: LIFTING (confirmed 2nd tick)")) << lines.toStdString();
    host.terminate();
    host.waitForFinished(60000);
}

} // namespace
} // namespace tovrika::test
