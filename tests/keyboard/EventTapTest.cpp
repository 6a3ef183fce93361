#include "keyboard/EventTap.h"
#include "KeyboardFixture.h"
#include "app/AppMode.h"
#include "app/Settings.h"
#include "keyboard/TovrikaPresence.h"
#include "platform/PlatformServices.h"
#include "platform/sim/SimStatusBar.h"
#include "support/ForeignTerms.h"
#include "support/HotkeyProviders.h"
#include "support/KeyboardServicesInstalled.h"
#include "support/RunningApp.h"
#include "support/SuiteTap.h"
#include "support/doubles/RecordingFeatures.h"
#include "ui/CodeInput.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

namespace tovrika::test {
namespace {

using platform::Event;
using platform::EventType;
using namespace platform::EventFlags;
using K = Settings::Key;
using platform::sim::SimInputSources;

class EventTapTest : public KeyboardFixture {
public:
    void SetUp() override {
        KeyboardFixture::SetUp();
        AppMode::overrideForTesting(false);
        settings.emplace(*world.defaults, *world.notifications); // remade with each world
        platform::install<platform::StatusBar>(statusBar);
    }
    void TearDown() override {
        tap.reset();
        AppMode::overrideForTesting(std::nullopt);
        KeyboardFixture::TearDown();
    }
    // The tap with the suite's hotkeys over the recording providers.
    void makeTap() {
        tap.reset();
        hotkeys = std::make_unique<GlobalHotkeys>(*settings, hotkeyProviders(*features));
        tap = std::make_unique<EventTap>(*settings, installedKeyboardServices(*synthesizer, *presence),
                                         hotkeys.get());
        ASSERT_TRUE(tap->createTap());
    }
    // Runs one key-down through the dispatcher; the event as it would pass, or nullopt if swallowed.
    std::optional<Event> keyDown(quint16 key, quint64 flags, qint64 userData = 0) {
        Event e = Event::keyboard(nullptr, key, true);
        e.setFlags(flags);
        if (userData) e.setIntegerValue(platform::EventField::SourceUserData, userData);
        if (!tap->handle(e)) return std::nullopt;
        return e;
    }
    void flagsChanged(quint64 flags, quint16 key = 56) {
        Event e(EventType::FlagsChanged);
        e.setIntegerValue(platform::EventField::KeyboardKeycode, key);
        e.setFlags(flags);
        tap->handle(e);
    }
    std::optional<Event> mouse(EventType type, QPointF at, int clicks) {
        Event e = Event::mouse(nullptr, type, at);
        e.setIntegerValue(platform::EventField::MouseClickState, clicks);
        if (!tap->handle(e)) return std::nullopt;
        return e;
    }
    void set(K key, bool v) { settings->set(v, key); }

