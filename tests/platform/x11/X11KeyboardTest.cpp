// The keyboard backend on a private X server with openbox and an us,ru XKB keymap: keys typed with
// xdotool into a text window of the tests' own pass through the event tap, the layout switcher
// retypes through XTest, and grabbed hotkeys never reach the window.
#include "platform/x11/X11Keyboard.h"
#include "X11Session.h"
#include "app/AppMode.h"
#include "app/Settings.h"
#include "keyboard/EventSynthesizer.h"
#include "keyboard/EventTap.h"
#include "platform/linux/QtScheduler.h"
#include "platform/sim/SimPasteboard.h"
#include "platform/sim/SimSounds.h"
#include "shell/GlobalHotkeys.h"
#include "support/SimFixture.h"
#include "support/doubles/RecordingTaskbarControl.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <thread>
#include <xcb/xinput.h>
#include <xcb/xtest.h>

using namespace tovrika;
using namespace tovrika::platform;
using tovrika::test::X11Session;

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

// A person at the server's own keyboard device (not the XTEST one our posts use): each key is
// pressed and released at its time from a thread of its own, so keys overlap as in fast typing.
class Typist {
public:
    struct Stroke {
        qint64 atMs;
        quint8 keycode;
        bool down;
    };
    explicit Typist(const QString& display) {
        c_ = xcb_connect(display.toLatin1().constData(), nullptr);
        if (xcb_connection_has_error(c_)) return;
        const xcb_query_extension_reply_t* xi = xcb_get_extension_data(c_, &xcb_input_id);
        if (!xi || !xi->present) return;
        // XInput 1 device events: DeviceKeyPress and DeviceKeyRelease follow the first event.
        press_ = quint8(xi->first_event + 1);
        release_ = quint8(xi->first_event + 2);
        free(xcb_input_xi_query_version_reply(c_, xcb_input_xi_query_version(c_, 2, 2), nullptr));
        auto* r =
            xcb_input_xi_query_device_reply(c_, xcb_input_xi_query_device(c_, XCB_INPUT_DEVICE_ALL), nullptr);
        if (!r) return;
        for (auto it = xcb_input_xi_query_device_infos_iterator(r); it.rem;
             xcb_input_xi_device_info_next(&it)) {
            const QByteArray name(xcb_input_xi_device_info_name(it.data),
                                  xcb_input_xi_device_info_name_length(it.data));
            if (it.data->type == XCB_INPUT_DEVICE_TYPE_SLAVE_KEYBOARD && !name.contains("XTEST"))
                device_ = quint8(it.data->deviceid);
        }
        free(r);
    }
    ~Typist() {
        if (thread_.joinable()) thread_.join();
        xcb_disconnect(c_);
    }
    bool ready() const { return device_ != 0; }
    void send(quint8 keycode, bool down) {
        xcb_test_fake_input(c_, down ? press_ : release_, keycode, XCB_CURRENT_TIME, XCB_NONE, 0, 0, device_);
        xcb_flush(c_);
    }
    // Types the strokes on the thread; done() turns true after the last.
    void start(std::vector<Stroke> strokes) {
        if (thread_.joinable()) thread_.join();
        done_ = false;
        thread_ = std::thread([this, strokes = std::move(strokes)] {
            QElapsedTimer clock;
            clock.start();
            for (const Stroke& s : strokes) {
                const qint64 wait = s.atMs - clock.elapsed();
                if (wait > 0) std::this_thread::sleep_for(std::chrono::milliseconds(wait));
                send(s.keycode, s.down);
            }
            done_ = true;
        });
    }
    bool done() const { return done_; }
    // Each key held 80 ms, the next pressed 150 ms after it.
    void startSlowly(const QList<quint8>& keycodes) {
        std::vector<Stroke> strokes;
        qint64 t = 0;
        for (quint8 k : keycodes) {
            strokes.push_back({t, k, true});
            strokes.push_back({t + 80, k, false});
            t += 150;
        }
        start(std::move(strokes));
    }

private:
    xcb_connection_t* c_ = nullptr;
    quint8 press_ = 0, release_ = 0, device_ = 0;
    std::thread thread_;
    std::atomic<bool> done_{true};
};

// X11 key codes of the US keys; a Cyrillic letter is typed on its key of the Russian layout.
quint8 keycodeFor(QChar c) {
    static const QString latin = "qwertyuiop[]asdfghjkl;'zxcvbnm,.";
    static const QString cyrillic = QString::fromUtf8("йцукенгшщзхъфывапролджэячсмитьбю");
    static const quint8 codes[] = {24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 38, 39, 40, 41,
                                   42, 43, 44, 45, 46, 47, 48, 52, 53, 54, 55, 56, 57, 58, 59, 60};
    if (c == ' ') return 65;
    qsizetype i = latin.indexOf(c);
    if (i < 0) i = cyrillic.indexOf(c);
    return i < 0 ? 0 : codes[i];
}
constexpr quint8 returnKey = 36;

