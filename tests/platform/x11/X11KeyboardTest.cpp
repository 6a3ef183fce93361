// The keyboard backend on a private X server with openbox and an us,ru XKB keymap: keys typed with
// xdotool into a text window of the tests' own pass through the event tap, the layout switcher
// retypes through XTest, and grabbed hotkeys never reach the window.
#include "platform/x11/X11Keyboard.h"
#include "KeyboardDevices.h"
#include "X11Session.h"
#include "app/AppMode.h"
#include "app/Settings.h"
#include "keyboard/EventSynthesizer.h"
#include "keyboard/EventTap.h"
#include "platform/EditActions.h"
#include "platform/KeyCodes.h"
#include "platform/linux/QtScheduler.h"
#include "platform/sim/SimPasteboard.h"
#include "platform/sim/SimSounds.h"
#include "platform/x11/X11CodeFields.h"
#include "shell/GlobalHotkeys.h"
#include "support/CalculatorHome.h"
#include "support/KeyboardServicesInstalled.h"
#include "support/PrivateBus.h"
#include "support/PrivateHome.h"
#include "support/SimFixture.h"
#include "support/TestPaths.h"
#include "support/doubles/RecordingClipboardActions.h"
#include "support/doubles/RecordingTaskbarControl.h"
#include "ui/CodeInput.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <ostream>
#include <thread>
#include <xcb/xinput.h>
#include <xcb/xtest.h>
// The XKB header names a member "explicit".
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

// Readable QString values in test failures.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

using namespace tovrika;
using namespace tovrika::platform;
using tovrika::test::lockedModifiers;
using tovrika::test::PrivateBus;
using tovrika::test::privateSessionEnvironment;
using tovrika::test::savedConsoleHistory;
using tovrika::test::startCalculatorInConsole;
using tovrika::test::Typist;
using tovrika::test::X11Session;
using tovrika::test::xdotoolStrokes;

namespace {

// The session's CLIPBOARD selection through xclip, which serves what it was given until another
// client takes the selection.
class XclipPasteboard : public Pasteboard {
public:
    explicit XclipPasteboard(QString display) : display_(std::move(display)) {}
    qint64 changeCount() const override { return changes_; }
    QList<Item> items() const override {
        QProcess p;
        p.setProcessEnvironment(environment());
        p.start("xclip", {"-selection", "clipboard", "-o"});
        p.waitForFinished(60000);
        if (p.exitCode() != 0) return {};
        return {Item{{plainText, p.readAllStandardOutput()}}};
    }
    void clearContents() override { write({}); }
    void writeItems(const QList<Item>& items) override {
        write(items.isEmpty() ? QByteArray() : items.first().value(plainText));
    }

private:
    QProcessEnvironment environment() const {
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", display_);
        return env;
    }
    void write(const QByteArray& data) {
        QProcess p;
        p.setProcessEnvironment(environment());
        p.start("xclip", {"-selection", "clipboard", "-i"});
        p.waitForStarted(60000);
        p.write(data);
        p.closeWriteChannel();
        p.waitForFinished(60000);
        // xclip serves the selection from a child it forks: wait until that child owns it, as a
        // real pasteboard owns its contents when the write returns. Otherwise it can take the
        // selection back after the window under test has copied.
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 60000 && readClipboard() != std::optional<QByteArray>(data))
            QThread::msleep(5);
        ++changes_;
    }
    // Nothing while no program owns the clipboard.
    std::optional<QByteArray> readClipboard() const {
        QProcess p;
        p.setProcessEnvironment(environment());
        p.start("xclip", {"-selection", "clipboard", "-o"});
        p.waitForFinished(60000);
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return std::nullopt;
        return p.readAllStandardOutput();
    }
    QString display_;
    qint64 changes_ = 0;
};

// An input tool of its own connection: it posts keys through the XTEST device and locks XKB groups,
// each step handled by the server before it returns.
class InputTool {
public:
    explicit InputTool(const QString& display) {
        c_ = xcb_connect(display.toLatin1().constData(), nullptr);
        if (!xcb_connection_has_error(c_))
            free(xcb_xkb_use_extension_reply(c_, xcb_xkb_use_extension(c_, 1, 0), nullptr));
    }
    ~InputTool() { xcb_disconnect(c_); }
    void key(quint8 keycode, bool down) {
        xcb_test_fake_input(c_, down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, keycode, XCB_CURRENT_TIME, XCB_NONE,
                            0, 0, 0);
        sync();
    }
    void lockGroup(int group) {
        xcb_xkb_latch_lock_state(c_, XCB_XKB_ID_USE_CORE_KBD, 0, 0, 1, uint8_t(group), 0, 0, 0);
        sync();
    }

private:
    void sync() { free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr)); }
    xcb_connection_t* c_ = nullptr;
};

// X11 key codes of the US keys; a Cyrillic letter is typed on its key of the Russian layout.
quint8 keycodeFor(QChar c) {
    static const QString latin = "qwertyuiop[]asdfghjkl;'zxcvbnm,.";
    static const QString cyrillic = QString::fromUtf8("йцукенгшщзхъфывапролджэячсмитьбю");
    static const quint8 codes[] = {24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 38, 39, 40, 41,
                                   42, 43, 44, 45, 46, 47, 48, 52, 53, 54, 55, 56, 57, 58, 59, 60};
    if (c == ' ') return 65;
    if (c >= '1' && c <= '9') return quint8(10 + c.unicode() - '1');
    if (c == '0') return 19;
    qsizetype i = latin.indexOf(c);
    if (i < 0) i = cyrillic.indexOf(c);
    return i < 0 ? 0 : codes[i];
}
constexpr quint8 returnKey = 36;

// The strokes of lines ("\n" is the Return key) as a quick typist makes them: each key held
// 60-200 ms, the next pressed 30-130 ms after the one before (so often before it is let go), and
// the key after a Space 15-50 ms after it, while the word is being retyped.
std::vector<Typist::Stroke> strokesForLines(const QString& keys, QRandomGenerator& random) {
    std::vector<Typist::Stroke> out;
    std::map<quint8, qint64> lastRelease;
    qint64 t = 0;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        const quint8 code = keys[i] == '\n' ? returnKey : keycodeFor(keys[i]);
        // The same key cannot go down again before it came up.
        if (lastRelease.count(code) && lastRelease[code] >= t) t = lastRelease[code] + 10;
        const qint64 hold = random.bounded(60, 201);
        out.push_back({t, code, true});
        out.push_back({t + hold, code, false});
        lastRelease[code] = t + hold;
        t += keys[i] == ' ' ? random.bounded(15, 51) : random.bounded(30, 131);
    }
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.atMs < b.atMs; });
    return out;
}

// A sentence and its Return.
std::vector<Typist::Stroke> strokesFor(const QString& text, QRandomGenerator& random) {
    return strokesForLines(text + '\n', random);
}

class X11KeyboardTest : public tovrika::test::SimFixture {
protected:
    void SetUp() override {
        SimFixture::SetUp();
        if (!session.started()) GTEST_SKIP() << "no private X server: " << session.error().toStdString();
        session.run("setxkbmap", {"-layout", "us,ru"});
        install<Scheduler>(std::make_shared<linux_backend::QtScheduler>());
        install<Pasteboard>(std::make_shared<sim::SimPasteboard>());
        install<Sounds>(std::make_shared<sim::SimSounds>());
        ASSERT_TRUE(x11::installKeyboardServices(session.display()))
            << log().lines().join('\n').toStdString();
        keyboard = std::make_unique<test::InstalledKeyboard>();
        sources = &service<InputSources>();
        ASSERT_EQ(ids(), QStringList({"xkb:us", "xkb:ru"}));

        window.setProcessEnvironment([&] {
            auto env = QProcessEnvironment::systemEnvironment();
            env.insert("DISPLAY", session.display());
            env.remove("QT_QPA_PLATFORM");
            return env;
        }());
        window.start(TOVRIKA_X11_TEXT_WINDOW, {"Tovrika text", linesWindow ? "lines" : "line"});
        ASSERT_TRUE(window.waitForStarted(60000));
        session.run("xdotool", {"search", "--sync", "--name", "Tovrika text", "windowactivate", "--sync"});
        // The window takes keys once a key it receives is logged.
        ASSERT_TRUE(X11Session::waitFor(
            [&] {
                session.run("xdotool", {"key", "F5"});
                return readWindow(), keyLines.size() > 0;
            },
            60));
    }
    void TearDown() override {
        tap.reset();
        AppMode::overrideForTesting(std::nullopt);
        if (window.state() != QProcess::NotRunning) {
            window.kill();
            window.waitForFinished(60000);
        }
        SimFixture::TearDown();
    }

