// The built switcher-only edition and the stand-alone calculator, two programs side by side on one
// display with openbox and an us,ru keymap: keys typed through XTest into the calculator's console
// line reach it as typed, and the same keys in an ordinary text window are switched.
#include "X11Session.h"
#include "support/CalculatorHome.h"
#include "support/PrivateBus.h"
#include "support/PrivateHome.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

// Readable QString values in test failures.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace tovrika::test {
namespace {

// One started program, ended when the test ends.
struct Program {
    std::unique_ptr<QProcess> process = std::make_unique<QProcess>();
    QByteArray out, err;
    bool running() const { return process->state() == QProcess::Running; }
    void read() {
        out += process->readAllStandardOutput();
        err += process->readAllStandardError();
    }
    ~Program() {
        if (!running()) return;
        process->terminate();
        if (!process->waitForFinished(10000)) process->kill();
        process->waitForFinished(5000);
    }
};

TEST(SwitcherBesideTheCalculator, TheConsoleLineGetsKeysAsTypedAndOtherWindowsAreSwitched) {
    X11Session session;
    if (!session.started()) GTEST_SKIP() << "no Xvfb with openbox: " << session.error().toStdString();
    session.run("setxkbmap", {"-layout", "us,ru"});
    PrivateBus bus;
    const QString address = bus.start();
    ASSERT_FALSE(address.isEmpty()) << "dbus-daemon did not start";
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    ASSERT_TRUE(startCalculatorInConsole(home.path()));
    const QProcessEnvironment env = privateSessionEnvironment(home.path(), session.display(), address);
    auto start = [&](Program& p, const QString& exe, const QStringList& args) {
        p.process->setProcessEnvironment(env);
        p.process->start(exe, args);
        return p.process->waitForStarted(60000);
    };

    Program switcher, calculator, textWindow;
    ASSERT_TRUE(start(switcher, bundlesDir() + "/Quorrin.app/Contents/MacOS/Quorrin", {}));
    ASSERT_TRUE(X11Session::waitFor([&] {
        switcher.read();
        return switcher.err.contains("event tap started") || !switcher.running();
    })) << switcher.err.toStdString();
    ASSERT_TRUE(switcher.err.contains("event tap started")) << switcher.err.toStdString();
    ASSERT_TRUE(start(textWindow, TOVRIKA_X11_TEXT_WINDOW, {"Tovrika text", "line"}));
    ASSERT_TRUE(
        start(calculator, bundlesDir() + "/Ostrevan Calculator.app/Contents/MacOS/Ostrevan Calculator", {}));

    auto windowOf = [&](const Program& p, const QString& title) {
        return session
            .run("xdotool", {"search", "--onlyvisible", "--pid", QString::number(p.process->processId()),
                             "--name", title})
            .section('\n', 0, 0)
            .trimmed();
    };
    QString calculatorWindow, editorWindow;
    ASSERT_TRUE(X11Session::waitFor([&] {
        calculatorWindow = windowOf(calculator, "^Ostrevan Calculator$");
        editorWindow = windowOf(textWindow, "^Tovrika text$");
        return !calculatorWindow.isEmpty() && !editorWindow.isEmpty();
    })) << "calculator "
        << calculatorWindow.toStdString() << ", text window " << editorWindow.toStdString();

    const QStringList typed = {"key", "--delay", "20", "r", "space", "equal", "space", "3", "Return"};
    session.run("xdotool", {"windowactivate", "--sync", calculatorWindow});
    // The console line has the focus and the calculator's window says so.
    QString said;
    ASSERT_TRUE(X11Session::waitFor([&] {
        said = session.run("xprop", {"-id", calculatorWindow, "_TOVRIKA_CODE_FOCUS"}).trimmed();
        return said.endsWith("= 1");
    })) << said.toStdString();
    session.run("xdotool", typed);
    EXPECT_TRUE(X11Session::waitFor([&] { return !savedConsoleHistory(home.path()).isEmpty(); }));
    EXPECT_EQ(savedConsoleHistory(home.path()), QStringList{"r = 3"});

    // The switcher is at work: in the text window the same keys are switched.
    session.run("xdotool", {"windowactivate", "--sync", editorWindow});
    session.run("xdotool", typed);
    QString text;
    EXPECT_TRUE(X11Session::waitFor([&] {
        textWindow.read();
        const qsizetype last = textWindow.out.lastIndexOf("text:");
        text = last < 0 ? QString() : QString::fromUtf8(textWindow.out.mid(last + 5)).section('\n', 0, 0);
        return text == QString::fromUtf8("к = 3");
    })) << text.toStdString();
    EXPECT_TRUE(switcher.running()) << switcher.err.toStdString();
}

} // namespace
} // namespace tovrika::test