    std::shared_ptr<RecordingFeatures> features = std::make_shared<RecordingFeatures>();
    std::shared_ptr<platform::sim::SimStatusBar> statusBar = std::make_shared<platform::sim::SimStatusBar>();
    std::optional<Settings> settings;
    std::unique_ptr<GlobalHotkeys> hotkeys;
    std::unique_ptr<EventTap> tap;
};

// Every hotkey and remap of the full suite: what the key does, whether it passes, what it becomes.
TEST_F(EventTapTest, FullSuiteKeyTable) {
    struct Case {
        const char* name;
        quint16 key;
        quint64 flags;
        bool passes;
        QString call;           // queued action, empty for none
        quint64 flagsAfter = 0; // when it passes: the flags it carries (0: unchanged)
        int keyAfter = -1;      // when it passes: its key code (-1: unchanged)
        std::function<void(EventTapTest&)> setup = nullptr;
    };
    const Case cases[] = {
        // Linux has no system dictation: its hotkeys are ordinary keys.
        {"Cmd+Ctrl+H passes", 4, Command | Control, true, ""},
        {"Shift+Opt+H passes", 4, Shift | Option, true, ""},
        {"Cmd+Ctrl+Opt+H nothing special", 4, Command | Control | Option, true, ""},
        {"Ctrl+Shift+grave local dictation", 50, Shift | Control, false, "toggleLocalDictation"},
        {"Ctrl+Shift+grave with dictation off", 50, Shift | Control, true, "", 0, -1,
         [](EventTapTest& t) { t.set(K::dictationEnabled, false); }},
        {"Opt+D show desktop", 2, Option, false, "toggleShowDesktop"},
        {"Opt+D with the setting off", 2, Option, true, "", 0, -1,
         [](EventTapTest& t) { t.set(K::showDesktopHotkeyEnabled, false); }},
        {"Shift+Opt+S screenshot", 1, Shift | Option, false, "captureScreenshot"},
        {"Cmd+Escape start menu", 53, Command, false, "showAllApps"},
        {"Cmd+Ctrl+S keep-awake on", 1, Command | Control, false, "requestSleepBlockerToggle(true)"},
        {"Cmd+Ctrl+Shift+S keep-awake too", 1, Command | Control | Shift, false,
         "requestSleepBlockerToggle(true)"},
        {"Cmd+Ctrl+S keep-awake off", 1, Command | Control, false, "requestSleepBlockerToggle(false)", 0, -1,
         [](EventTapTest& t) { t.set(K::sleepBlockerEnabled, true); }},
        {"Cmd+Ctrl+R audio", 15, Command | Control, false, "toggleAudioRecording"},
        {"Cmd+Ctrl+1 top-left", 18, Command | Control, false, "snapFocusedWindow(4)"},
        {"Cmd+Ctrl+4 bottom-right", 21, Command | Control, false, "snapFocusedWindow(7)"},
        {"Cmd+Ctrl+left", 123, Command | Control, false, "snapFocusedWindow(0)"},
        {"Cmd+Ctrl+right", 124, Command | Control, false, "snapFocusedWindow(1)"},
        {"Cmd+Ctrl+up maximize", 126, Command | Control, false, "snapFocusedWindow(8)"},
        {"Cmd+Ctrl+down centre", 125, Command | Control, false, "snapFocusedWindow(9)"},
        {"Cmd+Ctrl+Shift+left snaps nothing", 123, Command | Control | Shift, true, ""},
        {"Cmd+Ctrl+Shift+2 snaps nothing", 19, Command | Control | Shift, true, ""},
        {"Shift+Opt+V clipboard popup", 9, Shift | Option, false, "showClipboardPopup(none)"},
        {"Cmd+Opt+V pastes as a file in any application", 9, Command | Option, false, "pasteToFile"},
        {"Cmd+Opt+V with paste-to-file off passes", 9, Command | Option, true, "", 0, -1,
         [](EventTapTest& t) { t.set(K::pasteToFileEnabled, false); }},
        {"Cmd+Opt+V in a file manager with an image", 9, Command | Option, false, "pasteToFile", 0, -1,
         [](EventTapTest& t) {
             t.features->clipboard->fileManager = t.features->clipboard->fileable = true;
         }},
        {"Ctrl+V in a file manager with an image", 9, Control, false, "pasteToFile", 0, -1,
         [](EventTapTest& t) {
             t.features->clipboard->fileManager = t.features->clipboard->fileable = true;
         }},
        {"Ctrl+V elsewhere becomes Cmd+V", 9, Control, true, "", Command},
        {"Ctrl+V with copy keys off passes unchanged", 9, Control, true, "", 0, -1,
         [](EventTapTest& t) { t.set(K::copyKeysEnabled, false); }},
        {"Cmd+V with paste-to-file off passes", 9, Command, true, "", 0, -1,
         [](EventTapTest& t) {
             t.features->clipboard->fileManager = t.features->clipboard->fileable = true;
             t.set(K::pasteToFileEnabled, false);
         }},
        {"Ctrl+Shift+C becomes Cmd+Shift+C", 8, Control | Shift, true, "", Command | Shift},
        {"Ctrl+Cmd+C is not a copy key", 8, Control | Command, true, ""},
        {"Fn+X becomes Cmd+X", 7, Fn, true, "", Command},
        {"Ctrl+A is not a copy key", 0, Control, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world = platform::sim::SimWorld();
        features = std::make_shared<RecordingFeatures>();
        SetUp();
        if (c.setup) c.setup(*this);
        makeTap();
        auto out = keyDown(c.key, c.flags);
        EXPECT_EQ(out.has_value(), c.passes);
        EXPECT_TRUE(features->calls().isEmpty()); // actions are queued, never run in the callback
        scheduler().runPending();
        EXPECT_EQ(features->calls(), c.call.isEmpty() ? QStringList() : QStringList{c.call});
        if (out) {
            EXPECT_EQ(out->flags(), c.flagsAfter ? c.flagsAfter : c.flags);
            EXPECT_EQ(out->keyCode(), c.keyAfter >= 0 ? c.keyAfter : c.key);
        }
    }
}

// The combinations a platform grabs ahead of the dispatcher are exactly hotkeys it swallows, in
// both editions, and they are handed to the platform with the tap and taken back with it.
TEST_F(EventTapTest, ExclusiveKeysAreSwallowedHotkeys) {
    selectSource(SimInputSources::russian()); // Cmd+grave converts where grave types ё
    // In a file manager with a picture on the clipboard, where paste-to-file takes the paste chords.
    features->clipboard->fileManager = features->clipboard->fileable = true;
    for (bool switcher : {false, true}) {
        SCOPED_TRACE(switcher ? "switcher edition" : "suite");
        AppMode::overrideForTesting(switcher);
        makeTap();
        const auto keys = tap->exclusiveKeys();
        EXPECT_EQ(taps->exclusiveKeys, keys);
        EXPECT_TRUE(keys.contains(platform::KeyCombination{42, Command}));
        // Shift still held from a selection made with it: the program must not type "|".
        EXPECT_TRUE(keys.contains(platform::KeyCombination{42, Command | Shift}));
        EXPECT_EQ(keys.contains(platform::KeyCombination{2, Option}), !switcher);
        for (const auto& k : keys)
            EXPECT_FALSE(keyDown(k.keyCode, k.flags)) << k.keyCode << " flags " << k.flags;
        tap->teardownTap();
        EXPECT_TRUE(taps->exclusiveKeys.isEmpty());
        tap.reset();
    }
}

TEST_F(EventTapTest, TheProgramsOwnEventsPassUntouched) {
    makeTap();
    for (auto [key, flags] :
         {std::pair<quint16, quint64>{4, Command | Control}, {9, Control}, {44, Shift}, {42, Command}}) {
        auto out = keyDown(key, flags, EventSynthesizer::tag);
        ASSERT_TRUE(out);
        EXPECT_EQ(out->flags(), flags);
    }
    Event scroll = Event::scrollWheel(nullptr, 3);
    scroll.setIntegerValue(platform::EventField::SourceUserData, EventSynthesizer::tag);
    set(K::invertMouseWheelEnabled, true);
    EXPECT_TRUE(tap->handle(scroll));
    EXPECT_EQ(scroll.integerValue(platform::EventField::ScrollDeltaAxis1), 3);
    scheduler().runPending();
    EXPECT_TRUE(features->calls().isEmpty());
}

// The screen video hotkey opens the suite's own area picker; it posts no keys of its own.
TEST_F(EventTapTest, ScreenVideoHotkeyStartsAnAreaVideo) {
    makeTap();
    for (quint64 flags : {Command | Control, Command | Control | Shift}) {
        EXPECT_FALSE(keyDown(9, flags));
        scheduler().runPending();
    }
    EXPECT_EQ(features->count("startAreaScreenVideo"), 2);
    EXPECT_TRUE(taps->posted.isEmpty());
}

TEST_F(EventTapTest, ConvertHotkey) {
    makeTap();
    EXPECT_FALSE(keyDown(42, Command));
    EXPECT_FALSE(keyDown(42, Command | Shift));
    EXPECT_TRUE(keyDown(42, Command | Control));
    // Grave converts only while the layout types "ё" there.
    EXPECT_TRUE(keyDown(50, Command));
    selectSource(SimInputSources::russian());
    EXPECT_FALSE(keyDown(50, Command));
}

TEST_F(EventTapTest, FnNavigationRemaps) {
    makeTap();
    flagsChanged(Fn, 63);
    struct Case {
        quint16 key;
        quint64 flags;
        quint16 becomes;
        quint64 flagsAfter;
    };
    const Case cases[] = {
        {51, Fn, 117, 0},
        {123, Fn, 116, 0},
        {124, Fn, 121, 0},
        {126, Fn | Shift, 115, Shift},
        {125, Fn, 119, 0},
        {115, Fn, 116, 0},
        {119, Fn, 121, 0},
        {116, Fn, 115, 0},
        {121, Fn, 119, 0},
        {117, Fn, 117, 0},
        {126, Fn | Control, 126, Fn | Control},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        auto out = keyDown(c.key, c.flags);
        ASSERT_TRUE(out);
        EXPECT_EQ(out->keyCode(), c.becomes);
        EXPECT_EQ(out->flags(), c.flagsAfter);
    }
    flagsChanged(0, 63);
    auto out = keyDown(51, 0);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->keyCode(), 51);
}

// The tap as main() makes it over the world's services, typed into with the default settings.
class PunctuationDoublePressTest : public EventTapTest {
protected:
    void SetUp() override {
        taps = world.eventTaps;
        inputSources = world.inputSources;
        pasteboard = world.pasteboard;
        sounds = world.sounds;
        field = std::make_shared<platform::sim::SimTextField>(pasteboard.get(), inputSources.get());
        EventTapTest::SetUp();
        hotkeys = std::make_unique<GlobalHotkeys>(*settings, hotkeyProviders(*features));
        suite = std::make_unique<SuiteTap>(world.platformServices(), *settings, hotkeys.get());
        ASSERT_TRUE(suite->tap.createTap());
    }
    void TearDown() override {
        suite.reset();
        EventTapTest::TearDown();
    }
    // Each key, then the posting it queued run to its end, with no time passing. "<", ">" and "?"
    // are typed on the comma, period and slash keys (not on the key some keyboards have beside
    // Shift for "<" and ">").
    void typeMarks(const QString& marks) {
        for (QChar c : marks) {
            const QString shiftedMarks = "<>?";
            const quint16 markKeys[] = {43, 47, 44};
            const qsizetype mark = shiftedMarks.indexOf(c);
            const auto [key, shift] = mark >= 0 ? std::pair<quint16, bool>{markKeys[mark], true} : keyFor(c);
            press(key, shift ? Shift : 0);
            settleSuite();
        }
    }
    void settleSuite() {
        scheduler().runPending();
        for (int i = 0; i < 10000 && suite->synthesizer.isBusy(); ++i)
            scheduler().advance(0.001);
        scheduler().runPending();
    }
    std::unique_ptr<SuiteTap> suite;
};

// The shifted comma, period and slash keys pressed twice quickly: on the Russian layout the pair
// becomes the comma or full stop the layout lacks there; on any other layout both presses type what
// the layout has on the key, the marks people type twice on purpose.
TEST_F(PunctuationDoublePressTest, OnlyTheRussianLayoutTurnsAPairIntoAMark) {
    const auto us = SimInputSources::english(), ru = SimInputSources::russian();
    const auto gb = SimInputSources::layoutSource("xkb:gb", "English (UK)", "gb", {}, {"en"});
    const auto de = SimInputSources::layoutSource("xkb:de", "German", "de", {}, {"de"});
    struct Case {
        const char* name;
        QList<platform::InputSourceRef> enabled;
        platform::InputSourceRef current;
        QString text; // the shifted period, comma and slash keys, each pressed twice
    };
    const Case cases[] = {
        {"English of the pair", {us, ru}, us, ">><<??"},
        {"Russian of the pair", {us, ru}, ru, ".,,"},
        {"another English layout", {us, ru, gb}, gb, ">><<??"},
        {"a third layout", {us, ru, de}, de, "::;;__"},
        {"English alone", {us}, us, ">><<??"},
        {"Russian alone", {ru}, ru, ".,,"},
    };
    constexpr quint16 period = 47, comma = 43, slash = 44;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        inputSources->setSources(c.enabled);
        selectSource(c.current);
        field->setText({});
        for (quint16 key : {period, comma, slash}) {
            scheduler().advance(1); // a fresh pair
            press(key, Shift);
            settleSuite();
            scheduler().advance(0.3);
            press(key, Shift);
            settleSuite();
        }
        EXPECT_EQ(text(), c.text);
    }
}

// Shell and calculator input on the English layout comes through as typed: redirections,
// here-documents, shifts and a doubled question mark.
TEST_F(PunctuationDoublePressTest, EnglishShellAndCalculatorInputIsTypedAsIs) {
    for (const QString line : {"echo hi >> f", "cat <<EOF", "1<<40", "ok??", "a >>= 2"}) {
        SCOPED_TRACE(line.toStdString());
        field->setText({});
        scheduler().advance(5);
        typeMarks(line);
        EXPECT_EQ(text(), line);
    }
}

// On the Russian layout the pair is two shifted presses of one key within 0.5 s: at 0.5 s apart both
// reach the program, and a plain press between them starts the pair anew.
TEST_F(PunctuationDoublePressTest, TheRussianPairIsTwoShiftedPressesWithinHalfASecond) {
    selectSource(SimInputSources::russian());
    const QString yu = QString::fromUtf8("Ю"), be = QString::fromUtf8("Б");
    press(47, Shift);
    settleSuite();
    scheduler().advance(0.5);
    press(47, Shift);
    settleSuite();
    EXPECT_EQ(text(), yu + yu);
    field->setText({});
    scheduler().advance(1);
    press(43, Shift);
    press(43, 0);
    press(43, Shift);
    settleSuite();
    EXPECT_EQ(text(), be + QString::fromUtf8("б") + be);
    // A press on the English layout between them is no part of a pair either.
    field->setText({});
    scheduler().advance(1);
    press(43, Shift);
    selectSource(SimInputSources::english());
    press(43, Shift);
    selectSource(SimInputSources::russian());
    press(43, Shift);
    settleSuite();
    EXPECT_EQ(text(), be + "<" + be);
}

// The layout-switching examples again, typed through the real dispatcher.
TEST_F(EventTapTest, TypingThroughTheTapReachesTheAutoSwitcherAndTheField) {
    makeTap();
    struct Scenario {
        const char* name;
        bool russianFirst;
        QString keys;
        QString text;
        const char* source;
    };
    const Scenario scenarios[] = {
        {"wrong layout, English current", false, "ghbdtn ", "привет ", "xkb:ru"},
        {"wrong layout, Russian current", true, "руддщ ", "hello ", "xkb:us"},
        {"known English word stays", false, "the ", "the ", "xkb:us"},
        {"trailing comma read as б", false, "kj, ", "лоб ", "xkb:ru"},
        {"known word with trailing comma stays", false, "ok, ", "ok, ", "xkb:us"},
        {"acronym with Shift stays", false, "NASA ", "NASA ", "xkb:us"},
        {"half the gap with a hyphen", false, "ult-nj ", "где-то ", "xkb:ru"},
        {"Return after a switched word", false, "ghbdtn\r", "привет\n", "xkb:ru"},
    };
    for (const Scenario& sc : scenarios) {
        SCOPED_TRACE(sc.name);
        field->setText({});
        selectSource(sc.russianFirst ? SimInputSources::russian() : SimInputSources::english());
        scheduler().advance(5);
        QString keys = sc.keys;
        const bool returnAtEnd = keys.endsWith('\r');
        if (returnAtEnd) keys.chop(1);
        typeKeys(keys);
        if (returnAtEnd) {
            settle();
            press(36);
        }
        settle();
        EXPECT_EQ(text(), sc.text);
        EXPECT_EQ(currentSourceID(), sc.source);
    }
    // With the setting off the keys pass as typed.
    set(K::autoSwitchLayoutEnabled, false);
    field->setText({});
    selectSource(SimInputSources::english());
    typeKeys("ghbdtn ");
    settle();
    EXPECT_EQ(text(), "ghbdtn ");
}

// The repeats of a held key reach the program but no tap (X11 shows none of them); the next key-down
// says how many there were. The word that holds them is left as typed, whole, and the convert hotkey
// leaves it too; after a held Space the next word is switched on its own.
TEST_F(EventTapTest, AWordWithRepeatsTheTapNeverSawIsLeftAsTyped) {
    makeTap();
    struct Case {
        const char* name;
        QString before;   // typed key by key
        QString repeated; // what the program got from the last key's repeats
        QString after;    // typed after, its first key-down telling the repeats; "\r" Return
        QString text;
        const char* source;
    };
    const Case cases[] = {
        {"a letter held inside the word", "ghbdt", "ttttt", "n ", "ghbdttttttn ", "xkb:us"},
        {"a mark that joins the word held, then Return", "ghbdtn.", "....", "\r", "ghbdtn.....\n", "xkb:us"},
        {"a Space held after a word", "hello ", "   ", "ghbdtn ", QString::fromUtf8("hello    привет "),
         "xkb:ru"},
        {"the convert hotkey on the held word", "ghbdt", "tt", "\\", "ghbdttt", "xkb:us"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        field->setText({});
        selectSource(SimInputSources::english());
        scheduler().advance(5);
        typeKeys(c.before);
        settle();
        field->setText(text() + c.repeated);
        const QChar first = c.after[0];
        const quint16 key = first == '\r' ? 36 : first == '\\' ? 42 : keyFor(first).first;
        Event down = Event::keyboard(nullptr, key, true);
        down.setFlags(first == '\\' ? Command : 0);
        down.setIntegerValue(platform::EventField::KeyboardRepeatsUnseen, c.repeated.size());
        taps->inject(down);
        taps->inject(Event::keyboard(nullptr, key, false));
        settle();
        typeKeys(c.after.mid(1));
        settle();
        EXPECT_EQ(text(), c.text);
        EXPECT_EQ(currentSourceID(), c.source);
    }
}

// Formulas typed in the suite's own code fields (the calculator's formula fields and console) are
// left alone: neither retyped nor left in the other layout. Another field of the suite is not.
TEST_F(EventTapTest, TheSuitesOwnCodeFieldsAreLeftAlone) {
    makeTap();
    QWidget window;
    auto* formula = new QLineEdit(&window);
    auto* notes = new QLineEdit(&window);
    CodeInput::mark(formula);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const QString lines = "r = 3\nA = [1 2; 3 4]\nsqrt(b)/2\n";
    struct Case {
        const char* name;
        QLineEdit* focus;
        QString text;
        const char* source;
    };
    const Case cases[] = {
        {"code field", formula, lines, "xkb:us"},
        {"ordinary field", notes, QString::fromUtf8("к = 3\nФ = х1 2ж 3 4ъ\nыйке(и).2\n"), "xkb:ru"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.focus->setFocus();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        ASSERT_EQ(QApplication::focusWidget(), c.focus);
        field->setText({});
        selectSource(SimInputSources::english());
        scheduler().advance(5);
        typeUsKeys(lines);
        EXPECT_EQ(text(), c.text);
        EXPECT_EQ(currentSourceID(), c.source);
    }
    // With another program in front nothing of the suite has the focus.
    window.hide();
    EXPECT_FALSE(hotkeys->focusIsOwnCodeInput());
}

// The stand-alone calculator is another program: its console line is known only by what its window
// said. Its keys are left alone in both editions while that window is in front and has said so, and
// switched when another window is in front or the calculator's focus has left the code field.
TEST_F(EventTapTest, AnotherCopysCodeFieldInTheActiveWindowIsLeftAlone) {
    auto& windows = *world.windowSystem.windows;
    auto& codeFields = *world.windowSystem.codeFields;
    const auto calculator =
        windows.open(4242, "Ostrevan Calculator", "Ostrevan Calculator", {0, 0, 640, 600});
    const auto editor = windows.open(4343, "Editor", "notes.txt", {700, 0, 400, 300});
    const QString typed = "r = 3\nsqrt(b)/2\n";
    const QString switched = QString::fromUtf8("к = 3\nыйке(и).2\n");
    struct Case {
        const char* name;
        platform::WindowNumber active;
        bool calculatorSaysCode;
        QString text;
        const char* source;
    };
    const Case cases[] = {
        {"calculator's console line in front", calculator, true, typed, "xkb:us"},
        {"another window in front", editor, true, switched, "xkb:ru"},
        {"calculator's focus left the code field", calculator, false, switched, "xkb:ru"},
    };
    for (bool switcher : {false, true}) {
        AppMode::overrideForTesting(switcher);
        makeTap();
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(switcher ? "switcher edition: " : "suite: ") + c.name);
            codeFields.setCodeFocus(calculator, c.calculatorSaysCode);
            windows.focused = c.active;
            field->setText({});
            selectSource(SimInputSources::english());
            scheduler().advance(5);
            typeUsKeys(typed);
            EXPECT_EQ(text(), c.text);
            EXPECT_EQ(currentSourceID(), c.source);
        }
    }
}

TEST_F(EventTapTest, ConvertHotkeyThroughTheTap) {
    makeTap();
    // Nothing selected: the word being typed converts, a second press undoes.
    typeKeys("ghbdtn");
    settle();
    press(42, Command);
    for (int i = 0; i < 100; ++i)
        settle(), scheduler().advance(0.01);
    EXPECT_EQ(text(), "привет");
    // A selection converts through the clipboard, which is given back afterwards.
    pasteboard->setString("keep me");
    field->setText("ytn");
    field->select(0, 3);
    selectSource(SimInputSources::english());
    press(42, Command);
    for (int i = 0; i < 100; ++i)
        settle(), scheduler().advance(0.01);
    EXPECT_EQ(text(), "нет");
    EXPECT_EQ(pasteboard->string(), "keep me");
}

TEST_F(EventTapTest, AClickInsideAWordStartsANewWord) {
    makeTap();
    field->setText("hello world");
    field->setCursor(2);
    typeKeys("ghb");
    settle();
    // The caret moves elsewhere; the keys typed after the click are a word of their own, so its
    // retype erases only them, not the letters typed before the click.
    taps->inject(Event::mouse(nullptr, EventType::LeftMouseDown, {5, 5}));
    taps->inject(Event::mouse(nullptr, EventType::LeftMouseUp, {5, 5}));
    field->setCursor(int(field->text().size()));
    typeKeys("dtn ");
    settle();
    EXPECT_EQ(text(), "heghbllo worldвет ");
}

// Detector timings on the virtual clock, through the tap's flags-changed handling.
TEST_F(EventTapTest, CommandShiftTapSwitchesTheInputSource) {
    makeTap();
    flagsChanged(Command);
    flagsChanged(Command | Shift);
    flagsChanged(Shift);
    flagsChanged(0);
    EXPECT_EQ(currentSourceID(), "xkb:ru");
    EXPECT_TRUE(log().contains("Tovrika: Super+Shift tap detected, languageSwitchEnabled=true"));
    // Held for seconds still counts; other order too.
    scheduler().advance(1);
    flagsChanged(Shift);
    flagsChanged(Command | Shift);
    scheduler().advance(3);
    flagsChanged(Shift);
    flagsChanged(0);
    EXPECT_EQ(currentSourceID(), "xkb:us");
    // A key typed during the chord spoils it.
    scheduler().advance(1);
    flagsChanged(Command | Shift);
    keyDown(0, Command | Shift);
    flagsChanged(0);
    EXPECT_EQ(currentSourceID(), "xkb:us");
    // Off: logged, nothing switched.
    set(K::languageSwitchEnabled, false);
    flagsChanged(Command | Shift);
    flagsChanged(0);
    EXPECT_EQ(currentSourceID(), "xkb:us");
    EXPECT_TRUE(log().contains("Tovrika: Super+Shift tap detected, languageSwitchEnabled=false"));
    // The detector's lines name the keys of this keyboard.
    ASSERT_FALSE(log().lines().isEmpty());
    for (const QString& line : log().lines())
        EXPECT_EQ(foreignTerms(line), QStringList()) << line.toStdString();
}

TEST_F(EventTapTest, ModifierTapDetectorCountsDoubleTapsInsideTheWindow) {
    struct Case {
        double gap;
        int taps;
        int doubles;
    };
    for (const Case& c : {Case{0.3, 2, 1}, Case{0.5, 2, 0}}) {
        ModifierTapDetector d(scheduler());
        int taps = 0, doubles = 0;
        auto tapAction = [&] { ++taps; };
        auto doubleAction = [&] { ++doubles; };
        d.flagsChanged(Command | Shift, tapAction, doubleAction);
        d.flagsChanged(0, tapAction, doubleAction);
        scheduler().advance(c.gap);
        d.flagsChanged(Command | Shift, tapAction, doubleAction);
        d.flagsChanged(0, tapAction, doubleAction);
        EXPECT_EQ(taps, c.taps);
        EXPECT_EQ(doubles, c.doubles);
    }
    ModifierTapDetector d(scheduler());
    int taps = 0;
    for (quint64 chord : {Command, Shift, Command | Shift | Option}) {
        d.flagsChanged(
            chord, [&] { ++taps; }, nullptr);
        d.flagsChanged(
            0, [&] { ++taps; }, nullptr);
    }
    EXPECT_EQ(taps, 0);
}

TEST_F(EventTapTest, ShiftDoubleTapTogglesAutoSwitch) {
    makeTap();
    auto shiftTap = [&] {
        flagsChanged(Shift);
        flagsChanged(0);
    };
    shiftTap();
    scheduler().advance(0.4);
    shiftTap();
    scheduler().runPending();
    EXPECT_FALSE(settings->flag(K::autoSwitchLayoutEnabled, true));
    EXPECT_TRUE(features->contains("showMessage(Auto-switch OFF)"));
    EXPECT_EQ(sounds->played.last(), "Bottle");
    // A third tap right after only starts a new pair.
    scheduler().advance(0.2);
    shiftTap();
    scheduler().runPending();
    EXPECT_FALSE(settings->flag(K::autoSwitchLayoutEnabled, true));
    // 0.5 s apart: no toggle.
    scheduler().advance(0.5);
    shiftTap();
    scheduler().runPending();
    EXPECT_FALSE(settings->flag(K::autoSwitchLayoutEnabled, true));
    // A spoiled press between two clean ones does not clear the first.
    scheduler().advance(1);
    shiftTap();
    flagsChanged(Shift);
    keyDown(0, Shift);
    flagsChanged(0);
    shiftTap();
    scheduler().runPending();
    EXPECT_TRUE(settings->flag(K::autoSwitchLayoutEnabled, true));
    EXPECT_EQ(sounds->played.last(), "Tink");
    // Shift pressed while Control is held does not count.
    ShiftTapDetector d(scheduler());
    int doubles = 0;
    for (int i = 0; i < 2; ++i) {
        d.flagsChanged(Control, [&] { ++doubles; });
        d.flagsChanged(Control | Shift, [&] { ++doubles; });
        d.flagsChanged(0, [&] { ++doubles; });
    }
    EXPECT_EQ(doubles, 0);
}

// Fn+Control is no chord of the suite: it queues nothing and makes no sound.
TEST_F(EventTapTest, FnControlDoesNothing) {
    makeTap();
    const qsizetype played = sounds->played.size();
    flagsChanged(Fn, 63);
    flagsChanged(Fn | Control);
    scheduler().runPending();
    EXPECT_TRUE(features->calls().isEmpty());
    EXPECT_EQ(sounds->played.size(), played);
}

// Mouse and scroll hooks.
TEST_F(EventTapTest, TitleBarClicksFarApartAreDemotedToSingleClicks) {
    makeTap();
    features->taskbar->titleBar = true;
    ASSERT_TRUE(mouse(EventType::LeftMouseDown, {100, 100}, 1));
    auto down = mouse(EventType::LeftMouseDown, {300, 100}, 2);
    ASSERT_TRUE(down);
    EXPECT_EQ(down->integerValue(platform::EventField::MouseClickState), 1);
    auto up = mouse(EventType::LeftMouseUp, {300, 100}, 2);
    ASSERT_TRUE(up);
    EXPECT_EQ(up->integerValue(platform::EventField::MouseClickState), 1);
    // Close together it stays a double click, handed to the taskbar, which takes it with its mouse-up.
    features->taskbar->titleBarDoubleClick = true;
    EXPECT_FALSE(mouse(EventType::LeftMouseDown, {305, 100}, 2));
    EXPECT_FALSE(mouse(EventType::LeftMouseUp, {305, 100}, 2));
    EXPECT_TRUE(mouse(EventType::LeftMouseUp, {305, 100}, 1));
}

TEST_F(EventTapTest, MinimizeAndCloseHooks) {
    makeTap();
    features->windows->minimizeTakes = true;
    EXPECT_FALSE(mouse(EventType::LeftMouseDown, {10, 10}, 1));
    EXPECT_FALSE(mouse(EventType::LeftMouseUp, {10, 10}, 1));
    features->windows->minimizeTakes = false;
    EXPECT_TRUE(mouse(EventType::LeftMouseDown, {10, 10}, 1));
    EXPECT_FALSE(features->contains("closeButtonHandleMouseDown"));
    set(K::closeButtonQuitsAppEnabled, true);
    EXPECT_TRUE(mouse(EventType::LeftMouseDown, {10, 10}, 1));
    EXPECT_TRUE(features->contains("closeButtonHandleMouseDown"));
}

TEST_F(EventTapTest, OneCDoubleClickPostsControlReturnTwice) {
    makeTap();
    set(K::oneCDoubleClickToF2Enabled, true);
    statusBar->interval = 0.5;
    platform::RunningApplication oneC = runningApp(900, "com.1c.v8.apps.1cv8", true);
    world.workspace->launch(oneC);
    mouse(EventType::LeftMouseDown, {50, 50}, 1);
    scheduler().advance(0.2);
    mouse(EventType::LeftMouseDown, {55, 50}, 2);
    EXPECT_TRUE(log().contains("Tovrika: 1С double-click detected → sending Ctrl+Enter"));
    scheduler().advance(0.1);
    mouse(EventType::LeftMouseDown, {55, 50}, 3); // a third click does not fire again
    scheduler().advance(1);
    QList<Event> returns;
    for (const Event& e : taps->posted)
        if (e.keyCode() == 36) returns << e;
    ASSERT_EQ(returns.size(), 4); // down and up, twice
    for (const Event& e : returns) {
        EXPECT_EQ(e.flags(), Control);
        EXPECT_EQ(e.sourceUserData(), EventSynthesizer::tag);
    }
    // By bundle or executable name too.
    world.workspace->find(900)->bundleIdentifier = "x";
    world.workspace->find(900)->bundlePath = "/Applications/1cv8c-8.3.app";
    EXPECT_TRUE(EventTap::isFrontmostOneC(*world.workspace));
    world.workspace->find(900)->bundlePath.clear();
    world.workspace->find(900)->executablePath = "/opt/1C/1CV8";
    EXPECT_TRUE(EventTap::isFrontmostOneC(*world.workspace));
    world.workspace->find(900)->executablePath = "/opt/1C/1cv8x";
    EXPECT_FALSE(EventTap::isFrontmostOneC(*world.workspace));
}

TEST_F(EventTapTest, ScrollInversionByItsOwnSettingPerDevice) {
    makeTap();
    using namespace platform::EventField;
    set(K::invertMouseWheelEnabled, true);
    Event wheel = Event::scrollWheel(nullptr, 3, 1, false);
    Event pad = Event::scrollWheel(nullptr, 3, 1, true);
    EXPECT_TRUE(tap->handle(wheel));
    EXPECT_TRUE(tap->handle(pad));
    EXPECT_EQ(wheel.integerValue(ScrollDeltaAxis1), -3);
    EXPECT_EQ(wheel.integerValue(ScrollDeltaAxis2), -1);
    EXPECT_EQ(wheel.doubleValue(ScrollFixedDeltaAxis1), -3.0);
    EXPECT_EQ(wheel.doubleValue(ScrollPointDeltaAxis2), -10.0);
    EXPECT_EQ(pad.integerValue(ScrollDeltaAxis1), 3);
    set(K::invertTrackpadScrollEnabled, true);
    EXPECT_TRUE(tap->handle(pad));
    EXPECT_EQ(pad.integerValue(ScrollDeltaAxis1), -3);
}

TEST_F(EventTapTest, TheSystemDisablingTheTapReEnablesIt) {
    makeTap();
    taps->disableByTimeout(*tap->tapId());
    EXPECT_TRUE(taps->isTapEnabled(*tap->tapId()));
    taps->disableByUserInput(*tap->tapId());
    EXPECT_TRUE(taps->isTapEnabled(*tap->tapId()));
}

// The tap owns only the keyboard's chords: without hooks the suite's hotkeys and title-bar clicks
// pass untouched, while its own convert hotkey still works.
TEST_F(EventTapTest, WithoutHooksTheSuitesChordsAndClicksPass) {
    tap = std::make_unique<EventTap>(*settings, installedKeyboardServices(*synthesizer, *presence));
    ASSERT_TRUE(tap->createTap());
    features->taskbar->titleBarDoubleClick = true;
    EXPECT_TRUE(keyDown(2, Option).has_value());              // Opt+D
    EXPECT_TRUE(keyDown(123, Command | Control).has_value()); // Cmd+Ctrl+left
    EXPECT_TRUE(mouse(EventType::LeftMouseDown, {100, 5}, 2).has_value());
    EXPECT_FALSE(keyDown(42, Command).has_value()) << "Cmd+backslash converts";
    scheduler().runPending();
    EXPECT_TRUE(features->calls().isEmpty()) << features->calls().join(", ").toStdString();
}

TEST_F(EventTapTest, WithoutAccessibilityNoTapIsCreated) {
    world.permissions->accessibility = false;
    EventTap t(*settings, installedKeyboardServices(*synthesizer, *presence));
    EXPECT_FALSE(t.createTap());
    EXPECT_FALSE(t.hasTap());
    EXPECT_EQ(taps->tapCount(), 0u);
}

// The switcher-only edition.
class SwitcherEditionTest : public EventTapTest {
protected:
    void SetUp() override {
        EventTapTest::SetUp();
        AppMode::overrideForTesting(true);
        world.defaults->setApplicationDomain("com.kolbar.quorrin");
    }
    // The suite of this session holds its name on the session bus.
    void suiteRuns(std::optional<bool> languageSwitch, std::optional<bool> autoSwitch) {
        world.instances->owners.insert(TovrikaPresence::suiteIdentifier, 100);
        if (languageSwitch)
            world.defaults->setValue(TovrikaPresence::suiteIdentifier, "languageSwitchEnabled",
                                     *languageSwitch);
        if (autoSwitch)
            world.defaults->setValue(TovrikaPresence::suiteIdentifier, "autoSwitchLayoutEnabled",
                                     *autoSwitch);
    }
};

TEST_F(SwitcherEditionTest, HasNoHotkeysRemapsOrMouseHooks) {
    makeTap();
    EXPECT_TRUE(keyDown(4, Command | Control));
    auto out = keyDown(9, Control);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->flags(), Control);
    set(K::invertMouseWheelEnabled, true);
    Event wheel = Event::scrollWheel(nullptr, 3);
    EXPECT_TRUE(tap->handle(wheel));
    EXPECT_EQ(wheel.integerValue(platform::EventField::ScrollDeltaAxis1), 3);
    scheduler().runPending();
    EXPECT_TRUE(features->calls().isEmpty());
    EXPECT_FALSE(keyDown(42, Command)); // the convert hotkey is its own while no suite runs
}