    QStringList ids() const {
        QStringList out;
        for (const auto& s : sources->keyboardSources())
            out << s->identifier;
        return out;
    }
    QString current() const {
        auto s = sources->currentKeyboardSource();
        return s ? s->identifier : QString();
    }
    void readWindow() {
        buffer += window.readAllStandardOutput();
        while (true) {
            const int end = buffer.indexOf('\n');
            if (end < 0) break;
            const QString line = QString::fromUtf8(buffer.left(end));
            buffer.remove(0, end + 1);
            if (line.startsWith("text:")) text = line.mid(5).replace(QString::fromUtf8("⏎"), "\n");
            if (line.startsWith("key:")) keyLines << line.mid(4);
            if (line == "cleared") ++clears;
        }
    }
    // Waits until the window's text is `expected`; answers whether it came.
    bool textBecomes(const QString& expected, double seconds = 60) {
        return X11Session::waitFor(
            [&] {
                readWindow();
                return text == expected;
            },
            seconds);
    }
    void startTap(bool switcher) {
        AppMode::overrideForTesting(switcher);
        tap.reset();
        hotkeys = std::make_unique<GlobalHotkeys>(settings, providers);
        tap = std::make_unique<EventTap>(settings, keyboard->services(), hotkeys.get());
        ASSERT_TRUE(tap->createTap());
    }
    // Runs the event loop until the condition holds or the seconds pass.
    static bool settle(const std::function<bool()>& condition, double seconds) {
        QElapsedTimer clock;
        clock.start();
        QEventLoop loop;
        QTimer poll;
        poll.callOnTimeout([&] {
            if (condition() || clock.elapsed() > seconds * 1000) loop.quit();
        });
        poll.start(2);
        if (!condition()) loop.exec();
        return condition();
    }
    // The typing's random seed; TOVRIKA_TYPING_SEED types a failed run's keys again.
    static quint32 typingSeed() {
        return qEnvironmentVariableIsSet("TOVRIKA_TYPING_SEED")
                   ? quint32(qEnvironmentVariableIntValue("TOVRIKA_TYPING_SEED"))
                   : QRandomGenerator::global()->generate();
    }
    // True once the window shows `meant` and no key is held back or being retyped; a wrong text is
    // read once the window has been quiet for a while.
    bool settleOn(const QString& meant) {
        auto& backend = static_cast<x11::X11EventTaps&>(service<EventTaps>());
        const bool arrived = settle(
            [&] {
                readWindow();
                return text == meant && !backend.holding() && !keyboard->synthesizer.isBusy();
            },
            5);
        readWindow();
        return arrived;
    }
    // The words of `meant` that the window's text has in their places, and how many words it has.
    std::pair<int, int> exactWords(const QString& meant, const QRegularExpression& between) const {
        const QStringList want = meant.split(between), got = text.split(between);
        int exact = 0;
        for (qsizetype i = 0; i < want.size(); ++i)
            if (i < got.size() && got[i] == want[i]) ++exact;
        return {exact, int(want.size())};
    }
    // The window's lines for `key` since line `from`.
    QStringList linesOf(Qt::Key key, qsizetype from = 0) const {
        return keyLines.mid(from).filter(QRegularExpression("^" + QString::number(key) + ":"));
    }
    int returnsSeen() {
        readWindow();
        return int(linesOf(Qt::Key_Return).size());
    }
    // A press and a release of each key, posted as a retype posts its keys.
    static void postAsOurs(x11::X11EventTaps& backend, std::initializer_list<quint8> codes) {
        for (quint8 code : codes)
            for (bool down : {true, false}) {
                Event e = Event::keyboard(nullptr, *virtualKeyCodeForX11(code), down);
                e.setIntegerValue(EventField::SourceUserData, 7);
                backend.post(e);
            }
    }
    void clearWindow() {
        const int before = clears;
        window.write("clear\n");
        ASSERT_TRUE(X11Session::waitFor([&] { return readWindow(), clears > before; }));
        EXPECT_EQ(text, "");
    }
    // The first layout in use and the window empty, as each typed case starts.
    void emptyLineInUs() {
        ASSERT_TRUE(sources->select(sources->keyboardSources().first()));
        ASSERT_TRUE(X11Session::waitFor([&] { return current() == "xkb:us"; }));
        clearWindow();
    }
    // `word` typed key by key through `key`, each handled by the server when it returns, until the
    // window shows it.
    void typeWord(const std::function<void(quint8, bool)>& key, const QString& word) {
        for (QChar ch : word) {
            key(keycodeFor(ch), true);
            key(keycodeFor(ch), false);
        }
        ASSERT_TRUE(settle([&] { return readWindow(), text == word; }, 10)) << text.toStdString();
    }
    void keys(const QStringList& names) {
        QStringList args{"key", "--delay", "20"};
        session.run("xdotool", args + names);
    }
    // Runs xdotool while the event loop turns, as the backend must see its keys as they come.
    bool xdotool(const QStringList& args, double seconds = 60) {
        QProcess p;
        p.setProcessEnvironment([&] {
            auto env = QProcessEnvironment::systemEnvironment();
            env.insert("DISPLAY", session.display());
            return env;
        }());
        p.start("xdotool", args);
        return p.waitForStarted(60000) &&
               settle([&] { return p.state() == QProcess::NotRunning; }, seconds) &&
               p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

    bool linesWindow = false; // a window of several lines instead of one
    X11Session session;
    InputSources* sources = nullptr;
    QProcess window;
    QByteArray buffer;
    QString text;
    QStringList keyLines;
    int clears = 0; // the window's answers to "clear"
    Settings settings{*world.defaults, *world.notifications};
    // What the hotkeys act on; a test fills in the doubles it watches.
    GlobalHotkeys::Providers providers;
    std::unique_ptr<GlobalHotkeys> hotkeys;
    std::unique_ptr<test::InstalledKeyboard> keyboard;
    std::unique_ptr<EventTap> tap;
};

class X11KeyboardLinesTest : public X11KeyboardTest {
protected:
    X11KeyboardLinesTest() { linesWindow = true; }
    // The two ways a key reaches the server: the keyboard device, and an input tool's XTEST device.
    struct KeyDevice {
        const char* name;
        std::function<void(quint8, bool)> key; // handled by the server when it returns
    };
    static std::vector<KeyDevice> keyDevices(Typist& typist, InputTool& tool) {
        return {{"the keyboard device",
                 [&typist](quint8 code, bool down) {
                     typist.send(code, down);
                     typist.sync();
                 }},
                {"the XTEST device", [&tool](quint8 code, bool down) { tool.key(code, down); }}};
    }
};

TEST(X11KeyboardGroups, ReadFromSymbolsAndRuleNames) {
    using Groups = QList<std::pair<QString, QString>>;
    struct Case {
        QString symbols;
        Groups groups;
    };
    const Case cases[] = {
        {"pc+us+ru:2+inet(evdev)", {{"us", ""}, {"ru", ""}}},
        {"pc+us(intl)+ru(phonetic):2+de:3+inet(evdev)+group(alt_shift_toggle)",
         {{"us", "intl"}, {"ru", "phonetic"}, {"de", ""}}},
        {"pc+ru+us:2+inet(evdev)+capslock(grouplock)", {{"ru", ""}, {"us", ""}}},
        // A gap in the groups ends the list; an index outside 1...4 is no group.
        {"pc+us+de:3", {{"us", ""}}},
        {"pc+us+ru:9", {{"us", ""}}},
        {"pc+inet(evdev)", {}},
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(x11::X11InputSources::groupsFromSymbolsName(c.symbols), c.groups)
            << c.symbols.toStdString();

    const QByteArray names("evdev\0pc105\0us,ru\0,phonetic\0grp:alt_shift_toggle\0", 49);
    EXPECT_EQ(x11::X11InputSources::groupsFromRuleNames(names), (Groups{{"us", ""}, {"ru", "phonetic"}}));
    EXPECT_EQ(x11::X11InputSources::groupsFromRuleNames(QByteArray("evdev\0pc105", 11)), Groups{});
}

TEST_F(X11KeyboardTest, SwitcherRetypesWrongLayoutWordAndLeavesEnglishAlone) {
    for (bool switcher : {true, false}) {
        SCOPED_TRACE(switcher ? "switcher edition" : "suite");
        startTap(switcher);
        ASSERT_TRUE(sources->select(sources->keyboardSources().first()));
        const QString before = text;
        keys({"g", "h", "b", "d", "t", "n", "space"});
        EXPECT_TRUE(textBecomes(before + QString::fromUtf8("привет "))) << text.toStdString();
        EXPECT_EQ(current(), "xkb:ru");

        int notices = 0;
        const auto token = sources->addSelectionObserver([&] { ++notices; });
        ASSERT_TRUE(sources->select(sources->keyboardSources().first()));
        // The group lock has reached the server once the server's notice of it is back.
        EXPECT_TRUE(X11Session::waitFor([&] { return notices > 0; }));
        sources->removeSelectionObserver(token);
        keys({"h", "e", "l", "l", "o", "space"});
        EXPECT_TRUE(textBecomes(before + QString::fromUtf8("привет hello "))) << text.toStdString();
        EXPECT_EQ(current(), "xkb:us");
        tap.reset();
    }
}

// Keys from the server's devices while the suite's own code field (a calculator formula field)
// has the focus in the suite's active window pass as typed and leave the group alone; with an
// ordinary field of the suite focused the same keys are switched.
TEST_F(X11KeyboardTest, KeysTypedInTheSuitesOwnCodeFieldAreLeftAlone) {
    startTap(false);
    // A tap after the suite's sees the key-downs the suite let pass; the window alone cannot tell,
    // as on X11 it gets the keys before the suite has decided on them.
    int spacesPassed = 0;
    auto& taps = service<EventTaps>();
    const auto after = taps.createTap(eventMaskBit(EventType::KeyDown), [&](Event& e) {
        if (e.keyCode() == KeyCode::Space && e.sourceUserData() != EventSynthesizer::tag) ++spacesPassed;
        return true;
    });
    ASSERT_TRUE(after);
    QWidget suiteWindow;
    auto* formula = new QLineEdit(&suiteWindow);
    auto* ordinary = new QLineEdit(&suiteWindow);
    CodeInput::mark(formula);
    suiteWindow.show();
    suiteWindow.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&suiteWindow));
    const QStringList typed = {"r", "space", "equal", "space", "3", "space"};

    formula->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), formula);
    ASSERT_NO_FATAL_FAILURE(emptyLineInUs());
    keys(typed);
    EXPECT_TRUE(settle([&] { return spacesPassed == 3; }, 60)) << spacesPassed << " spaces passed";
    EXPECT_TRUE(textBecomes("r = 3 ")) << text.toStdString();
    EXPECT_EQ(current(), "xkb:us");

    ordinary->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), ordinary);
    clearWindow();
    keys(typed);
    EXPECT_TRUE(textBecomes(QString::fromUtf8("к = 3 "))) << text.toStdString();
    EXPECT_EQ(current(), "xkb:ru");
    taps.removeTap(*after);
}

// The stand-alone calculator is a program of its own beside the suite or the switcher-only edition:
// with its console line focused, the switcher hears from the display that the active window's
// focus is in a code field, and "r = 3" typed through XTest reaches the console as typed; in the
// ordinary text window the same keys are switched.
TEST_F(X11KeyboardTest, KeysTypedInTheStandaloneCalculatorsConsoleAreLeftAlone) {
    auto own = x11::X11Connection::open(session.display());
    ASSERT_TRUE(own);
    auto codeFields = std::make_shared<x11::X11CodeFields>(std::move(own));
    install<CodeFields>(codeFields);

    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    ASSERT_TRUE(startCalculatorInConsole(home.path()));
    // A bus of its own: on the session's, a calculator of another test would take this start over.
    PrivateBus bus;
    const QString address = bus.start();
    ASSERT_FALSE(address.isEmpty()) << "dbus-daemon did not start";
    QProcess calculator;
    const QProcessEnvironment env = privateSessionEnvironment(home.path(), session.display(), address);
    calculator.setProcessEnvironment(env);
    calculator.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    calculator.start(test::bundlesDir() + "/Ostrevan Calculator.app/Contents/MacOS/Ostrevan Calculator", {});
    ASSERT_TRUE(calculator.waitForStarted(60000));
    struct Ender {
        QProcess& p;
        ~Ender() {
            p.terminate();
            if (!p.waitForFinished(30000)) p.kill();
            p.waitForFinished(30000);
        }
    } ender{calculator};
    QString calculatorWindow;
    ASSERT_TRUE(X11Session::waitFor([&] {
        calculatorWindow =
            session
                .run("xdotool", {"search", "--onlyvisible", "--pid", QString::number(calculator.processId()),
                                 "--name", "^Ostrevan Calculator$"})
                .section('\n', 0, 0)
                .trimmed();
        return !calculatorWindow.isEmpty() || calculator.state() != QProcess::Running;
    }));
    ASSERT_FALSE(calculatorWindow.isEmpty()) << "the calculator ended before its window showed";

    // A tap after the suite's: the keys have been decided on once their Return has passed it.
    int returnsPassed = 0;
    auto& taps = service<EventTaps>();
    const auto after = taps.createTap(eventMaskBit(EventType::KeyDown), [&](Event& e) {
        if (e.keyCode() == KeyCode::Return && e.sourceUserData() != EventSynthesizer::tag) ++returnsPassed;
        return true;
    });
    ASSERT_TRUE(after);
    struct TapEnder {
        EventTaps& taps;
        TapId tap;
        ~TapEnder() { taps.removeTap(tap); }
    } tapEnder{taps, *after};
    struct Round {
        bool switcher;
        QString digit;
    };
    QStringList history;
    for (const Round& round : {Round{false, "3"}, Round{true, "4"}}) {
        SCOPED_TRACE(round.switcher ? "switcher edition" : "suite");
        startTap(round.switcher);
        const QStringList typed = {"r", "space", "equal", "space", round.digit, "Return"};
        session.run("xdotool", {"windowactivate", "--sync", calculatorWindow});
        ASSERT_TRUE(settle([&] { return codeFields->activeWindowHasCodeFocus(); }, 60))
            << "the calculator's console line never said it had the focus";
        ASSERT_TRUE(sources->select(sources->keyboardSources().first()));
        ASSERT_TRUE(X11Session::waitFor([&] { return current() == "xkb:us"; }));
        const int returnsBefore = returnsPassed;
        ASSERT_TRUE(xdotool(QStringList{"key", "--delay", "20"} + typed));
        EXPECT_TRUE(settle([&] { return returnsPassed > returnsBefore; }, 60));
        history << "r = " + round.digit;
        EXPECT_TRUE(
            X11Session::waitFor([&] { return savedConsoleHistory(home.path()).size() >= history.size(); }));
        EXPECT_EQ(savedConsoleHistory(home.path()), history);
        EXPECT_EQ(current(), "xkb:us");

        session.run("xdotool", {"search", "--name", "Tovrika text", "windowactivate", "--sync"});
        ASSERT_TRUE(settle([&] { return !codeFields->activeWindowHasCodeFocus(); }, 60));
        clearWindow();
        keys(typed);
        EXPECT_TRUE(textBecomes(QString::fromUtf8("к = ") + round.digit)) << text.toStdString();
        EXPECT_EQ(current(), "xkb:ru");
        tap.reset();
    }
}