// The strokes of a sentence and a Return as a quick typist makes them: each key held 60-200 ms,
// the next pressed 30-130 ms after the one before (so often before it is let go), and the key
// after a Space 15-50 ms after it, while the word is being retyped.
std::vector<Typist::Stroke> strokesFor(const QString& text, QRandomGenerator& random) {
    std::vector<Typist::Stroke> out;
    std::map<quint8, qint64> lastRelease;
    qint64 t = 0;
    QString keys = text;
    keys.append(QChar(0)); // Return
    for (qsizetype i = 0; i < keys.size(); ++i) {
        const quint8 code = keys[i] == QChar(0) ? returnKey : keycodeFor(keys[i]);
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
        sources = &service<InputSources>();
        ASSERT_EQ(ids(), QStringList({"xkb:us", "xkb:ru"}));

        window.setProcessEnvironment([&] {
            auto env = QProcessEnvironment::systemEnvironment();
            env.insert("DISPLAY", session.display());
            env.remove("QT_QPA_PLATFORM");
            return env;
        }());
        window.start(TOVRIKA_X11_TEXT_WINDOW, {"Tovrika text"});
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
            if (line.startsWith("text:")) text = line.mid(5);
            if (line.startsWith("key:")) keyLines << line.mid(4);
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
        tap = std::make_unique<EventTap>(settings, hotkeys.get());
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
    int returnsSeen() {
        readWindow();
        return int(keyLines.filter(QRegularExpression("^" + QString::number(Qt::Key_Return) + ":")).size());
    }
    void clearWindow() {
        window.write("clear\n");
        ASSERT_TRUE(textBecomes(""));
    }
    void keys(const QStringList& names) {
        QStringList args{"key", "--delay", "20"};
        session.run("xdotool", args + names);
    }

    X11Session session;
    InputSources* sources = nullptr;
    QProcess window;
    QByteArray buffer;
    QString text;
    QStringList keyLines;
    Settings settings{*world.defaults};
    // What the hotkeys act on; a test fills in the doubles it watches.
    GlobalHotkeys::Providers providers;
    std::unique_ptr<GlobalHotkeys> hotkeys;
    std::unique_ptr<EventTap> tap;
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
                                       << " busy " << EventSynthesizer::isBusy();
    keys({"shift+Home"});
    keys({"super+backslash"});
    EXPECT_TRUE(textBecomes(QString::fromUtf8("привет"), 8)) << text.toStdString();
    EXPECT_EQ(current(), "xkb:ru");
    // The hotkey was grabbed: no backslash reached the window.
    EXPECT_TRUE(
        keyLines.filter(QRegularExpression("^" + QString::number(Qt::Key_Backslash) + ":")).isEmpty());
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
            return keyLines.filter(QRegularExpression("^" + QString::number(Qt::Key_F) + ":")).size() > 0;
        },
        60));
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
    ASSERT_TRUE(sources->select(sources->keyboardSources().first()));
    ASSERT_TRUE(X11Session::waitFor([&] { return current() == "xkb:us"; }));
    clearWindow();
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
    const quint32 seed = qEnvironmentVariableIsSet("TOVRIKA_TYPING_SEED")
                             ? quint32(qEnvironmentVariableIntValue("TOVRIKA_TYPING_SEED"))
                             : QRandomGenerator::global()->generate();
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
        // Done once the text is as meant and every hold is over; a wrong text is read once the
        // window has been quiet for a while.
        const bool arrived = settle(
            [&] {
                readWindow();
                return text == meant && !backend.holding() && !EventSynthesizer::isBusy();
            },
            5);
        readWindow();
        EXPECT_TRUE(arrived) << "got \"" << text.toStdString() << "\"";
        const QStringList want = meant.split(' '), got = text.split(' ');
        for (qsizetype i = 0; i < want.size(); ++i, ++words)
            if (i < got.size() && got[i] == want[i]) ++exact;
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

// The convert hotkey with nothing selected, held as a person holds it, converts the word being
// typed; the retype reaches the window although the hotkey's key is still down.
TEST_F(X11KeyboardTest, ConvertHotkeyHeldConvertsTheWordBeingTyped) {
    Typist typist(session.display());
    ASSERT_TRUE(typist.ready());
    startTap(true);
    ASSERT_TRUE(sources->select(sources->keyboardSources().first()));
    ASSERT_TRUE(X11Session::waitFor([&] { return current() == "xkb:us"; }));
    clearWindow();
    typist.startSlowly({42, 43, 56, 40, 28, 57});
    ASSERT_TRUE(textBecomes("ghbdtn")) << text.toStdString() << " keys " << keyLines.size() << " holding "
                                       << static_cast<x11::X11EventTaps&>(service<EventTaps>()).holding()
                                       << " busy " << EventSynthesizer::isBusy();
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
        ASSERT_TRUE(sources->select(sources->keyboardSources().first()));
        ASSERT_TRUE(X11Session::waitFor([&] { return current() == "xkb:us"; }));
        clearWindow();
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

} // namespace
