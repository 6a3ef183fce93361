// Slash commands, command-line flags, e-mail addresses and file extensions, end to end.
#include "SwitcherFixture.h"

using namespace tovrika;
using namespace tovrika::platform;
using sim::SimInputSources;

namespace {

constexpr quint16 kKeypadSlash = 75; // the Russian PC layout types "/" unshifted only there

class TokenRulesTest : public test::SwitcherFixture {
protected:
    void SetUp() override {
        SwitcherFixture::SetUp();
        useRussian();
    }
};

TEST_F(TokenRulesTest, SlashCommandIsRetypedInLatinAndUndone) {
    tap(kKeypadSlash);
    EXPECT_TRUE(switcher->inSlashCommand());
    type("ыефке ");
    EXPECT_EQ(text(), "/start ");
    EXPECT_EQ(current(), "xkb:us");
    EXPECT_TRUE(convert()); // undo
    EXPECT_EQ(text(), "/ыефке ");
    EXPECT_EQ(current(), "xkb:ru");
}

TEST_F(TokenRulesTest, FlagTokensFlipAndHyphenatedOnesStay) {
    type("--мукищыу ");
    EXPECT_EQ(text(), "--verbose ");

    field->setText({});
    useRussian();
    type("--вкн-кгт ");
    EXPECT_EQ(text(), "--вкн-кгт ");
    EXPECT_EQ(current(), "xkb:ru");
}

TEST_F(TokenRulesTest, CapitalisedWordAfterSlashIsText) {
    tap(kKeypadSlash);
    type("Привет ");
    EXPECT_EQ(text(), "/Привет ");
    EXPECT_EQ(current(), "xkb:ru");
}

TEST_F(TokenRulesTest, BackspaceToAnEmptyWordLeavesTheSlashMode) {
    tap(kKeypadSlash);
    type("ы");
    tap(KeyCode::Backspace);
    EXPECT_FALSE(switcher->inSlashCommand());
}

TEST_F(TokenRulesTest, SlashIsAnOrdinaryWordEndWithEnglishCurrent) {
    selectSource(SimInputSources::english());
    tap(44); // "/"
    EXPECT_FALSE(switcher->inSlashCommand());
}

TEST_F(TokenRulesTest, EnglishLocalPartTypesOnlyTheAtSign) {
    selectSource(SimInputSources::english());
    type("john@ghbdtn ");
    EXPECT_EQ(text(), "john@ghbdtn ");
    EXPECT_EQ(pops(), 0);
    EXPECT_FALSE(switcher->inEmail()); // Space ended it
}

TEST_F(TokenRulesTest, RussianLocalPartIsRetypedInLatin) {
    // A Russian layout with "@" on Shift+2.
    auto layout = std::make_shared<KeyLayout>(*SimInputSources::russian()->layout);
    layout->set(19, U'2', U'@');
    auto ru = std::make_shared<InputSource>(*SimInputSources::russian());
    ru->layout = layout;
    inputSources->setSources({SimInputSources::english(), ru});
    selectSource(ru);

    type("ощрт");
    tap(19, EventFlags::Shift);
    EXPECT_EQ(text(), "john@");
    EXPECT_EQ(current(), "xkb:us");
    EXPECT_EQ(pops(), 1);
    EXPECT_TRUE(switcher->inEmail());
    type("ghbdtn ");
    EXPECT_EQ(text(), "john@ghbdtn ");
}

TEST_F(TokenRulesTest, FileExtensionIsRetypedInLatin) {
    type("отчетюзва ");
    EXPECT_EQ(text(), "отчет.pdf ");
    EXPECT_EQ(current(), "xkb:us");
    EXPECT_FALSE(switcher->lastCommittedWord());

    field->setText({});
    type("report.pdf ");
    EXPECT_EQ(text(), "report.pdf ");

    field->setText({});
    useRussian();
    scheduler().advance(5);
    type("отчетючня ");
    EXPECT_EQ(text(), "отчетючня ");
}

TEST_F(TokenRulesTest, ExtensionKeepsItsCapitals) {
    typeKeys("отчетю");
    typeKeys("PDF");
    type(" ");
    EXPECT_EQ(text(), "отчет.PDF ");
}

} // namespace