TEST_F(X11KeyboardTest, SelectionLocksTheGroupAndTheServersNoticeReachesObservers) {
    int notices = 0;
    const auto token = sources->addSelectionObserver([&] { ++notices; });
    for (int group : {1, 0, 1}) {
        const int before = notices;
        ASSERT_TRUE(sources->select(sources->keyboardSources().at(group)));
        EXPECT_TRUE(X11Session::waitFor([&] { return notices > before; }, 60)) << group;
        EXPECT_EQ(current(), ids().at(group));
    }
    // Selecting the current source again changes nothing on the server and tells nobody.
    // The server answers in order: once the notice of a real change that follows is back, a notice
    // of the repeated selection would have come before it.
    const int settled = notices;
    ASSERT_TRUE(sources->select(sources->keyboardSources().at(1)));
    ASSERT_TRUE(sources->select(sources->keyboardSources().at(0)));
    EXPECT_TRUE(X11Session::waitFor([&] { return notices > settled; }));
    EXPECT_EQ(notices, settled + 1);
    // A source the server does not have is refused.
    auto foreign = std::make_shared<InputSource>();
    foreign->identifier = "xkb:de";
    EXPECT_FALSE(sources->select(foreign));
    sources->removeSelectionObserver(token);
}

TEST_F(X11KeyboardTest, ConvertHotkeyConvertsTheSelectedWord) {
    install<Pasteboard>(std::make_shared<XclipPasteboard>(session.display()));
    settings.set(false, Settings::Key::autoSwitchLayoutEnabled);
    startTap(true);
    ASSERT_TRUE(sources->select(sources->keyboardSources().first()));
    keys({"g", "h", "b", "d", "t", "n"});
    ASSERT_TRUE(textBecomes("ghbdtn")) << text.toStdString() << " keys " << keyLines.size() << " holding "
                                       << static_cast<x11::X11EventTaps&>(service<EventTaps>()).holding()
                                       << " busy " << keyboard->synthesizer.isBusy();
    keys({"shift+Home"});
    keys({"super+backslash"});
    EXPECT_TRUE(textBecomes(QString::fromUtf8("привет"), 8)) << text.toStdString();
    EXPECT_EQ(current(), "xkb:ru");
    // The hotkey was grabbed: no backslash reached the window.
    EXPECT_TRUE(linesOf(Qt::Key_Backslash).isEmpty());
}

TEST_F(X11KeyboardTest, HotkeyOfTheTableFiresAndNeverReachesTheWindow) {
    auto taskbar = std::make_shared<tovrika::test::RecordingTaskbarControl>();
    providers.taskbar = taskbar;
    startTap(false);
    keys({"a"});
    ASSERT_TRUE(textBecomes(text + "a"));
    const int before = int(keyLines.size());
    keys({"alt+d"});
    EXPECT_TRUE(X11Session::waitFor([&] { return taskbar->log->contains("toggleShowDesktop"); }, 60));
    keys({"b"});
    ASSERT_TRUE(textBecomes(text + "b"));
    // Only the Alt press and the "b" reached the window: no key press of D (Qt key 0x44).
    const QStringList after = keyLines.mid(before);
    for (const QString& line : after)
        EXPECT_FALSE(line.startsWith(QString::number(Qt::Key_D) + ":")) << line.toStdString();
    EXPECT_EQ(taskbar->log->count("toggleShowDesktop"), 1);

    // A combination outside the table is observed and reaches the window.
    keys({"alt+f"});
    EXPECT_TRUE(X11Session::waitFor(
        [&] {
            readWindow();
            return !linesOf(Qt::Key_F).isEmpty();
        },
        60));
}

// An input tool's Alt that a hold catches is pressed again for it on the XTEST device, which the tool
// types through too: its release lets go of both presses, and the one the suite then posts for it
// the server drops. After that, Alt+D from the tool is one chord: a D typed next is a letter, and a
// chord of the table still acts.
TEST_F(X11KeyboardTest, AModifierLetGoIsUpForTheKeysAfterIt) {
    auto taskbar = std::make_shared<tovrika::test::RecordingTaskbarControl>();
    providers.taskbar = taskbar;
    startTap(false);
    auto& backend = static_cast<x11::X11EventTaps&>(service<EventTaps>());
    InputTool tool(session.display());
    constexpr quint8 alt = 64;
    ASSERT_NO_FATAL_FAILURE(emptyLineInUs());
    const int heldBefore = backend.keysHeldBack();
    backend.holdKeys();
    tool.key(alt, true);
    ASSERT_TRUE(settle([&] { return backend.keysHeldBack() > heldBefore; }, 10));
    backend.releaseKeys();
    ASSERT_TRUE(settle([&] { return !backend.holding(); }, 10));
    tool.key(alt, false);
    keys({"alt+d"});
    ASSERT_TRUE(settle([&] { return taskbar->log->count("toggleShowDesktop") == 1; }, 10));
    keys({"d", "b"});
    EXPECT_TRUE(textBecomes("db", 10)) << text.toStdString();
    EXPECT_EQ(taskbar->log->count("toggleShowDesktop"), 1);
    keys({"alt+d"});
    EXPECT_TRUE(settle([&] { return taskbar->log->count("toggleShowDesktop") == 2; }, 10));
    keys({"d"});
    EXPECT_TRUE(textBecomes("dbd", 10)) << text.toStdString();
    EXPECT_EQ(taskbar->log->count("toggleShowDesktop"), 2);
}

TEST_F(X11KeyboardTest, PerKeyCostOfObserveDecidePost) {
    // Listen-only taps before and after the dispatcher time its decision for each key it passes.
    auto& taps = service<EventTaps>();
    QElapsedTimer clock;
    clock.start();
    qint64 started = 0;
    QList<qint64> decideNs;
    const EventMask keyDown = eventMaskBit(EventType::KeyDown);
    ASSERT_TRUE(taps.createTap(
        keyDown, [&](Event&) { return started = clock.nsecsElapsed(), true; }, true));
    startTap(true);
    ASSERT_TRUE(taps.createTap(
        keyDown, [&](Event&) { return decideNs.append(clock.nsecsElapsed() - started), true; }, true));
    ASSERT_TRUE(sources->select(sources->keyboardSources().first()));
    // Keys that the switcher lets pass: the round trip is xdotool's post, the raw event, the tap.
    const QString word = "the quick brown fox jumps over the lazy dog ";
    QStringList names;
    for (QChar c : word)
        names << (c == ' ' ? QString("space") : QString(c));
    const QString before = text;
    QElapsedTimer timer;
    timer.start();
    session.run("xdotool", QStringList{"key", "--delay", "0"} + names);
    ASSERT_TRUE(textBecomes(before + word, 10)) << text.toStdString();
    const double perKeyMs = double(timer.nsecsElapsed()) / 1e6 / word.size();
    // The retype path: observe the space, decide, post 7 Backspaces, the group and 7 characters.
    const QString retypeBefore = text;
    timer.restart();
    keys({"g", "h", "b", "d", "t", "n", "space"});
    ASSERT_TRUE(textBecomes(retypeBefore + QString::fromUtf8("привет "), 10));
    const double retypeMs = double(timer.nsecsElapsed()) / 1e6;
    ASSERT_FALSE(decideNs.isEmpty());
    std::sort(decideNs.begin(), decideNs.end());
    // Posting: the client's side of one key press (down and up) through XTest.
    EventSource own;
    own.userData = EventSynthesizer::tag; // the dispatcher passes its own keys untouched
    const int settledKeys = int(keyLines.size());
    timer.restart();
    for (int i = 0; i < 100; ++i)
        for (bool down : {true, false})
            taps.post(Event::keyboard(&own, 56, down)); // Shift types nothing
    const double postUs = double(timer.nsecsElapsed()) / 1e3 / 100;
    std::printf("per key typed by xdotool and observed: %.2f ms; decide (median, max of %d keys): %.1f us, "
                "%.1f us; post one key press: %.1f us; \"ghbdtn \" typed and retyped: %.1f ms\n",
                perKeyMs, int(decideNs.size()), decideNs[decideNs.size() / 2] / 1e3, decideNs.last() / 1e3,
                postUs, retypeMs);
    // The posted Shift presses reached the window.
    EXPECT_TRUE(X11Session::waitFor(
        [&] {
            readWindow();
            return keyLines.size() >= settledKeys + 100;
        },
        60))
        << keyLines.size() - settledKeys;
    EXPECT_LT(perKeyMs, 50.0);
}

// Mixed sentences typed as a person types, keys held and overlapping, the next word begun while the
// last one is retyped: each sentence comes out as meant, in the layout of its last word, with one
// Return for its Return key.
TEST_F(X11KeyboardTest, QuickTypingComesOutAsMeant) {
    Typist typist(session.display());
    ASSERT_TRUE(typist.ready());
    startTap(true);
    ASSERT_NO_FATAL_FAILURE(emptyLineInUs());
    struct Sentence {
        const char* text;
        const char* layout;
    };
    const Sentence sentences[] = {
        {"привет мир как дела", "xkb:ru"},
        {"hello world this is fine", "xkb:us"},
        {"это мой новый проект", "xkb:ru"},
        {"people will meet tomorrow", "xkb:us"},
        {"спасибо большое друг", "xkb:ru"},
        {"open the door please", "xkb:us"},
        {"сегодня хорошая погода", "xkb:ru"},
        {"let us go home", "xkb:us"},
        {"мне нравится читать книги", "xkb:ru"},
        {"your friend is here", "xkb:us"},
        {"давай встретимся завтра", "xkb:ru"},
        {"thanks", "xkb:us"},
        // Words that Return ends are switched too, and their Return re-posted once.
        {"спасибо", "xkb:ru"},
    };
    const quint32 seed = typingSeed();
    QRandomGenerator random(seed);
    auto& backend = static_cast<x11::X11EventTaps&>(service<EventTaps>());
    const int heldBefore = backend.keysHeldBack();
    int words = 0, exact = 0;
    for (const Sentence& s : sentences) {
        const QString meant = QString::fromUtf8(s.text);
        SCOPED_TRACE(meant.toStdString());
        const int returnsBefore = returnsSeen();
        typist.start(strokesFor(meant, random));
        ASSERT_TRUE(settle([&] { return typist.done(); }, 60));
        EXPECT_TRUE(settleOn(meant)) << "got \"" << text.toStdString() << "\"";
        const auto [right, all] = exactWords(meant, QRegularExpression(" "));
        exact += right;
        words += all;
        EXPECT_EQ(current(), s.layout);
        EXPECT_TRUE(settle([&] { return returnsSeen() > returnsBefore; }, 5));
        EXPECT_EQ(returnsSeen(), returnsBefore + 1);
        clearWindow();
    }
    const int heldBack = backend.keysHeldBack() - heldBefore;
    std::printf("quick typing (seed %u): %d of %d words exact, %d key events typed during retypes\n", seed,
                exact, words, heldBack);
    EXPECT_EQ(exact, words);
    // The typing did reach into the retypes.
    EXPECT_GT(heldBack, 0);
}

