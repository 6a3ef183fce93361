// "Pick from screen" in the stand-alone calculator on a real X server with a window manager: the
// colour of another program's window is sampled from the frozen screen and remembered, and
// Escape leaves the memory alone.
#include "X11Session.h"
#include "platform/PropertyList.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using tovrika::test::X11Session;

namespace {

// The client area in root coordinates (xwininfo: the window manager's frame left out).
QRect geometryOf(const X11Session& s, const QString& name) {
    const QString id =
        s.run("xdotool", {"search", "--onlyvisible", "--name", name}).split('\n').value(0).trimmed();
    if (id.isEmpty()) return {};
    const QString info = s.run("xwininfo", {"-id", id});
    const auto number = [&info](const char* label) {
        const QRegularExpression re(QString("%1:\\s+(-?\\d+)").arg(QLatin1String(label)));
        const auto m = re.match(info);
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    };
    return QRect(number("Absolute upper-left X"), number("Absolute upper-left Y"), number("Width"),
                 number("Height"));
}

QStringList memory(const QString& plist) {
    const auto v = tovrika::platform::PropertyList::readFile(plist);
    return v ? v->toMap().value("calcColorMemory").toStringList() : QStringList();
}

} // namespace

TEST(ColorPickX11, AClickTakesAnotherWindowsColourAndEscapeNothing) {
    if (QStandardPaths::findExecutable("xdotool").isEmpty()) GTEST_SKIP() << "needs xdotool";
    X11Session s(true, "1280x1024");
    ASSERT_TRUE(s.started()) << s.error().toStdString();
    ASSERT_NE(s.startClient("Swatch", 160, 160, "cc3366"), nullptr);
    ASSERT_TRUE(X11Session::waitFor([&] { return !geometryOf(s, "Swatch").isEmpty(); }));

    QTemporaryDir home;
    const QString prefs = home.path() + "/.config/Tovrika/Preferences";
    ASSERT_TRUE(QDir().mkpath(prefs));
    const QString plist = prefs + "/com.kolbar.ostrevan-calculator.plist";
    {
        QFile f(plist);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>calcLastMode</key><integer>10</integer></dict></plist>
)");
    }
    const QString exe =
        tovrika::test::bundlesDir() + "/Ostrevan Calculator.app/Contents/MacOS/Ostrevan Calculator";
    ASSERT_TRUE(QFileInfo(exe).isExecutable());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", s.display());
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("HOME", home.path());
    env.insert("XDG_CONFIG_HOME", home.path() + "/.config");
    env.insert("XDG_DATA_HOME", home.path() + "/.local/share");
    QProcess app;
    struct Ender {
        QProcess& p;
        ~Ender() {
            p.terminate();
            if (!p.waitForFinished(60000)) {
                p.kill();
                p.waitForFinished(60000);
            }
        }
    } ender{app};
    app.setProcessEnvironment(env);
    app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    app.start(exe, {});
    ASSERT_TRUE(app.waitForStarted(60000));
    QRect calc;
    ASSERT_TRUE(X11Session::waitFor(
        [&] {
            calc = geometryOf(s, "Ostrevan Calculator");
            return calc.width() >= 600 && calc.height() >= 600; // the colour mode scrolls inside it
        },
        60));
    X11Session::waitFor([] { return false; }, 1.0); // the layout settles
    calc = geometryOf(s, "Ostrevan Calculator");
    // The other program's window beside the calculator.
    s.run("xdotool", {"search", "--name", "Swatch", "windowmove", QString::number(calc.right() + 40), "100"});
    QRect swatch;
    ASSERT_TRUE(X11Session::waitFor([&] {
        swatch = geometryOf(s, "Swatch");
        return !swatch.isEmpty() && !calc.intersects(swatch);
    }));

    // "Pick from screen" sits under the pickers, which stand one under the other (356 points) at
    // the window's first width: 510 points below the top of the client area (its menu bar
    // included).
    const auto clickPick = [&] {
        s.run("xdotool",
              {"mousemove", QString::number(calc.x() + 185), QString::number(calc.y() + 510), "click", "1"});
        X11Session::waitFor([] { return false; }, 1.5);
    };
    const auto overlayShown = [&] {
        return !s.run("xdotool", {"search", "--onlyvisible", "--name", "Tovrika screen sampler"}).isEmpty();
    };
    const QPoint over = swatch.center();
    clickPick();
    ASSERT_TRUE(X11Session::waitFor(overlayShown)) << "the pick started";
    s.run("xdotool", {"mousemove", QString::number(over.x()), QString::number(over.y())});
    X11Session::waitFor([] { return false; }, 0.5);
    s.run("xdotool", {"key", "Escape"});
    EXPECT_TRUE(X11Session::waitFor([&] { return !overlayShown(); })) << "Escape ends the pick";
    EXPECT_TRUE(memory(plist).isEmpty()) << memory(plist).join(' ').toStdString();

    clickPick();
    ASSERT_TRUE(X11Session::waitFor(overlayShown));
    s.run("xdotool", {"mousemove", QString::number(over.x()), QString::number(over.y())});
    X11Session::waitFor([] { return false; }, 0.5);
    s.run("xdotool", {"click", "1"});
    EXPECT_TRUE(X11Session::waitFor([&] { return memory(plist) == QStringList{"#CC3366"}; }, 60))
        << memory(plist).join(' ').toStdString();
    EXPECT_TRUE(X11Session::waitFor([&] { return !overlayShown(); }));
}