TEST_F(SwitcherEditionTest, StandsBackWhileTheSuiteHandlesTheLayout) {
    suiteRuns(std::nullopt, std::nullopt); // missing values count as on
    makeTap();
    EXPECT_EQ(presence->statusLine(), "Paused: Ostrevan Tovrika is handling the layout");
    EXPECT_TRUE(keyDown(42, Command)); // convert hotkey left to the suite
    typeKeys("ghbdtn ");
    settle();
    EXPECT_EQ(text(), "ghbdtn "); // no auto-switching here
    flagsChanged(Command | Shift);
    flagsChanged(0);
    EXPECT_EQ(currentSourceID(), "xkb:us");
    flagsChanged(Shift);
    flagsChanged(0);
    flagsChanged(Shift);
    flagsChanged(0);
    scheduler().runPending();
    EXPECT_TRUE(settings->flag(K::autoSwitchLayoutEnabled, true));
}

TEST_F(SwitcherEditionTest, SuiteWithBothSwitchesOffLeavesLayoutWorkHere) {
    suiteRuns(false, false);
    makeTap();
    EXPECT_EQ(presence->statusLine(), std::nullopt);
    flagsChanged(Command | Shift);
    flagsChanged(0);
    EXPECT_EQ(currentSourceID(), "xkb:ru");
    EXPECT_TRUE(keyDown(42, Command)); // still the suite's
}

