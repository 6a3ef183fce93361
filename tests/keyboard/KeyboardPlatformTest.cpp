// The keyboard side of the platform layer: layouts from XKB data, taps, posting, the text field.
#include "KeyboardFixture.h"
#include "platform/linux/QtPasteboard.h"
#include "platform/linux/XkbKeyLayout.h"

#include <QClipboard>
#include <QGuiApplication>

using namespace tovrika;
using namespace tovrika::platform;
using sim::SimInputSources;

namespace {

class KeyboardPlatformTest : public test::KeyboardFixture {};

QString charOf(const InputSourceRef& s, quint16 key, bool shift) {
    const char32_t c = s->layout->character(key, shift);
    return c ? QString::fromUcs4(&c, 1) : QString();
}

TEST_F(KeyboardPlatformTest, LayoutsTranslateKeysFromXkbData) {
    struct Case {
        InputSourceRef source;
        quint16 key;
        bool shift;
        QString expected;
    };
    const auto en = SimInputSources::english(), ru = SimInputSources::russian();
    const Case cases[] = {
        {en, 5, false, "g"},  {en, 5, true, "G"},   {ru, 5, false, "п"},  {ru, 5, true, "П"},
        {ru, 50, false, "ё"}, {ru, 50, true, "Ё"},  {en, 50, false, "`"}, {en, 43, false, ","},
        {ru, 43, false, "б"}, {ru, 47, false, "ю"}, {en, 47, false, "."}, {ru, 44, false, "."},
        {ru, 44, true, ","},  {en, 19, true, "@"},  {ru, 19, true, "\""}, {en, 49, false, " "},
        {ru, 49, true, " "},  {en, 18, false, "1"}, {ru, 20, true, "№"},  {en, 36, false, ""},
        {en, 51, false, ""},  {en, 122, false, ""}, {en, 53, false, ""},  {ru, 41, false, "ж"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(charOf(c.source, c.key, c.shift), c.expected)
            << c.source->identifier.toStdString() << " key " << c.key << " shift " << c.shift;
}

TEST_F(KeyboardPlatformTest, DeadKeysAndUnknownLayoutsGiveNothing) {
    auto intl = SimInputSources::layoutSource("xkb:us-intl", "U.S. International", "us", "intl", {"en"});
    ASSERT_TRUE(intl->layout);
    EXPECT_EQ(intl->layout->character(39, false), char32_t(0)); // dead acute
    EXPECT_EQ(intl->layout->character(0, false), U'a');
    EXPECT_EQ(linux_backend::XkbKeyLayout::load("no-such-layout"), nullptr);
}

TEST_F(KeyboardPlatformTest, TapCreationNeedsAccessibility) {
    world.permissions->accessibility = false;
    EXPECT_FALSE(taps->createTap(eventMaskBit(EventType::KeyDown), [](Event&) { return true; }));
    world.permissions->accessibility = true;
    EXPECT_TRUE(taps->createTap(eventMaskBit(EventType::KeyDown), [](Event&) { return true; }));
}

TEST_F(KeyboardPlatformTest, TapsPassSwallowAndReplaceEvents) {
    // Swallows "a", turns "s" into "d", passes the rest.
    auto tap = taps->createTap(eventMaskBit(EventType::KeyDown), [](Event& e) {
        if (e.keyCode() == 0) return false;
        if (e.keyCode() == 1) e.setIntegerValue(EventField::KeyboardKeycode, 2);
        return true;
    });
    ASSERT_TRUE(tap);
    typeKeys("asg");
    EXPECT_EQ(text(), "dg");

    taps->setTapEnabled(*tap, false);
    typeKeys("a");
    EXPECT_EQ(text(), "dga");
    taps->removeTap(*tap);
    EXPECT_EQ(taps->tapCount(), 0u);
}

TEST_F(KeyboardPlatformTest, ListenOnlyAndMaskedTapsCannotSwallow) {
    int seen = 0, mouseSeen = 0;
    taps->createTap(
        eventMaskBit(EventType::KeyDown),
        [&](Event&) {
            ++seen;
            return false;
        },
        true);
    taps->createTap(eventMaskBit(EventType::LeftMouseDown), [&](Event&) {
        ++mouseSeen;
        return false;
    });
    typeKeys("hi");
    EXPECT_EQ(text(), "hi");
    EXPECT_EQ(seen, 2);
    EXPECT_EQ(mouseSeen, 0);
    taps->inject(Event::mouse(nullptr, EventType::LeftMouseDown, {10, 20}));
    EXPECT_EQ(mouseSeen, 1);
    EXPECT_EQ(taps->delivered.size(), 4); // the swallowed click never arrives
}

TEST_F(KeyboardPlatformTest, DisabledTapIsToldWhy) {
    QList<EventType> told;
    std::optional<TapId> tap;
    tap = taps->createTap(eventMaskBit(EventType::KeyDown), [&](Event& e) {
        if (e.type() != EventType::KeyDown) told.append(e.type());
        return false;
    });
    taps->disableByTimeout(*tap);
    EXPECT_FALSE(taps->isTapEnabled(*tap));
    typeKeys("x");
    EXPECT_EQ(text(), "x");
    taps->setTapEnabled(*tap, true);
    taps->disableByUserInput(*tap);
    EXPECT_EQ(told, (QList<EventType>{EventType::TapDisabledByTimeout, EventType::TapDisabledByUserInput}));
}

TEST_F(KeyboardPlatformTest, EventPostedInsideCallbackArrivesAfterTheCurrentOne) {
    // Replaces "q" by posting "1" from inside the callback, as a punctuation remap would.
    taps->createTap(eventMaskBit(EventType::KeyDown), [&](Event& e) {
        if (e.keyCode() == 12 && e.sourceUserData() == 0) {
            Event one = Event::keyboard(synthesizer->source(), 18, true);
            taps->post(one);
        }
        return true;
    });
    typeKeys("q");
    EXPECT_EQ(text(), "q1");
}

TEST_F(KeyboardPlatformTest, TextFieldTypesThroughTheCurrentLayout) {
    typeKeys("Hi");
    inputSources->select(SimInputSources::russian());
    press(5);                        // п
    press(5, EventFlags::Shift);     // П
    press(5, EventFlags::CapsLock);  // П
    press(18, EventFlags::CapsLock); // 1, Caps Lock leaves digits
    press(5, EventFlags::Control);   // nothing
    EXPECT_EQ(text(), "HiпПП1");
    press(KeyCode::Backspace);
    press(KeyCode::Tab);
    press(KeyCode::Return);
    EXPECT_EQ(text(), "HiпПП\t\n");
}

TEST_F(KeyboardPlatformTest, TextFieldUnicodeStringsAndGraphemeBackspace) {
    Event e = Event::keyboard(nullptr, 0, true);
    e.setUnicodeString(QString::fromUtf8("👍🏽"));
    taps->post(e);
    e.setUnicodeString("e\u0301");
    taps->post(e);
    EXPECT_EQ(text(), QString::fromUtf8("👍🏽e\u0301"));
    press(KeyCode::Backspace);
    EXPECT_EQ(text(), QString::fromUtf8("👍🏽"));
    press(KeyCode::Backspace);
    EXPECT_EQ(text(), "");
    press(KeyCode::Backspace); // nothing left: no change
    EXPECT_EQ(text(), "");
}

TEST_F(KeyboardPlatformTest, ChatFieldSendsOnReturnAndBreaksLineOnShiftReturn) {
    field->returnSends = true;
    typeKeys("ab");
    press(KeyCode::Return, EventFlags::Shift);
    typeKeys("c");
    press(KeyCode::Return);
    EXPECT_EQ(field->sent, QStringList{"ab\nc"});
    EXPECT_EQ(text(), "");
}

TEST_F(KeyboardPlatformTest, CommandShortcutsUseThePasteboard) {
    field->setText("one two");
    field->select(4, 7);
    press(KeyCode::C, EventFlags::Command);
    EXPECT_EQ(pasteboard->string(), "two");
    field->setCursor(0);
    const qint64 before = pasteboard->changeCount();
    press(KeyCode::C, EventFlags::Command); // no selection: pasteboard untouched
    EXPECT_EQ(pasteboard->changeCount(), before);
    press(KeyCode::V, EventFlags::Command);
    EXPECT_EQ(text(), "twoone two");
    press(0, EventFlags::Command); // select all
    press(KeyCode::Backspace);
    EXPECT_EQ(text(), "");
}

TEST_F(KeyboardPlatformTest, InputSourceChangeNotifiesOnTheMainQueue) {
    int changes = 0;
    auto token = inputSources->addSelectionObserver([&] { ++changes; });
    inputSources->select(SimInputSources::russian());
    EXPECT_EQ(changes, 0);
    scheduler().runPending();
    EXPECT_EQ(changes, 1);
    inputSources->select(SimInputSources::russian()); // no change, no notification
    inputSources->removeSelectionObserver(token);
    inputSources->select(SimInputSources::english());
    scheduler().runPending();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(inputSources->selections, (QStringList{"xkb:ru", "xkb:ru", "xkb:us"}));
}

TEST_F(KeyboardPlatformTest, EventFieldsReadBackAndScrollDeltas) {
    Event s = Event::scrollWheel(nullptr, -3, 2, true);
    EXPECT_EQ(s.integerValue(EventField::ScrollDeltaAxis1), -3);
    EXPECT_EQ(s.integerValue(EventField::ScrollDeltaAxis2), 2);
    EXPECT_DOUBLE_EQ(s.doubleValue(EventField::ScrollPointDeltaAxis1), -30.0);
    EXPECT_EQ(s.integerValue(EventField::ScrollIsContinuous), 1);
    s.setIntegerValue(EventField::ScrollDeltaAxis1, 3);
    EXPECT_DOUBLE_EQ(s.doubleValue(EventField::ScrollDeltaAxis1), 3.0);
    EXPECT_EQ(s.integerValue(EventField::SourceUserData), 0);
    EXPECT_EQ(eventMaskBit(EventType::TapDisabledByTimeout), 0u);
}

TEST_F(KeyboardPlatformTest, ClipboardPasteboardKeepsTypedDataAndCountsChanges) {
    linux_backend::QtPasteboard board;
    const qint64 start = board.changeCount();
    board.writeItems({Pasteboard::Item{{"text/plain", "привет"}, {"application/x-tovrika", "\x01\x02"}}});
    EXPECT_GT(board.changeCount(), start);
    EXPECT_EQ(board.string(), "привет");
    ASSERT_EQ(board.items().size(), 1);
    EXPECT_EQ(board.items().first().value("application/x-tovrika"), QByteArray("\x01\x02"));
    // A change by another program counts too.
    const qint64 before = board.changeCount();
    QGuiApplication::clipboard()->setText("other");
    EXPECT_GT(board.changeCount(), before);
    EXPECT_EQ(board.string(), "other");
    board.clearContents();
    EXPECT_FALSE(board.string().has_value() && !board.string()->isEmpty());
}

} // namespace