// Sentences that mix English and Russian typed key by key as a person types, from the server's own
// keyboard and from the XTEST device: letters or pairs after an English word go to Russian with the
// word after them when that one does, however many they are, and stay as typed when English
// follows. At the Return that ends each sentence a pair goes to Russian and a single letter stays.
TEST_F(X11KeyboardTest, ShortWordsAfterEnglishComeOutAsMeantFromEveryDevice) {
    Typist typist(session.display());
    Typist tool(session.display(), Typist::Device::XTest);
    ASSERT_TRUE(typist.ready() && tool.ready());
    struct Device {
        const char* name;
        std::function<bool(const std::vector<Typist::Stroke>&)> type; // true once all is sent
        bool layoutKnown; // the tool types each key in the first group, so no layout is left behind
    };
    const Device devices[] = {
        {"the keyboard device",
         [&](const std::vector<Typist::Stroke>& strokes) {
             typist.start(strokes);
             return settle([&] { return typist.done(); }, 60);
         },
         true},
        {"the XTEST device in the first group",
         [&](const std::vector<Typist::Stroke>& strokes) {
             tool.startInFirstGroup(strokes);
             return settle([&] { return tool.done(); }, 60);
         },
         false},
    };
    struct Sentence {
        const char* text;
        const char* layout;
    };
    const Sentence sentences[] = {
        {"ok, я понял", "xkb:ru"},
        {"thanks, не надо", "xkb:ru"},
        {"ok, я не знаю", "xkb:ru"},
        {"see you, я тут", "xkb:ru"},
        {"fine, не знаю что сказать", "xkb:ru"},
        {"list b. then", "xkb:us"},
        {"plan b then lunch", "xkb:us"},
        {"room 4b then lunch", "xkb:us"},
        {"ls t2.txt then lunch", "xkb:us"},
        {"hello как дела", "xkb:ru"},
        {"ok, а я и не знаю", "xkb:ru"},
        {"ok, ну а я и не знаю", "xkb:ru"},
        {"us write some code да", "xkb:ru"},
        {"ok, а ты", "xkb:ru"},
        {"plan b", "xkb:us"},
        {"go to", "xkb:us"},
    };
    const quint32 seed = typingSeed();
    QRandomGenerator random(seed);
    startTap(true);
    for (const Device& device : devices) {
        int words = 0, exact = 0;
        for (const Sentence& s : sentences) {
            const QString meant = QString::fromUtf8(s.text);
            SCOPED_TRACE(std::string(device.name) + ", seed " + std::to_string(seed) + ": " + s.text);
            ASSERT_NO_FATAL_FAILURE(emptyLineInUs());
            const int returnsBefore = returnsSeen();
            ASSERT_TRUE(device.type(strokesFor(meant, random)));
            EXPECT_TRUE(settleOn(meant)) << "got \"" << text.toStdString() << "\"";
            const auto [right, all] = exactWords(meant, QRegularExpression(" "));
            exact += right;
            words += all;
            if (device.layoutKnown) {
                EXPECT_EQ(current().toStdString(), s.layout);
            }
            EXPECT_TRUE(settle([&] { return returnsSeen() > returnsBefore; }, 5));
            EXPECT_EQ(returnsSeen(), returnsBefore + 1);
        }
        std::printf("short words after English, %s (seed %u): %d of %d words exact\n", device.name, seed,
                    exact, words);
        EXPECT_EQ(exact, words) << device.name;
    }
}

// The convert hotkey with nothing selected, held as a person holds it, converts the word being
// typed; the retype reaches the window although the hotkey's key is still down.
TEST_F(X11KeyboardTest, ConvertHotkeyHeldConvertsTheWordBeingTyped) {
    Typist typist(session.display());
    ASSERT_TRUE(typist.ready());
    startTap(true);
    ASSERT_NO_FATAL_FAILURE(emptyLineInUs());
    typist.startSlowly({42, 43, 56, 40, 28, 57});
    ASSERT_TRUE(textBecomes("ghbdtn")) << text.toStdString() << " keys " << keyLines.size() << " holding "
                                       << static_cast<x11::X11EventTaps&>(service<EventTaps>()).holding()
                                       << " busy " << keyboard->synthesizer.isBusy();
    constexpr quint8 super = 133, backslash = 51;
    typist.start({{0, super, true}, {60, backslash, true}, {200, backslash, false}, {260, super, false}});
    EXPECT_TRUE(textBecomes(QString::fromUtf8("привет"), 10)) << text.toStdString();
    EXPECT_TRUE(settle([&] { return typist.done(); }, 10));
    EXPECT_EQ(current(), "xkb:ru");
    // The keyboard is the window's again.
    typist.startSlowly({keycodeFor(QString::fromUtf8("ы")[0])});
    EXPECT_TRUE(textBecomes(QString::fromUtf8("приветы"), 10)) << text.toStdString();
}

// A hold whose retype never ends lets go by itself: the key typed meanwhile arrives after the time
// limit and the keyboard is free again.
TEST_F(X11KeyboardTest, AHoldNobodyReleasesEndsAtItsTimeLimit) {
    Typist typist(session.display());
    ASSERT_TRUE(typist.ready());
    startTap(true);
    ASSERT_TRUE(sources->select(sources->keyboardSources().first()));
    clearWindow();
    auto& backend = static_cast<x11::X11EventTaps&>(service<EventTaps>());
    QElapsedTimer clock;
    clock.start();
    backend.holdKeys();
    typist.startSlowly({keycodeFor('a')});
    ASSERT_TRUE(settle([&] { return readWindow(), text == "a"; }, 10));
    EXPECT_GE(clock.elapsed(), x11::X11EventTaps::maxHoldMs);
    EXPECT_FALSE(backend.holding());
    // Later keys reach the window directly.
    EXPECT_TRUE(settle([&] { return typist.done(); }, 10));
    typist.startSlowly({keycodeFor('b')});
    EXPECT_TRUE(textBecomes("ab", 10));
}

// A retype that a busy machine stretches past the hold's time limit, key by key, still holds the key
// typed meanwhile back until its last key: the limit counts from the retype's last post.
TEST_F(X11KeyboardTest, ASlowRetypeHoldsTheKeysBackPastTheTimeLimit) {
    Typist typist(session.display());
    ASSERT_TRUE(typist.ready());
    startTap(false);
    ASSERT_TRUE(sources->select(sources->keyboardSources().first()));
    clearWindow();
    auto& backend = static_cast<x11::X11EventTaps&>(service<EventTaps>());
    EventSynthesizer& out = keyboard->synthesizer;
    const int heldBefore = backend.keysHeldBack();
    out.holdUserKeys();
    typist.send(keycodeFor('a'), true);
    typist.send(keycodeFor('a'), false);
    ASSERT_TRUE(settle([&] { return backend.keysHeldBack() >= heldBefore + 2; }, 10));
    // Each step well within the limit, the whole retype well beyond it.
    const double step = x11::X11EventTaps::maxHoldMs / 1000.0 / 3;
    for (const char* letter : {"x", "y", "z", "w", "v"}) {
        out.sendUnicodeString(letter);
        out.pause(step);
    }
    out.perform([&out] { out.releaseUserKeys(); });
    EXPECT_TRUE(settle([&] { return readWindow(), text == "xyzwva" && !backend.holding(); }, 20))
        << text.toStdString();
}

// An input tool's key held back during a hold goes out in the group the tool locked around it, even
// when the tool has locked its old group back before we post the key and we have not heard of it yet.
TEST_F(X11KeyboardTest, HeldKeyOfAnInputToolIsTypedInTheGroupTheToolTypedItIn) {
    startTap(false);
    auto& backend = static_cast<x11::X11EventTaps&>(service<EventTaps>());
    InputTool tool(session.display());
    ASSERT_TRUE(sources->select(sources->keyboardSources().at(1)));
    ASSERT_TRUE(X11Session::waitFor([&] { return current() == "xkb:ru"; }));
    clearWindow();
    backend.holdKeys();
    const int heldBefore = backend.keysHeldBack();
    // The tool types T in the first group, as xdotool does under a Russian layout...
    tool.lockGroup(0);
    tool.key(keycodeFor('t'), true);
    tool.key(keycodeFor('t'), false);
    ASSERT_TRUE(settle([&] { return backend.keysHeldBack() == heldBefore + 2; }, 10));
    // ...and locks the Russian group back; its notice has not been read when the hold ends.
    tool.lockGroup(1);
    backend.releaseKeys();
    EXPECT_TRUE(textBecomes("t", 10)) << text.toStdString();
    EXPECT_TRUE(settle([&] { return current() == "xkb:ru"; }, 10)) << "the tool's group is left locked";
}

// An input tool locks a group of its own just around each of its keys: text we post meanwhile still
// comes out in our group, and the tool's lock is left to it.
TEST_F(X11KeyboardTest, TextPostedWhileAnInputToolHasItsGroupLockedComesOutInOurs) {
    startTap(false);
    InputTool tool(session.display());
    auto& groups = static_cast<x11::X11InputSources&>(*sources);
    ASSERT_TRUE(sources->select(sources->keyboardSources().at(1)));
    ASSERT_TRUE(settle([&] { return groups.serverGroup() == 1; }, 10));
    clearWindow();
    // Locked by the tool, and not read by us before the first letter goes out.
    tool.lockGroup(0);
    keyboard->synthesizer.sendUnicodeString(QString::fromUtf8("мир"));
    EXPECT_TRUE(textBecomes(QString::fromUtf8("мир"), 10)) << text.toStdString();
    EXPECT_TRUE(settle([&] { return groups.serverGroup() == 0; }, 10))
        << "the tool's group is not left locked";
}

// Another program's release of a key it holds, which comes to us through the hold's grab while our own
// press of that key is on its way, is not taken for ours: our keys after it stay as posted.
TEST_F(X11KeyboardTest, ReleaseOfAKeyAnInputToolHoldsIsNotTakenForOurPost) {
    startTap(false);
    auto& backend = static_cast<x11::X11EventTaps&>(service<EventTaps>());
    InputTool tool(session.display());
    ASSERT_NO_FATAL_FAILURE(emptyLineInUs());
    const quint8 h = keycodeFor('h'), x = keycodeFor('x');
    tool.key(h, true);
    ASSERT_TRUE(textBecomes("h", 10));
    const qsizetype before = keyLines.size();
    backend.holdKeys();
    tool.key(h, false);
    // Posted (as a retype posts) before the tool's release, which the grab took, has been read.
    postAsOurs(backend, {h, x});
    ASSERT_TRUE(settle([&] { return readWindow(), text.size() >= 3; }, 10)) << text.toStdString();
    backend.releaseKeys();
    EXPECT_TRUE(settle([&] { return !backend.holding() && (readWindow(), text == "hhx"); }, 10))
        << text.toStdString();
    // Nothing was taken back and typed again: our echoes were never read as keys of the user's.
    readWindow();
    EXPECT_EQ(linesOf(Qt::Key_Backspace, before).join(' ').toStdString(), "");
}

// Keys of an input tool's that the hold's grab took before the server read our posts of the same keys,
// and that we read only after them, are not taken for ours: they are typed after ours, and none of our
// echoes is read as a key of the user's and taken back.
TEST_F(X11KeyboardTest, KeysTheGrabTookBeforeOurPostsOfThemAreNotTakenForOurs) {
    startTap(false);
    auto& backend = static_cast<x11::X11EventTaps&>(service<EventTaps>());
    InputTool tool(session.display());
    ASSERT_NO_FATAL_FAILURE(emptyLineInUs());
    const quint8 h = keycodeFor('h'), x = keycodeFor('x');
    const qsizetype before = keyLines.size();
    backend.holdKeys();
    tool.key(h, true);
    tool.key(h, false);
    postAsOurs(backend, {h, x});
    ASSERT_TRUE(settle([&] { return readWindow(), text.size() >= 2; }, 10)) << text.toStdString();
    backend.releaseKeys();
    EXPECT_TRUE(settle([&] { return !backend.holding() && (readWindow(), text == "hxh"); }, 10))
        << text.toStdString();
    readWindow();
    EXPECT_EQ(linesOf(Qt::Key_Backspace, before).join(' ').toStdString(), "");
}

// An input tool lets go of a key just before we post a chord on it (the paste of a staged file right
// after the chord that asked for it): its release, which the server handled before our post but which
// is read after it, is not taken for one of our keys. Our press of the key still reaches the taps as
// ours, not as a key of the user's that a hotkey would act on again.
TEST_F(X11KeyboardTest, ReleaseReadAfterOurPostOfTheSameKeyIsNotTakenForOurs) {
    auto& backend = static_cast<x11::X11EventTaps&>(service<EventTaps>());
    InputTool tool(session.display());
    ASSERT_NO_FATAL_FAILURE(emptyLineInUs());
    const quint8 h = keycodeFor('h');
    const quint16 hKey = *virtualKeyCodeForX11(h);
    constexpr qint64 ours = 7;
    QList<qint64> pressesOfH; // the source of each press of the key, as the taps see it
    const auto seen = backend.createTap(
        eventMaskBit(EventType::KeyDown),
        [&](Event& e) {
            if (e.keyCode() == hKey) pressesOfH << e.sourceUserData();
            return true;
        },
        true);
    ASSERT_TRUE(seen);
    tool.key(h, true);
    ASSERT_TRUE(settle([&] { return pressesOfH.size() == 1; }, 10));
    // Let go and handled by the server, not read yet: our Shift+H goes out before it is.
    tool.key(h, false);
    for (bool down : {true, false}) {
        Event e = Event::keyboard(nullptr, hKey, down);
        e.setFlags(EventFlags::Shift);
        e.setIntegerValue(EventField::SourceUserData, ours);
        backend.post(e);
    }
    EXPECT_TRUE(settle([&] { return readWindow(), text.endsWith('H'); }, 10)) << text.toStdString();
    EXPECT_TRUE(settle([&] { return pressesOfH.size() >= 2; }, 10));
    EXPECT_EQ(pressesOfH, QList<qint64>({0, ours}));
    backend.removeTap(*seen);
}