TEST_F(SwitcherEditionTest, PresenceIsReadAtMostEveryTwoSeconds) {
    EXPECT_EQ(presence->statusLine(), std::nullopt);
    suiteRuns(true, false);
    EXPECT_EQ(presence->statusLine(), std::nullopt); // within 2 s: the first answer
    scheduler().advance(2);
    EXPECT_EQ(presence->statusLine(), "Super+Shift is handled by Ostrevan Tovrika");
    world.defaults->setValue(TovrikaPresence::suiteIdentifier, "languageSwitchEnabled", false);
    world.defaults->setValue(TovrikaPresence::suiteIdentifier, "autoSwitchLayoutEnabled", true);
    scheduler().advance(2);
    EXPECT_EQ(presence->statusLine(), "Auto-switch is handled by Ostrevan Tovrika");
    world.instances->owners.remove(TovrikaPresence::suiteIdentifier);
    scheduler().advance(2);
    presence->refreshIfNeeded();
    EXPECT_FALSE(presence->running());
}

// A suite of another session (the same user on another display) may show among the applications
// but holds no name on this session's bus: the switcher keeps switching.
TEST_F(SwitcherEditionTest, ASuiteOfAnotherSessionIsNotPresence) {
    world.workspace->launch(runningApp(100, TovrikaPresence::suiteIdentifier));
    world.defaults->setValue(TovrikaPresence::suiteIdentifier, "languageSwitchEnabled", true);
    makeTap();
    presence->refreshIfNeeded();
    EXPECT_FALSE(presence->running());
    EXPECT_EQ(presence->statusLine(), std::nullopt);
    flagsChanged(Command | Shift);
    flagsChanged(0);
    EXPECT_EQ(currentSourceID(), "xkb:ru");
}

} // namespace
} // namespace tovrika::test
