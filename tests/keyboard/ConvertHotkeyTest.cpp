// The convert hotkey's chain with nothing selected: force convert, last word, undo.
#include "SwitcherFixture.h"
#include "support/ForeignTerms.h"

using namespace tovrika;
using namespace tovrika::platform;

namespace {

class ConvertHotkeyTest : public test::SwitcherFixture {};

TEST_F(ConvertHotkeyTest, MidWordConvertsThenUndoes) {
    type("Ghbd");
    EXPECT_TRUE(convert());
    EXPECT_EQ(text(), "Прив");
    EXPECT_EQ(current(), "xkb:ru");
    EXPECT_EQ(pops(), 1);
    EXPECT_TRUE(switcher->buffer().empty());
    EXPECT_TRUE(convert());
    EXPECT_EQ(text(), "Ghbd");
    EXPECT_EQ(current(), "xkb:us");
    EXPECT_EQ(pops(), 1);    // undo is silent
    EXPECT_FALSE(convert()); // an undo cannot be undone
    // The log names the chord pressed here.
    EXPECT_TRUE(log().contains("Tovrika autoswitch: undo via Super+\\ — restoring \""));
    for (const QString& line : log().lines())
        EXPECT_EQ(test::foreignTerms(line), QStringList()) << line.toStdString();
}

TEST_F(ConvertHotkeyTest, LastWordConvertsBackAndForth) {
    type("ghbdtn ");
    EXPECT_EQ(text(), "привет ");
    EXPECT_TRUE(convert());
    EXPECT_EQ(text(), "ghbdtn ");
    EXPECT_EQ(current(), "xkb:us");
    EXPECT_FALSE(switcher->pendingUndo());
    EXPECT_TRUE(convert());
    EXPECT_EQ(text(), "привет ");
    EXPECT_EQ(current(), "xkb:ru");
}

TEST_F(ConvertHotkeyTest, MissedWordIsConvertedByHand) {
    type("the ");
    EXPECT_TRUE(convert());
    EXPECT_EQ(text(), "еру ");
}

TEST_F(ConvertHotkeyTest, NothingAfterAnotherKey) {
    type("ghbdtn ");
    tap(KeyCode::LeftArrow);
    EXPECT_FALSE(convert());
    EXPECT_EQ(text(), "привет ");
}

TEST_F(ConvertHotkeyTest, NothingToDoLogsOnlyTheEmptyBuffer) {
    EXPECT_FALSE(convert());
    EXPECT_TRUE(log().contains("Tovrika autoswitch: forceConvert — buffer is empty, nothing to convert"));
    EXPECT_EQ(log().lines().size(), 1);
    EXPECT_TRUE(taps->posted.isEmpty());
}

TEST_F(ConvertHotkeyTest, UndoLengthCountsTheTerminatorUntilTheNextKey) {
    settings.setForcedRussianWords({"ку"});
    type("re ");
    ASSERT_TRUE(switcher->pendingUndo());
    EXPECT_EQ(switcher->pendingUndo()->replacementLength, 3);
    tap(KeyCode::RightArrow);
    EXPECT_FALSE(switcher->pendingUndo());
}

TEST_F(ConvertHotkeyTest, RetypeOfAGoneSwitcherDoesNothing) {
    typeKeys("ghbdtn");
    press(KeyCode::Space);
    switcher.reset();
    settle();
    EXPECT_EQ(text(), "ghbdtn");
    EXPECT_EQ(pops(), 0);
}

} // namespace