// What a retype costs the person: from the Space press to the corrected word in the window, beside
// a plain key's press to its character.
TEST_F(X11KeyboardTest, SpaceToCorrectedWordLatency) {
    Typist typist(session.display());
    ASSERT_TRUE(typist.ready());
    startTap(true);
    QList<double> plain, corrected;
    QElapsedTimer clock;
    clock.start();
    for (int round = 0; round < 10; ++round) {
        ASSERT_NO_FATAL_FAILURE(emptyLineInUs());
        // Each key held 80 ms, as a person holds it; timed from its press until its text shows.
        auto press = [&](quint8 key, const QString& expected, QList<double>& into) {
            const qint64 pressed = clock.nsecsElapsed();
            typist.send(key, true);
            const bool shown = settle([&] { return readWindow(), text == expected; }, 10);
            into << (clock.nsecsElapsed() - pressed) / 1e6;
            settle([&] { return clock.nsecsElapsed() - pressed > 80'000'000; }, 1);
            typist.send(key, false);
            settle([&] { return clock.nsecsElapsed() - pressed > 150'000'000; }, 1);
            return shown;
        };
        QList<double> ignored;
        const QString word = "hello ";
        for (qsizetype i = 0; i < word.size(); ++i)
            ASSERT_TRUE(press(keycodeFor(word[i]), word.left(i + 1), i + 1 < word.size() ? plain : ignored))
                << text.toStdString();
        // A word in the wrong layout, then the Space that has it retyped.
        const QString wrong = QString::fromUtf8("привет");
        for (qsizetype i = 0; i < wrong.size(); ++i)
            ASSERT_TRUE(press(keycodeFor(wrong[i]), "hello " + QString("ghbdtn").left(i + 1), ignored));
        ASSERT_TRUE(press(65, QString::fromUtf8("hello привет "), corrected)) << text.toStdString();
    }
    std::sort(plain.begin(), plain.end());
    std::sort(corrected.begin(), corrected.end());
    std::printf("press to character, plain key: median %.1f ms, max %.1f ms (%d keys); Space to corrected "
                "word \"привет \": median %.1f ms, max %.1f ms (%d words)\n",
                plain[plain.size() / 2], plain.last(), int(plain.size()), corrected[corrected.size() / 2],
                corrected.last(), int(corrected.size()));
}

// Lines that end with a word typed in the wrong layout, corrected at Return, typed as a person types
// (keys held and overlapping, the next line begun while the word is retyped) from the server's own
// keyboard and from the XTEST device that input tools type through: each Return lands after its
// corrected word, exactly once, and every word comes out as meant.
TEST_F(X11KeyboardLinesTest, WordsCorrectedAtReturnComeOutAsMeantFromEveryDevice) {
    const QStringList lines = {
        QString::fromUtf8("привет"),      "hello",
        QString::fromUtf8("news нет"),    QString::fromUtf8("спасибо"),
        QString::fromUtf8("мир people"),  QString::fromUtf8("good друг"),
        QString::fromUtf8("дела thanks"), QString::fromUtf8("сегодня погода"),
        QString::fromUtf8("open дверь"),  QString::fromUtf8("книги please"),
    };
    const QString meant = lines.join('\n') + '\n';
    Typist typist(session.display());
    Typist tool(session.display(), Typist::Device::XTest);
    ASSERT_TRUE(typist.ready() && tool.ready());
    struct Device {
        const char* name;
        std::function<bool(const std::vector<Typist::Stroke>&)> type; // true once all is sent
        // The layout left current; the tool types each key code in the first group (it locks that
        // group around the key), so its English words are never switched and nothing is known.
        const char* layoutAfter;
    };
    const Device devices[] = {
        {"the keyboard device",
         [&](const std::vector<Typist::Stroke>& strokes) {
             typist.start(strokes);
             return settle([&] { return typist.done(); }, 120);
         },
         "xkb:us"},
        {"the XTEST device in the first group",
         [&](const std::vector<Typist::Stroke>& strokes) {
             tool.startInFirstGroup(strokes);
             return settle([&] { return tool.done(); }, 120);
         },
         nullptr},
    };
    const quint32 seed = typingSeed();
    QRandomGenerator random(seed);
    test::setAutoRepeat(session.display(), true);
    startTap(true);
    for (const Device& device : devices) {
        SCOPED_TRACE(std::string(device.name) + ", seed " + std::to_string(seed));
        ASSERT_NO_FATAL_FAILURE(emptyLineInUs());
        const int returnsBefore = returnsSeen();
        ASSERT_TRUE(device.type(strokesForLines(meant, random)));
        const bool arrived = settleOn(meant);
        const auto [exact, words] = exactWords(meant, QRegularExpression("[ \n]"));
        EXPECT_TRUE(arrived) << exact << " of " << words << " words exact; got \"" << text.toStdString()
                             << "\"";
        EXPECT_EQ(text.toStdString(), meant.toStdString());
        EXPECT_EQ(returnsSeen(), returnsBefore + lines.size());
        if (device.layoutAfter) {
            EXPECT_EQ(current().toStdString(), device.layoutAfter);
        }
    }
}

// Return pressed, a key, Return let go and the next key all reach the server before the suite reads
// the Return (a busy main thread: this test's own, until it runs the event loop). The key the
// Return's grab caught and the one typed after it come out in the order typed, after the Return and
// after the word it corrects, from the keyboard and from an input tool alike.
TEST_F(X11KeyboardLinesTest, KeysQueuedBehindAnUnreadReturnKeepTheirOrder) {
    Typist typist(session.display());
    ASSERT_TRUE(typist.ready());
    InputTool tool(session.display());
    struct Device {
        const char* name;
        std::function<void(quint8, bool)> key; // handled by the server when it returns
        const char* afterCorrection; // the two keys after a corrected word: the tool keeps its group
    };
    const Device devices[] = {
        {"the keyboard device",
         [&](quint8 code, bool down) {
             typist.send(code, down);
             typist.sync();
         },
         "ми"},
        {"the XTEST device", [&](quint8 code, bool down) { tool.key(code, down); }, "vb"},
    };
    struct Line {
        const char* typed;
        const char* meant; // before the two keys
        bool corrected;
    };
    const Line lines[] = {{"ghbdtn", "привет", true}, {"hello", "hello", false}};
    auto& backend = static_cast<x11::X11EventTaps&>(service<EventTaps>());
    for (const Device& device : devices)
        for (const Line& line : lines) {
            SCOPED_TRACE(std::string(device.name) + ", " + line.typed);
            // A switcher of its own, which has not seen the keys of the case before.
            startTap(true);
            ASSERT_NO_FATAL_FAILURE(emptyLineInUs());
            ASSERT_NO_FATAL_FAILURE(typeWord(device.key, line.typed));
            // Nothing of these is read before the last is handled by the server.
            device.key(returnKey, true);
            device.key(keycodeFor('v'), true);
            device.key(returnKey, false);
            device.key(keycodeFor('v'), false);
            device.key(keycodeFor('b'), true);
            device.key(keycodeFor('b'), false);
            const QString expected =
                QString::fromUtf8(line.meant) + '\n' +
                (line.corrected ? QString::fromUtf8(device.afterCorrection) : QStringLiteral("vb"));
            EXPECT_TRUE(settle(
                [&] {
                    readWindow();
                    return text == expected && !backend.holding() && !keyboard->synthesizer.isBusy();
                },
                10))
                << text.toStdString();
        }
}

// Shift and a letter typed behind a word's end (Return, or a Space that corrects the word), all
// handled by the server before the suite reads the end: the letters are held back (or taken back)
// and typed again after the end, by then with the Shift up, and each comes out with the Shift it
// was typed with.
TEST_F(X11KeyboardLinesTest, KeysQueuedBehindAWordsEndKeepTheirShift) {
    Typist typist(session.display());
    ASSERT_TRUE(typist.ready());
    InputTool tool(session.display());
    struct Device {
        const char* name;
        std::function<void(quint8, bool)> key; // handled by the server when it returns
        bool keepsGroup; // an input tool types the us keys whatever the suite switched to
    };
    const Device devices[] = {
        {"the keyboard device",
         [&](quint8 code, bool down) {
             typist.send(code, down);
             typist.sync();
         },
         false},
        {"the XTEST device", [&](quint8 code, bool down) { tool.key(code, down); }, true},
    };
    constexpr quint8 shift = 50, space = 65;
    struct Case {
        const char* typed;
        quint8 end;
        const char* meant;
        const char* meantRussian; // the two letters once the word was switched to Russian
    };
    const Case cases[] = {
        {"hello", returnKey, "hello\nVb", nullptr},
        {"ghbdtn", returnKey, "привет\nVb", "Ми"},
        {"ghbdtn", space, "привет Vb", "Ми"},
    };
    auto& backend = static_cast<x11::X11EventTaps&>(service<EventTaps>());
    for (const Device& device : devices)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(device.name) + ", " + c.typed +
                         (c.end == space ? " and Space" : " and Return"));
            startTap(true);
            ASSERT_NO_FATAL_FAILURE(emptyLineInUs());
            ASSERT_NO_FATAL_FAILURE(typeWord(device.key, c.typed));
            // Nothing of these is read before the last is handled by the server.
            for (auto [code, down] : std::initializer_list<std::pair<quint8, bool>>{{c.end, true},
                                                                                    {c.end, false},
                                                                                    {shift, true},
                                                                                    {keycodeFor('v'), true},
                                                                                    {keycodeFor('v'), false},
                                                                                    {shift, false},
                                                                                    {keycodeFor('b'), true},
                                                                                    {keycodeFor('b'), false}})
                device.key(code, down);
            QString meant = QString::fromUtf8(c.meant);
            if (c.meantRussian && !device.keepsGroup)
                meant = meant.chopped(2) + QString::fromUtf8(c.meantRussian);
            EXPECT_TRUE(settle(
                [&] {
                    readWindow();
                    return text == meant && !backend.holding() && !keyboard->synthesizer.isBusy();
                },
                10));
            EXPECT_EQ(text.toStdString(), meant.toStdString());
        }
}

// Control pressed while Return is down goes to the suite with the Return (the line key's grab takes
// every key then), and a letter after Return is let go reaches the window at once, without the
// Control: the letter is taken back and comes again as the chord typed.
TEST_F(X11KeyboardLinesTest, AChordSplitByAnUnreadReturnComesOutAsTyped) {
    Typist typist(session.display());
    ASSERT_TRUE(typist.ready());
    constexpr quint8 control = 37;
    const quint8 s = keycodeFor('s');
    auto& backend = static_cast<x11::X11EventTaps&>(service<EventTaps>());
    startTap(true);
    ASSERT_NO_FATAL_FAILURE(emptyLineInUs());
    for (QChar ch : QString("hello")) {
        typist.send(keycodeFor(ch), true);
        typist.send(keycodeFor(ch), false);
    }
    typist.sync();
    ASSERT_TRUE(settle([&] { return readWindow(), text == "hello"; }, 10)) << text.toStdString();
    const qsizetype keysBefore = keyLines.size();
    // Nothing of these is read before the last is handled by the server.
    for (auto [code, down] : std::initializer_list<std::pair<quint8, bool>>{
             {returnKey, true}, {control, true}, {returnKey, false}, {s, true}, {s, false}, {control, false}})
        typist.send(code, down);
    typist.sync();
    EXPECT_TRUE(settle(
        [&] {
            readWindow();
            return keyLines.size() > keysBefore &&
                   keyLines.last() == QString("%1:%2").arg(int(Qt::Key_S)).arg(int(Qt::ControlModifier)) &&
                   !backend.holding() && !keyboard->synthesizer.isBusy();
        },
        10))
        << keyLines.mid(keysBefore).join(' ').toStdString();
    EXPECT_EQ(text.toStdString(), "hello\n");
}

// The keys the server holds down: on its core keyboard and on the XTEST device our posts go
// through (a key left down there is repeated into whatever window has the focus); {-1} when the
// server cannot be asked.
QList<int> keysDown(const QString& display) {
    xcb_connection_t* c = xcb_connect(display.toLatin1().constData(), nullptr);
    if (xcb_connection_has_error(c)) return xcb_disconnect(c), QList<int>{-1};
    QList<int> down;
    bool askedDevice = false;
    auto collect = [&](const uint8_t* bits) {
        for (int k = 8; k < 256; ++k)
            if (((bits[k / 8] >> (k % 8)) & 1) && !down.contains(k)) down.append(k);
    };
    if (auto* keymap = xcb_query_keymap_reply(c, xcb_query_keymap(c), nullptr)) {
        collect(keymap->keys);
        free(keymap);
    }
    free(xcb_input_xi_query_version_reply(c, xcb_input_xi_query_version(c, 2, 2), nullptr));
    if (auto* devices =
            xcb_input_xi_query_device_reply(c, xcb_input_xi_query_device(c, XCB_INPUT_DEVICE_ALL), nullptr)) {
        for (auto it = xcb_input_xi_query_device_infos_iterator(devices); it.rem;
             xcb_input_xi_device_info_next(&it)) {
            const QByteArray name(xcb_input_xi_device_info_name(it.data),
                                  xcb_input_xi_device_info_name_length(it.data));
            if (it.data->type != XCB_INPUT_DEVICE_TYPE_SLAVE_KEYBOARD || !name.contains("XTEST")) continue;
            auto* state = xcb_input_query_device_state_reply(
                c, xcb_input_query_device_state(c, uint8_t(it.data->deviceid)), nullptr);
            if (!state) continue;
            for (auto s = xcb_input_query_device_state_classes_iterator(state); s.rem;
                 xcb_input_input_state_next(&s))
                if (s.data->class_id == XCB_INPUT_INPUT_CLASS_KEY) {
                    collect(reinterpret_cast<const xcb_input_key_state_t*>(s.data)->keys);
                    askedDevice = true;
                }
            free(state);
        }
        free(devices);
    }
    xcb_disconnect(c);
    return askedDevice ? down : QList<int>{-1};
}

// Every key the suite presses it lets go. A Return comes to the suite through the line key's grab and
// is pressed again on the XTEST device (after the retype of a word it corrects); that press goes up with the
// typist's release: also when the Return is held until the server repeats it, and when the suite's event taps
// end before they have read the release (the suite quits, a test ends) while the connection lives on in the
// other services. A key left down is repeated into whatever window comes next.
TEST_F(X11KeyboardLinesTest, EveryKeyTheSuitePressesIsLetGo) {
    Typist typist(session.display());
    ASSERT_TRUE(typist.ready());
    InputTool tool(session.display());
    auto person = [&](quint8 code, bool down) {
        typist.send(code, down);
        typist.sync();
    };
    auto inputTool = [&](quint8 code, bool down) { tool.key(code, down); };
    enum class Release { AtOnce, Repeated, AfterTheEnd };
    struct Case {
        const char* name;
        std::function<void(quint8, bool)> key; // handled by the server when it returns
        Release release;
        const char* word; // typed before the Return: corrected with it, or passed on as it is
    };
    const Case cases[] = {
        {"the keyboard device", person, Release::AtOnce, "ghbdtn"},
        {"the XTEST device", inputTool, Release::AtOnce, "ghbdtn"},
        {"the keyboard device, Return held", person, Release::Repeated, "hello"},
        {"the keyboard device, the taps ending", person, Release::AfterTheEnd, "hello"},
        {"the keyboard device, the taps ending after a correction", person, Release::AfterTheEnd, "ghbdtn"},
        {"the XTEST device, the taps ending", inputTool, Release::AfterTheEnd, "hello"},
    };
    auto noKeyDown = [&] {
        QList<int> down;
        const bool none =
            X11Session::waitFor([&] { return (down = keysDown(session.display())).isEmpty(); }, 10);
        QStringList codes;
        for (int k : down)
            codes << QString::number(k);
        EXPECT_TRUE(none) << "keys down: " << codes.join(' ').toStdString();
        return none;
    };
    constexpr quint8 digitOne = 10; // "1" in both layouts
    ASSERT_EQ(keysDown(session.display()), QList<int>());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!keyboard) {
            ASSERT_TRUE(x11::installKeyboardServices(session.display()));
            keyboard = std::make_unique<test::InstalledKeyboard>();
            sources = &service<InputSources>();
        }
        auto& backend = static_cast<x11::X11EventTaps&>(service<EventTaps>());
        startTap(true);
        ASSERT_NO_FATAL_FAILURE(emptyLineInUs());
        const int returnsBefore = returnsSeen();
        ASSERT_NO_FATAL_FAILURE(typeWord(c.key, c.word));
        c.key(returnKey, true);
        // The word is retyped and the Return pressed again for the window; held, it repeats there.
        const int returnsWanted = returnsBefore + (c.release == Release::Repeated ? 3 : 1);
        ASSERT_TRUE(settle([&] { return returnsSeen() >= returnsWanted; }, 20)) << text.toStdString();
        if (c.release == Release::AfterTheEnd) {
            // No event loop runs between the release and the end: the suite never reads it. The
            // edit actions keep the connection open, as the server lets go of a closed one's keys.
            c.key(returnKey, false);
            tap.reset();
            hotkeys.reset();
            keyboard.reset();
            install<EventTaps>(std::shared_ptr<EventTaps>());
            install<InputSources>(std::shared_ptr<InputSources>());
            ASSERT_NE(services().find<EditActions>(), nullptr);
            noKeyDown();
            install<EditActions>(std::shared_ptr<EditActions>());
            continue;
        }
        c.key(returnKey, false);
        EXPECT_TRUE(settle([&] { return !backend.holding() && !keyboard->synthesizer.isBusy(); }, 10));
        if (!noKeyDown()) continue;
        // And none is pressed again: a key typed after it comes, and all are still up then.
        c.key(digitOne, true);
        c.key(digitOne, false);
        EXPECT_TRUE(settle([&] { return readWindow(), text.endsWith('1'); }, 10)) << text.toStdString();
        noKeyDown();
    }
}

// The user lets go of a key the suite is about to press again for them (the Space that ended a word,
// held so that it repeats after the retype). Nobody holds the key once the server has the release, so
// our press goes up too and nothing is repeated into the window: when the release reaches the server
// before our press and us only after it, with the user's keys held back meanwhile or not, and when we
// read it between our press and our release, and when the hold's grab caught it before our keys (the
// next press of the key is typed then, not swallowed by ours left down); from either device.
TEST_F(X11KeyboardLinesTest, AKeyLetGoJustBeforeTheSuitePressesItAgainIsLetGo) {
    Typist typist(session.display());
    ASSERT_TRUE(typist.ready());
    InputTool tool(session.display());
    test::setAutoRepeat(session.display(), true);
    auto& backend = static_cast<x11::X11EventTaps&>(service<EventTaps>());
    constexpr quint8 space = 65;
    const quint16 spaceKey = *virtualKeyCodeForX11(space);
    int userDowns = 0, userUps = 0; // the user's Space as the taps see it
    int ourUps = 0;                 // the echoes of our releases of it
    const auto seen = backend.createTap(
        eventMaskBit(EventType::KeyDown) | eventMaskBit(EventType::KeyUp),
        [&](Event& e) {
            if (e.keyCode() == spaceKey && e.sourceUserData() == 0)
                ++(e.type() == EventType::KeyDown ? userDowns : userUps);
            if (e.keyCode() == spaceKey && e.sourceUserData() == 7 && e.type() == EventType::KeyUp) ++ourUps;
            return true;
        },
        true);
    ASSERT_TRUE(seen);
    auto post = [&](bool down) {
        Event e = Event::keyboard(nullptr, spaceKey, down);
        e.setIntegerValue(EventField::SourceUserData, 7);
        backend.post(e);
    };
    struct Case {
        const char* name;
        bool heldBack;    // the user's keys are held back around our keys
        bool readBetween; // we read the release after our press was asked for, before its release
        bool caughtFirst; // the hold's grab took the release before our keys, and another tap follows
    };
    const Case cases[] = {
        {"read after our keys", false, false, false},
        {"read after our keys, held back", true, false, false},
        {"read between our press and release", false, true, false},
        {"caught by the hold before our keys", true, false, true},
    };
    for (const KeyDevice& device : keyDevices(typist, tool))
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(device.name) + ", " + c.name);
            ASSERT_NO_FATAL_FAILURE(emptyLineInUs());
            const int downsBefore = userDowns, upsBefore = userUps;
            device.key(space, true);
            ASSERT_TRUE(settle([&] { return userDowns > downsBefore; }, 10));
            if (c.heldBack) backend.holdKeys();
            if (c.readBetween) {
                post(true);
                device.key(space, false);
                ASSERT_TRUE(settle([&] { return userUps > upsBefore; }, 10));
                post(false);
            } else if (c.caughtFirst) {
                const int heldBefore = backend.keysHeldBack();
                device.key(space, false);
                ASSERT_TRUE(settle([&] { return backend.keysHeldBack() > heldBefore; }, 10));
                const int ourUpsBefore = ourUps;
                post(true);
                post(false);
                // Our Space goes up at once, and the server has it before the next tap.
                EXPECT_TRUE(settle([&] { return ourUps > ourUpsBefore; }, 10));
                device.key(space, true);
                device.key(space, false);
            } else {
                // Handled by the server, not read yet: our press and release go out before it is.
                device.key(space, false);
                post(true);
                post(false);
            }
            if (c.heldBack) backend.releaseKeys();
            EXPECT_TRUE(settle([&] { return userUps > upsBefore && !backend.holding(); }, 10));
            // The user's Spaces and ours have reached the window before the next case clears it.
            const qsizetype spaces = c.caughtFirst ? 3 : 2;
            EXPECT_TRUE(settle([&] { return readWindow(), text.size() >= spaces; }, 10)) << text.size();
            QList<int> down;
            EXPECT_TRUE(
                X11Session::waitFor([&] { return (down = keysDown(session.display())).isEmpty(); }, 5))
                << down.size() << " keys down, the first " << (down.isEmpty() ? 0 : down.first());
        }
    backend.removeTap(*seen);
}

// An input tool lets go of the Space that ended a word just as the retype's Space goes out, held down
// for it since the tool seems to hold its own: the tool's release, which the server handled before our
// press but which is read after it, did not let go of our press, so we do. Left down on the XTEST
// device, our Space would swallow the tool's next one.
TEST_F(X11KeyboardTest, AnInputToolsReleaseReadAfterOurPressForItLetsOursGo) {
    auto& backend = static_cast<x11::X11EventTaps&>(service<EventTaps>());
    InputTool tool(session.display());
    ASSERT_NO_FATAL_FAILURE(emptyLineInUs());
    const quint8 space = 65, x = keycodeFor('x');
    const quint16 spaceKey = *virtualKeyCodeForX11(space);
    constexpr qint64 ours = 7;
    QList<qint64> pressesOfSpace; // the source of each press of Space, as the taps see it
    const auto seen = backend.createTap(
        eventMaskBit(EventType::KeyDown),
        [&](Event& e) {
            if (e.keyCode() == spaceKey) pressesOfSpace << e.sourceUserData();
            return true;
        },
        true);
    ASSERT_TRUE(seen);
    tool.key(space, true);
    ASSERT_TRUE(settle([&] { return pressesOfSpace.size() == 1; }, 10));
    // Let go and handled by the server, not read yet: our Space goes out as the retype's last key.
    tool.key(space, false);
    for (bool down : {true, false}) {
        Event e = Event::keyboard(nullptr, spaceKey, down);
        e.setIntegerValue(EventField::SourceUserData, ours);
        backend.post(e);
    }
    QList<int> down;
    EXPECT_TRUE(settle(
        [&] { return pressesOfSpace.size() >= 2 && (down = keysDown(session.display())).isEmpty(); }, 10))
        << "keys down: " << ::testing::PrintToString(std::vector<int>(down.begin(), down.end()));
    for (quint8 code : {space, x}) {
        tool.key(code, true);
        tool.key(code, false);
    }
    EXPECT_TRUE(settle([&] { return readWindow(), text == "   x"; }, 10)) << '"' << text.toStdString() << '"';
    EXPECT_EQ(pressesOfSpace, QList<qint64>({0, ours, 0}));
    backend.removeTap(*seen);
}

// Shift pressed while Return is down comes to the suite through the Return's grab, and its release
// after the Return is let go reaches the server straight (the grab ended with the Return), all before
// the suite reads any of them. The Shift the suite presses again for the window behind the Return goes
// up with that release: no key stays down and the letter typed next is no capital, from the keyboard
// and from an input tool alike.
TEST_F(X11KeyboardLinesTest, AShiftLetGoOutsideTheReturnsGrabIsLetGoToo) {
    Typist typist(session.display());
    ASSERT_TRUE(typist.ready());
    InputTool tool(session.display());
    const std::vector<KeyDevice> devices = keyDevices(typist, tool);
    constexpr quint8 shift = 50;
    auto& backend = static_cast<x11::X11EventTaps&>(service<EventTaps>());
    for (const KeyDevice& device : devices) {
        SCOPED_TRACE(device.name);
        startTap(true);
        ASSERT_NO_FATAL_FAILURE(emptyLineInUs());
        ASSERT_NO_FATAL_FAILURE(typeWord(device.key, "hello"));
        for (auto [code, down] : std::initializer_list<std::pair<quint8, bool>>{
                 {returnKey, true}, {shift, true}, {returnKey, false}, {shift, false}})
            device.key(code, down);
        EXPECT_TRUE(settle(
            [&] {
                readWindow();
                return text == "hello\n" && !backend.holding() && !keyboard->synthesizer.isBusy();
            },
            10))
            << text.toStdString();
        QList<int> down;
        EXPECT_TRUE(X11Session::waitFor([&] { return (down = keysDown(session.display())).isEmpty(); }, 10))
            << "keys down: " << QString::number(down.value(0)).toStdString() << " of " << down.size();
        device.key(keycodeFor('b'), true);
        device.key(keycodeFor('b'), false);
        EXPECT_TRUE(settle([&] { return readWindow(), text.size() > 6; }, 10)) << text.toStdString();
        EXPECT_EQ(text.toStdString(), "hello\nb");
    }
}

// Shift pressed while Return is down comes to the suite through the Return's grab, and the letter
// typed with it after the Return is let go reaches the program straight, without the Shift, before
// the suite reads any of them. The letter is taken back and typed again with its Shift, and the word
// it begins is switched with its capital.
TEST_F(X11KeyboardLinesTest, ALetterTypedPastTheReturnsGrabKeepsTheShiftTheGrabCaught) {
    Typist typist(session.display());
    ASSERT_TRUE(typist.ready());
    auto key = [&](quint8 code, bool down) {
        typist.send(code, down);
        typist.sync();
    };
    constexpr quint8 shift = 50;
    auto& backend = static_cast<x11::X11EventTaps&>(service<EventTaps>());
    startTap(true);
    ASSERT_NO_FATAL_FAILURE(emptyLineInUs());
    ASSERT_NO_FATAL_FAILURE(typeWord(key, "hello"));
    for (auto [code, down] : std::initializer_list<std::pair<quint8, bool>>{{returnKey, true},
                                                                            {shift, true},
                                                                            {returnKey, false},
                                                                            {keycodeFor('g'), true},
                                                                            {keycodeFor('g'), false},
                                                                            {shift, false}})
        key(code, down);
    for (QChar ch : QString("hbdtn ")) {
        key(keycodeFor(ch), true);
        key(keycodeFor(ch), false);
    }
    const QString meant = QString::fromUtf8("hello\nПривет ");
    EXPECT_TRUE(settle(
        [&] {
            readWindow();
            return text == meant && !backend.holding() && !keyboard->synthesizer.isBusy();
        },
        10));
    EXPECT_EQ(text.toStdString(), meant.toStdString());
}

// Keys held as a person holds them, with the server's repeat on: the program gets the server's
// repeats, which no raw key event shows. A word with a key held inside it, or ending in a held mark
// that joins it, is left as typed, whole. A Space held after a word that is retyped goes on repeating
// after the retype, and goes up with the person's release.
TEST_F(X11KeyboardLinesTest, KeysHeldUntilTheServerRepeatsThemComeOutWhole) {
    Typist typist(session.display());
    ASSERT_TRUE(typist.ready());
    InputTool tool(session.display());
    test::setAutoRepeat(session.display(), true);
    const std::vector<KeyDevice> devices = keyDevices(typist, tool);
    constexpr int repeats = 8;
    struct Case {
        const char* before; // typed key by key
        char held;          // pressed, then let go once the window has `repeats` more of it
        const char* after;  // typed key by key after the release, "\n" the Return key
        const char* meant;  // the whole text, as a pattern
        const char* layout;
    };
    const Case cases[] = {
        {"ghbd", 't', "n ", "ghbdt{9,}n ", "xkb:us"},
        {"ghbdtn", '.', "\n", "ghbdtn\\.{9,}\n", "xkb:us"},
        {"ghbdtn", ' ', "1", "привет {9,}1", "xkb:ru"},
        {"hello", ' ', "1", "hello {9,}1", "xkb:us"},
    };
    startTap(false);
    auto& backend = static_cast<x11::X11EventTaps&>(service<EventTaps>());
    auto typeKeys = [&](const KeyDevice& device, const QString& keys) {
        for (QChar ch : keys) {
            const quint8 code = ch == '\n' ? returnKey : ch == '.' ? quint8(60) : keycodeFor(ch);
            device.key(code, true);
            device.key(code, false);
        }
    };
    for (const KeyDevice& device : devices)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(device.name) + ": " + c.before + "[" + c.held + "]" + c.after);
            ASSERT_NO_FATAL_FAILURE(emptyLineInUs());
            typeKeys(device, c.before);
            const QString held(QChar::fromLatin1(c.held));
            const quint8 code = c.held == '.' ? quint8(60) : keycodeFor(QChar::fromLatin1(c.held));
            device.key(code, true);
            // Held until the repeats have reached the window, after any retype the press started.
            const QRegularExpression repeated(QRegularExpression::escape(held) + "{" +
                                              QString::number(repeats + 1) + ",}$");
            EXPECT_TRUE(settle(
                [&] {
                    readWindow();
                    return repeated.match(text).hasMatch() && !backend.holding() &&
                           !keyboard->synthesizer.isBusy();
                },
                10))
                << text.toStdString();
            device.key(code, false);
            typeKeys(device, c.after);
            const QRegularExpression meant(QRegularExpression::anchoredPattern(QString::fromUtf8(c.meant)));
            EXPECT_TRUE(settle(
                [&] {
                    readWindow();
                    return meant.match(text).hasMatch() && !backend.holding() &&
                           !keyboard->synthesizer.isBusy();
                },
                10))
                << text.toStdString();
            EXPECT_EQ(current().toStdString(), c.layout);
            EXPECT_EQ(keysDown(session.display()), QList<int>());
        }
}

// The suite's V chords held as a person holds them, from the keyboard device and from an input
// tool, with Caps Lock and Num Lock off and on and in both groups: a chord the suite acts on runs
// its action and never reaches the window; one it lets pass (no file manager in front) reaches the
// window as typed.
TEST_F(X11KeyboardTest, ChordsTheSuiteActsOnNeverReachTheWindow) {
    auto clipboard = std::make_shared<tovrika::test::RecordingClipboardActions>();
    providers.clipboard = clipboard;
    startTap(false);
    Typist typist(session.display());
    ASSERT_TRUE(typist.ready());
    constexpr quint8 alt = 64, shift = 50, super = 133, ctrl = 37, v = 55;
    struct Chord {
        const char* name;
        std::vector<quint8> modifiers;
        bool fileManager;   // a file manager in front with a picture on the clipboard
        const char* action; // empty: the chord is the program's
        Qt::KeyboardModifiers typed;
    };
    const Chord chords[] = {
        {"Alt+Shift+V", {alt, shift}, false, "showClipboardPopup(none)", {}},
        {"Super+V", {super}, true, "pasteToFile", {}},
        {"Ctrl+V", {ctrl}, true, "pasteToFile", {}},
        {"Super+V", {super}, false, "", Qt::MetaModifier},
        {"Ctrl+V", {ctrl}, false, "", Qt::ControlModifier},
    };
    struct Device {
        const char* name;
        std::function<bool(const std::vector<Typist::Stroke>&)> type;
    };
    const Device devices[] = {
        {"keyboard",
         [&](const std::vector<Typist::Stroke>& strokes) {
             typist.start(strokes);
             return settle([&] { return typist.done(); }, 10);
         }},
        {"XTest",
         [&](const std::vector<Typist::Stroke>& strokes) { return xdotool(xdotoolStrokes(strokes)); }},
    };
    const QSet<int> modifierKeys{Qt::Key_Shift,   Qt::Key_Control,  Qt::Key_Alt,
                                 Qt::Key_Meta,    Qt::Key_Super_L,  Qt::Key_Super_R,
                                 Qt::Key_NumLock, Qt::Key_CapsLock, Qt::Key_AltGr};
    constexpr quint8 capsMask = XCB_MOD_MASK_LOCK, numMask = XCB_MOD_MASK_2;
    for (const quint8 locks : {quint8(0), numMask, capsMask, quint8(capsMask | numMask)}) {
        // Toggle the locks the round wants, and wait for the server to have them.
        const quint8 now = lockedModifiers(session.display());
        QStringList toggles;
        if ((now ^ locks) & numMask) toggles << "Num_Lock";
        if ((now ^ locks) & capsMask) toggles << "Caps_Lock";
        if (!toggles.isEmpty()) {
            ASSERT_TRUE(xdotool(QStringList{"key", "--delay", "20"} + toggles));
        }
        ASSERT_TRUE(X11Session::waitFor(
            [&] { return (lockedModifiers(session.display()) & (numMask | capsMask)) == locks; }, 10));
        for (int group : {0, 1}) {
            ASSERT_TRUE(sources->select(sources->keyboardSources().at(group)));
            for (const Chord& chord : chords)
                for (const Device& device : devices) {
                    const std::string what = std::string(chord.name) +
                                             (chord.fileManager ? " in a file manager" : "") + " from the " +
                                             device.name + ", group " + std::to_string(group) + ", locks " +
                                             std::to_string(locks);
                    SCOPED_TRACE(what);
                    clipboard->fileManager = clipboard->fileable = chord.fileManager;
                    const int actionsBefore = int(clipboard->log->calls.size());
                    readWindow();
                    const qsizetype before = keyLines.size();
                    const QString textBefore = text;
                    // The modifiers go down one after the other, V is held 120 ms, and everything is
                    // let go in the order it went down.
                    std::vector<Typist::Stroke> strokes;
                    qint64 t = 0;
                    for (quint8 m : chord.modifiers)
                        strokes.push_back({t, m, true}), t += 40;
                    strokes.push_back({t, v, true});
                    strokes.push_back({t + 120, v, false});
                    t += 160;
                    for (quint8 m : chord.modifiers)
                        strokes.push_back({t, m, false}), t += 20;
                    ASSERT_TRUE(device.type(strokes));
                    // F6 after the chord: once it has arrived, the chord's keys have too.
                    ASSERT_TRUE(xdotool({"key", "F6"}));
                    ASSERT_TRUE(settle(
                        [&] {
                            readWindow();
                            return linesOf(Qt::Key_F6, before).size() == 1;
                        },
                        10));
                    QStringList reached;
                    for (const QString& line : keyLines.mid(before)) {
                        const int key = line.section(':', 0, 0).toInt();
                        if (!modifierKeys.contains(key) && key != Qt::Key_F6 && key != Qt::Key_F5)
                            reached << line;
                    }
                    if (*chord.action) {
                        EXPECT_TRUE(settle([&] { return clipboard->log->calls.size() > actionsBefore; }, 10));
                        EXPECT_EQ(clipboard->log->calls.mid(actionsBefore), QStringList{chord.action});
                        EXPECT_EQ(reached.join(' ').toStdString(), "");
                        readWindow();
                        EXPECT_EQ(text.toStdString(), textBefore.toStdString());
                    } else {
                        EXPECT_EQ(clipboard->log->calls.size(), actionsBefore);
                        ASSERT_EQ(reached.size(), 1);
                        // The V key, which the Russian group names М (Qt names Control's letter in Latin).
                        const int key = reached.first().section(':', 0, 0).toInt();
                        EXPECT_TRUE(key == Qt::Key_V || key == 0x041c) << reached.first().toStdString();
                        EXPECT_EQ(reached.first().section(':', 1).toInt(), int(chord.typed));
                    }
                }
        }
    }
}

// The key codes among `codes` that the server maps to no symbol.
QList<quint8> unmappedKeys(const QString& display, const QList<quint8>& codes) {
    QList<quint8> out;
    xcb_connection_t* c = xcb_connect(display.toLatin1().constData(), nullptr);
    for (quint8 code : codes)
        if (auto* map = xcb_get_keyboard_mapping_reply(c, xcb_get_keyboard_mapping(c, code, 1), nullptr)) {
            const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map);
            if (std::all_of(syms, syms + map->keysyms_per_keycode, [](xcb_keysym_t s) { return s == 0; }))
                out << code;
            free(map);
        }
    xcb_disconnect(c);
    return out;
}

// Dictated text is typed whatever group is current: what the group's layout lacks (Cyrillic under
// us, Latin under ru, letters of neither) goes out on spare key codes, which are given back after.
TEST_F(X11KeyboardTest, TextIsTypedWhateverTheGroup) {
    startTap(false);
    auto& backend = static_cast<x11::X11EventTaps&>(service<EventTaps>());
    // More letters the other group lacks than there are spare key codes: the pangrams of both.
    const QString text = QString::fromUtf8("Съешь же ещё этих мягких французских булок, да выпей чаю! "
                                           "The quick brown fox jumps over the lazy dog. №5, café naïve");
    for (int group : {0, 1}) {
        SCOPED_TRACE(group);
        ASSERT_TRUE(sources->select(sources->keyboardSources().at(group)));
        ASSERT_TRUE(X11Session::waitFor([&] { return current() == ids().at(group); }));
        clearWindow();
        keyboard->synthesizer.sendUnicodeString(text);
        EXPECT_TRUE(textBecomes(text, 20)) << text.toStdString() << " became " << this->text.toStdString();
        const QList<quint8> spares = backend.spareKeys().inUse();
        EXPECT_FALSE(spares.isEmpty());
        // Given back once the typing is over, and the server maps them to nothing again.
        EXPECT_TRUE(settle([&] { return backend.spareKeys().inUse().isEmpty(); }, 20));
        EXPECT_EQ(unmappedKeys(session.display(), spares), spares);
        EXPECT_EQ(current(), ids().at(group)) << "the group is left as it was";
    }
}

// Long dictated paragraphs: Russian and Chinese, with more distinct characters than the server has
// spare key codes.
QString russianParagraph() {
    return QString::fromUtf8(
        "Вчера вечером мы долго гуляли по старому парку у реки. Листья уже пожелтели, и ветер гонял "
        "их по дорожкам, будто играл с ними. Мы говорили о работе, о планах на зиму и о том, куда "
        "поехать летом: может быть, на море, а может, в горы, где тихо и прохладно. Потом зашли в "
        "маленькое кафе, выпили горячего чаю с лимоном и съели по куску яблочного пирога. Хозяйка "
        "рассказала, что печёт его каждое утро по рецепту своей бабушки. Домой вернулись поздно, "
        "уставшие, но довольные; завтра снова рабочий день, и нужно успеть всё, что отложили. №7");
}
QString chineseParagraph() {
    return QString::fromUtf8(
        "今天早上我们在河边的公园里散步，看见很多老人在打太极拳，孩子们在草地上放风筝。天气非常晴朗，"
        "微风吹过湖面，柳树轻轻摇动。中午我们去了一家小饭馆，点了饺子、面条和一碗热汤。老板说他的店已"
        "经开了三十年，每天都用新鲜的蔬菜和猪肉。下午我们参观了博物馆，看到了古代的瓷器、书法和绘画，"
        "还学习了不少历史知识。晚上回家以前，我们买了水果和点心，准备明天带给朋友。");
}

QString kanaParagraph() {
    return QString::fromUtf8(
        "きょうはあさからあめがふっていたので、わたしはいえでほんをよみながらゆっくりすごしました。ひるごろ"
        "にともだちからでんわがあり、ゆうがたにえきのちかくのカフェであうことになりました。カフェではコー"
        "ヒーとチーズケーキをたのみ、さいきんみたえいがやりょこうのけいかくについてはなしました。かえりにス"
        "ーパーでトマトとピーマンとレモンをかい、ホテルのロビーでピアノのコンサートをききました。ぬいぐるみ"
        "やおもちゃのセールもあり、ワインとパンもかいました。");
}

// How many characters of `got` are those of `expected` at the same place.
QString rightOf(const QString& got, const QString& expected) {
    int right = 0;
    for (qsizetype i = 0; i < std::min(got.size(), expected.size()); ++i)
        right += got[i] == expected[i];
    return QString("%1 of %2 right: %3").arg(right).arg(expected.size()).arg(got);
}

// Long dictated paragraphs come out exactly. Letters another of the user's groups has (Russian
// under us) are typed in that group: no spare code is mapped, and the current source and its
// observers never see the group go there. Characters no group has (Chinese) outnumber the spare
// codes, so codes are mapped anew, each only once the server has handled the keys posted on it.
TEST_F(X11KeyboardTest, LongDictatedParagraphsComeOutExactly) {
    startTap(false);
    auto& backend = static_cast<x11::X11EventTaps&>(service<EventTaps>());
    int selections = 0;
    const ObserverToken token = sources->addSelectionObserver([&] { ++selections; });
    const struct {
        const char* name;
        int group;
        QString text;
        bool spareCodes; // whether the text needs spare codes at all
    } cases[] = {
        {"Russian under us", 0, russianParagraph(), false},
        {"Russian and English under ru", 1, russianParagraph() + " The end.", false},
        {"Chinese under us", 0, chineseParagraph(), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The server's notice of the selection has come before the typing starts.
        const bool change = current() != ids().at(c.group);
        const int noticed = selections;
        ASSERT_TRUE(sources->select(sources->keyboardSources().at(c.group)));
        ASSERT_TRUE(X11Session::waitFor([&] { return !change || selections > noticed; }));
        ASSERT_EQ(current(), ids().at(c.group));
        ASSERT_TRUE(settle([&] { return backend.spareKeys().inUse().isEmpty(); }, 20));
        clearWindow();
        selections = 0;
        const int remappedBefore = backend.spareKeys().remapped();
        keyboard->synthesizer.sendUnicodeString(c.text);
        EXPECT_TRUE(textBecomes(c.text, 120)) << rightOf(text, c.text).toStdString();
        EXPECT_TRUE(settle([&] { return !keyboard->synthesizer.isBusy(); }, 20));
        EXPECT_EQ(selections, 0) << "the group typed in is never announced";
        EXPECT_EQ(current(), ids().at(c.group));
        if (c.spareCodes) {
            EXPECT_GT(backend.spareKeys().remapped(), remappedBefore) << "more characters than spare codes";
        } else {
            EXPECT_TRUE(backend.spareKeys().inUse().isEmpty());
        }
    }
    sources->removeSelectionObserver(token);
}

// The same paragraphs typed into a terminal, a program that reads its keys late when busy drawing
// glyphs it has no font for, and that reads a key with the mapping the server has when it handles
// the key, not the one it had when the key was typed: a spare code mapped anew while the terminal
// still has a key of it unread types the new character.
TEST_F(X11KeyboardTest, LongDictatedParagraphsComeOutExactlyInATerminal) {
    if (QStandardPaths::findExecutable("xterm").isEmpty())
        FAIL() << "xterm is needed (scripts/setup.sh installs it)";
    startTap(false);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const struct {
        const char* name;
        QString text;
    } cases[] = {
        {"Chinese", chineseParagraph()},
        {"kana", kanaParagraph()},
        {"Russian", russianParagraph()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString out = dir.filePath(QString("%1.txt").arg(c.name));
        QProcess terminal;
        terminal.setProcessEnvironment([&] {
            auto env = QProcessEnvironment::systemEnvironment();
            env.insert("DISPLAY", session.display());
            env.insert("LC_ALL", "C.UTF-8");
            return env;
        }());
        // The terminal ends once the first line typed is in the file. A title of its own, since
        // the last one's window may still be there.
        const QString title = QString("Tovrika terminal %1").arg(c.name);
        terminal.start("xterm", {"-u8", "-fa", "WenQuanYi Micro Hei Mono", "-fs", "14", "-T", title, "-e",
                                 "sh", "-c", "exec head -n 1 > \"$0\"", out});
        ASSERT_TRUE(terminal.waitForStarted(60000));
        // Looked for until found: a search that waits for the window has been seen to answer nothing.
        QString id;
        ASSERT_TRUE(X11Session::waitFor([&] {
            id = session.run("xdotool", {"search", "--name", title}).section('\n', 0, 0).trimmed();
            return !id.isEmpty();
        }));
        // The keys go out once it has the focus, which the window manager may first give elsewhere;
        // asked again on every look rather than waited for once (the window may not be mapped yet).
        ASSERT_TRUE(X11Session::waitFor([&] {
            if (session.run("xdotool", {"getwindowfocus"}).trimmed() == id) return true;
            session.run("xdotool", {"windowactivate", id});
            return false;
        })) << "focus "
            << session.run("xdotool", {"getwindowfocus"}).toStdString() << " active "
            << session.run("xdotool", {"getactivewindow"}).toStdString() << " terminal " << id.toStdString();
        keyboard->synthesizer.sendUnicodeString(c.text + "\n");
        QEventLoop loop;
        QObject::connect(&terminal, &QProcess::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(180000, &loop, &QEventLoop::quit);
        if (terminal.state() != QProcess::NotRunning) loop.exec();
        EXPECT_EQ(terminal.state(), QProcess::NotRunning) << "no line reached the terminal";
        QFile file(out);
        QString got = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
        got.chop(got.endsWith('\n') ? 1 : 0);
        EXPECT_EQ(got, c.text) << rightOf(got, c.text).toStdString();
        if (terminal.state() != QProcess::NotRunning) {
            terminal.kill();
            terminal.waitForFinished(60000);
        }
        EXPECT_TRUE(settle([&] { return !keyboard->synthesizer.isBusy(); }, 20));
    }
}

// A key the suite posts goes in once, also when a loaded machine holds up its release past the
// server's repeat delay (0.66 s); the server would repeat it into the program meanwhile (a pick
// pasted eight times). A key a person holds, pressed again for them, still repeats.
TEST_F(X11KeyboardTest, AKeyTheSuitePostsIsNotRepeatedWhileItsReleaseIsLate) {
    constexpr quint16 letterA = 0, digitOne = 18;
    auto& taps = service<EventTaps>();
    EventSource own;
    own.userData = EventSynthesizer::tag;
    ASSERT_NO_FATAL_FAILURE(emptyLineInUs());
    taps.post(Event::keyboard(&own, letterA, true));
    // The release comes late by many repeat intervals; the window is read meanwhile.
    QElapsedTimer held;
    held.start();
    settle([&] { return readWindow(), held.elapsed() > 1500; }, 5);
    taps.post(Event::keyboard(&own, letterA, false));
    for (bool down : {true, false})
        taps.post(Event::keyboard(&own, digitOne, down));
    ASSERT_TRUE(settle([&] { return readWindow(), text.endsWith('1'); }, 10)) << text.toStdString();
    EXPECT_EQ(text, "a1");
}

} // namespace
