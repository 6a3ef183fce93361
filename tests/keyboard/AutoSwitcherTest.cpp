// The auto-switcher end to end: real keys through the tap into the simulated text field.
#include "SwitcherFixture.h"

#include <cstdlib>

using namespace tovrika;
using namespace tovrika::platform;
using sim::SimInputSources;

namespace {

class AutoSwitcherTest : public test::SwitcherFixture {};

TEST_F(AutoSwitcherTest, WordSetsHaveTheirSizesAndLowerCaseEntries) {
    struct Case {
        const char* name;
        const QSet<QString>& set;
        int size;
        int entryLength; // 0: any
    };
    const Case cases[] = {
        {"englishKnownWords", switchwords::englishKnownWords(), 79, 0},
        {"englishTechWords", switchwords::englishTechWords(), 571, 0},
        {"russianKnownWords", switchwords::russianKnownWords(), 287, 0},
        {"russianCommonWords", switchwords::russianCommonWords(), 44, 0},
        {"fileExtensions", switchwords::fileExtensions(), 124, 0},
        {"englishCommonWords", switchwords::englishCommonWords(), 132, 0},
        {"Bigrams::english", Bigrams::english(), 225, 2},
        {"Bigrams::russian", Bigrams::russian(), 362, 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.set.size(), c.size) << c.name;
        for (const QString& w : c.set) {
            EXPECT_EQ(w, w.toLower()) << c.name;
            EXPECT_FALSE(w.isEmpty() || w.contains(' ') || w.contains(','))
                << c.name << " '" << w.toStdString() << "'";
            if (c.entryLength) {
                EXPECT_EQ(w.size(), c.entryLength) << c.name << " " << w.toStdString();
            }
        }
    }
    EXPECT_EQ(Bigrams::englishVowels().size(), 6);
    EXPECT_EQ(Bigrams::russianVowels().size(), 10);
    EXPECT_TRUE(switchwords::englishTechWords().contains("mhtml"));
    EXPECT_TRUE(switchwords::russianKnownWords().contains("интересны"));
    EXPECT_TRUE(Bigrams::russian().contains("бё"));
}

TEST_F(AutoSwitcherTest, ScoresComeOutAsGivenToTwoDecimals) {
    struct Case {
        QString word;
        Bigrams::Language lang;
        const char* score;
    };
    const Case cases[] = {
        {"ghbdtn", Bigrams::Language::english, "0.06"},
        {"привет", Bigrams::Language::russian, "3.33"},
        {"руддщ", Bigrams::Language::russian, "1.70"},
        {"hello", Bigrams::Language::english, "3.40"},
        {"отчетюзва", Bigrams::Language::russian, "2.32"},
        {"jnxtn.pdf", Bigrams::Language::english, "0.00"},
        {"report.pdf", Bigrams::Language::english, "1.53"},
        {"кузщкеюзва", Bigrams::Language::russian, "2.07"},
        {"HELLO", Bigrams::Language::english, "3.40"},
        {"a", Bigrams::Language::english, "0.00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QString::asprintf("%.2f", Bigrams::score(c.word, c.lang)), c.score) << c.word.toStdString();
}

// What the user types, with which layout current, what the field ends with and which layout is
// selected afterwards.
struct Scenario {
    const char* name;
    bool russianFirst;
    QString keys;
    QString text;
    const char* source;
};

TEST_F(AutoSwitcherTest, WordsEndToEnd) {
    const Scenario scenarios[] = {
        {"wrong layout, English current", false, "ghbdtn ", "привет ", "xkb:ru"},
        {"wrong layout, Russian current", true, "руддщ ", "hello ", "xkb:us"},
        {"known English word stays", false, "the ", "the ", "xkb:us"},
        {"trailing comma read as б", false, "kj, ", "лоб ", "xkb:ru"},
        {"known word with trailing comma stays", false, "ok, ", "ok, ", "xkb:us"},
        {"acronym with Shift stays", false, "NASA ", "NASA ", "xkb:us"},
        {"capital carried over", false, "Ghbdtn ", "Привет ", "xkb:ru"},
        {"common Russian word of one letter", false, "d ", "в ", "xkb:ru"},
        {"technical word from Russian", true, "пше ", "git ", "xkb:us"},
        {"half the gap with a hyphen", false, "ult-nj ", "где-то ", "xkb:ru"},
        {"digit keeps the word", true, "руддщ2 ", "hello2 ", "xkb:us"},
        {"digit alone starts no word", false, "2 ", "2 ", "xkb:us"},
        {"Shift terminator on a digit key", false, "ghbdtn!", "привет!", "xkb:ru"},
        {"the key left of Z", false, "ghbdtn<", "привет/", "xkb:ru"},
        {"Shift terminator on the slash key", false, "ghbdtn?", "привет,", "xkb:ru"},
        {"underscore ends the word", true, "руддщ_", "hello_", "xkb:us"},
        {"only commas and periods stay", false, ",. ", ",. ", "xkb:us"},
        {"two short keys are not scored", false, "ku ", "ku ", "xkb:us"},
    };
    for (const Scenario& s : scenarios) {
        SCOPED_TRACE(s.name);
        field->setText({});
        selectSource(s.russianFirst ? SimInputSources::russian() : SimInputSources::english());
        scheduler().advance(5); // a fresh word
        type(s.keys);
        EXPECT_EQ(text(), s.text);
        EXPECT_EQ(current(), s.source);
    }
}

// Keys pressed as on a U.S. keyboard whatever the layout (the positions a person's fingers take),
// with the English layout current at the start, and what the field then shows.
struct KeyRun {
    const char* name;
    QString usKeys;
    QString text;
    const char* source;
};

class NamesAndShortWordsTest : public AutoSwitcherTest {
protected:
    void run(const KeyRun& r) {
        SCOPED_TRACE(r.name);
        field->setText({});
        selectSource(SimInputSources::english());
        scheduler().advance(5); // a fresh run of words
        typeUsKeys(r.usKeys);
        EXPECT_EQ(text(), r.text);
        EXPECT_EQ(current(), QString::fromLatin1(r.source));
    }
};

// File names and identifiers typed with the English layout current stay Latin, and so does the
// English that follows them.
TEST_F(NamesAndShortWordsTest, NamesStayLatin) {
    const KeyRun runs[] = {
        {"name with a digit and an extension", "ls t2.txt ", "ls t2.txt ", "xkb:us"},
        {"redirected to a file", "cat > t1.txt ", "cat > t1.txt ", "xkb:us"},
        {"underscore, digit, extension", "see report_v2.pdf then lunch ", "see report_v2.pdf then lunch ",
         "xkb:us"},
        {"digit before a letter", "room 4b then lunch ", "room 4b then lunch ", "xkb:us"},
        {"Latin word with a digit", "ghbdtn2 ", "ghbdtn2 ", "xkb:us"},
        {"Latin word ended by an underscore", "ghbdtn_", "ghbdtn_", "xkb:us"},
        {"extension typed as such", "report.pdf ", "report.pdf ", "xkb:us"},
        // What still switches.
        {"a blank ends the name", "t2 ghbdtn ", "t2 привет ", "xkb:ru"},
    };
    for (const KeyRun& r : runs)
        run(r);
}

// A letter or two the short-word list would read as a Russian word stay English right after an
// English word; a word that reads English right after such a switch takes it back.
TEST_F(NamesAndShortWordsTest, ShortWordsNextToEnglish) {
    const KeyRun runs[] = {
        {"letter and period after an English word", "list b. ", "list b. ", "xkb:us"},
        {"two letters after an English word", "size 4 kb ", "size 4 kb ", "xkb:us"},
        {"English after a short-word switch", "b then lunch ", "b then lunch ", "xkb:us"},
        {"ended by Return", "b then\n", "b then\n", "xkb:us"},
        // What still switches.
        {"short word first", "d ujhjl ", "в город ", "xkb:ru"},
        {"Russian after a short-word switch", "r yfv ", "к нам ", "xkb:ru"},
        {"known Russian word after it", "b vs ", "и мы ", "xkb:ru"},
        {"three letters after an English word", "hello rfr ltkf ", "hello как дела ", "xkb:ru"},
    };
    for (const KeyRun& r : runs)
        run(r);
}

// A letter or two after an English word wait for the word after them: when that one goes to
// Russian they go with it, in one retype; otherwise they stay as typed.
TEST_F(NamesAndShortWordsTest, ShortWordsGoToRussianWithTheNextWord) {
    const KeyRun runs[] = {
        {"pronoun after a known word and comma", "ok, z gjyzk ", "ok, я понял ", "xkb:ru"},
        {"particle after a scored word", "thanks, yt yflj ", "thanks, не надо ", "xkb:ru"},
        {"next word ends on the period key", "ok, z pyf. ", "ok, я знаю ", "xkb:ru"},
        {"two short words wait together", "ok, z yt pyf. ", "ok, я не знаю ", "xkb:ru"},
        {"four short words wait together", "ok, f z b yt pyf. ", "ok, а я и не знаю ", "xkb:ru"},
        {"five short words wait together", "ok, ye f z b yt pyf. ", "ok, ну а я и не знаю ", "xkb:ru"},
        {"a run after a capital", "Thanks. F z b yt pyf. ", "Thanks. А я и не знаю ", "xkb:ru"},
        {"next word ended by Return", "ok, z gjyzk\n", "ok, я понял\n", "xkb:ru"},
        {"capital after an English sentence", "Ok. Z gjyzk ", "Ok. Я понял ", "xkb:ru"},
        {"capital after an English exclamation", "Done! Yt pyf. ", "Done! Не знаю ", "xkb:ru"},
        {"then the phrase goes on", "fine, yt pyf. xnj crfpfnm ", "fine, не знаю что сказать ", "xkb:ru"},
        // What stays as typed.
        {"letter and period, then English", "list b. then ", "list b. then ", "xkb:us"},
        {"letter, then English", "plan b then lunch ", "plan b then lunch ", "xkb:us"},
        {"digit and letter, then English", "room 4b then lunch ", "room 4b then lunch ", "xkb:us"},
        {"two letters after a number", "size 4 kb ", "size 4 kb ", "xkb:us"},
        {"a mark after the letter ends the phrase", "list b. ghbdtn ", "list b. привет ", "xkb:ru"},
        {"a second space is not retyped over", "ok, z  gjyzk ", "ok, z  понял ", "xkb:ru"},
        {"capital letter inside a sentence", "press Ctrl D ujnjdj ", "press Ctrl D готово ", "xkb:ru"},
        {"capital letter after a comma", "Ok, Z gjyzk ", "Ok, Z понял ", "xkb:ru"},
        {"name before the word", "ls t2 ghbdtn ", "ls t2 привет ", "xkb:ru"},
        {"a run of letters, then English", "ok, f z b yt then lunch ", "ok, f z b yt then lunch ", "xkb:us"},
    };
    for (const KeyRun& r : runs)
        run(r);
}

// After a letter the short-word list switches, the next word takes the switch back only when it is
// plainly English; one that reads either way keeps the phrase Russian.
TEST_F(NamesAndShortWordsTest, RussianPhraseAfterAShortWordStaysRussian) {
    const KeyRun runs[] = {
        {"a word that reads either way", "z gbie rjl ", "я пишу код ", "xkb:ru"},
        {"after a conjunction", "b gbie ", "и пишу ", "xkb:ru"},
        {"after a particle of two letters", "yt gbie 'nj ", "не пишу это ", "xkb:ru"},
        {"English scores a little better", "z cksie nt,z ", "я слышу тебя ", "xkb:ru"},
        {"at a Return", "z gbie\n", "я пишу\n", "xkb:ru"},
        // Plainly English takes it back.
        {"a frequent English word", "c that ", "c that ", "xkb:us"},
        {"a known English word", "b the end ", "b the end ", "xkb:us"},
        {"English wins by the gap", "b hello ", "b hello ", "xkb:us"},
        {"a technical word", "c git ", "c git ", "xkb:us"},
    };
    for (const KeyRun& r : runs)
        run(r);
    settings.setForcedEnglishWords({"gbie"});
    run({"the user's English word", "z gbie ", "z gbie ", "xkb:us"});
}

// Return or Tab ends a line with no word after the held ones to tell: two letters or more go to
// Russian with the run before them, a single letter stays as typed and keeps the run Latin.
TEST_F(NamesAndShortWordsTest, ShortWordsHeldAtTheEndOfALine) {
    const KeyRun runs[] = {
        {"pair after English, Return", "us write some code lf\n", "us write some code да\n", "xkb:ru"},
        {"pair after English, Tab", "us write some code lf\t", "us write some code да\t", "xkb:ru"},
        {"a run and a pair", "ok, f ns\n", "ok, а ты\n", "xkb:ru"},
        {"four and a pair", "ok, f z b yt lf\n", "ok, а я и не да\n", "xkb:ru"},
        {"space before the Return", "us write some code lf \n", "us write some code да \n", "xkb:ru"},
        {"capital after an English sentence", "Ok. Lf\n", "Ok. Да\n", "xkb:ru"},
        // What stays as typed.
        {"single letter", "plan b\n", "plan b\n", "xkb:us"},
        {"single letter at Tab", "plan b\t", "plan b\t", "xkb:us"},
        {"a run ending in a single letter", "ok, f z b\n", "ok, f z b\n", "xkb:us"},
        {"a run, a space, a letter", "ok, yt b \n", "ok, yt b \n", "xkb:us"},
        {"English pair", "go to\n", "go to\n", "xkb:us"},
        {"English pair at Tab", "let us\t", "let us\t", "xkb:us"},
        {"pair after a number", "size 4 kb\n", "size 4 kb\n", "xkb:us"},
        {"pair in capitals", "press Ctrl DF\n", "press Ctrl DF\n", "xkb:us"},
        {"capital pair inside a sentence", "press Ctrl Lf\n", "press Ctrl Lf\n", "xkb:us"},
    };
    for (const KeyRun& r : runs)
        run(r);
    // A pair the user made an English word stays too.
    settings.setForcedEnglishWords({"lf"});
    run({"the user's English word", "us write some code lf\n", "us write some code lf\n", "xkb:us"});
    settings.setForcedEnglishWords({});
    // With the Russian layout chosen after the pair, the line is no longer English: it stays.
    field->setText({});
    scheduler().advance(5);
    typeUsKeys("code lf ");
    useRussian();
    typeUsKeys("\n");
    EXPECT_EQ(text(), "code lf \n");
    EXPECT_EQ(current(), "xkb:ru");
}

// The short word and the word after it are one retype, which undo reverses whole.
TEST_F(NamesAndShortWordsTest, ShortWordWithTheNextIsOneRetype) {
    run({"together", "ok, z gjyzk ", "ok, я понял ", "xkb:ru"});
    EXPECT_EQ(pops(), 1);
    ASSERT_TRUE(switcher->pendingUndo());
    EXPECT_EQ(switcher->pendingUndo()->originalChars, "z gjyzk ");
    EXPECT_EQ(switcher->pendingUndo()->replacementLength, 8);
    ASSERT_TRUE(switcher->lastCommittedWord());
    EXPECT_EQ(switcher->lastCommittedWord()->visibleChars, "понял");
}

// However many short words went with the next word, it was one retype: one "Pop", and one undo
// gives back every key as typed.
TEST_F(NamesAndShortWordsTest, AllShortWordsWithTheNextAreOneRetype) {
    run({"together", "ok, ye f z b yt pyf. ", "ok, ну а я и не знаю ", "xkb:ru"});
    EXPECT_EQ(pops(), 1);
    ASSERT_TRUE(switcher->pendingUndo());
    EXPECT_EQ(switcher->pendingUndo()->originalChars, "ye f z b yt pyf. ");
    EXPECT_EQ(switcher->pendingUndo()->replacementLength, 17);
    EXPECT_TRUE(switcher->consumePendingUndoIfAny());
    settle();
    EXPECT_EQ(text(), "ok, ye f z b yt pyf. ");
    EXPECT_EQ(current(), "xkb:us");
    EXPECT_EQ(pops(), 1);
    // At a Return too the run and the pair are one retype (which, ended so, leaves no undo).
    run({"at a Return", "ok, f z b yt lf\n", "ok, а я и не да\n", "xkb:ru"});
    EXPECT_EQ(pops(), 2);
    EXPECT_FALSE(switcher->pendingUndo());
}

// Taking the switch back is one retype of both words, which undo reverses whole.
TEST_F(NamesAndShortWordsTest, SwitchBackIsOneRetype) {
    run({"taken back", "b then ", "b then ", "xkb:us"});
    ASSERT_TRUE(switcher->pendingUndo());
    EXPECT_EQ(switcher->pendingUndo()->originalChars, "и ерут ");
    EXPECT_EQ(switcher->pendingUndo()->replacementLength, 7);
}

// Keys pressed as on a U.S. keyboard (the fingers' positions), the layout current first, the text
// the field then shows and the layout selected.
struct UsKeysCase {
    const char* name;
    bool russianFirst;
    QString usKeys;
    QString text;
    const char* source;
};

class UsKeysTest : public AutoSwitcherTest {
protected:
    void run(const UsKeysCase& c) {
        SCOPED_TRACE(c.name);
        field->setText({});
        selectSource(c.russianFirst ? SimInputSources::russian() : SimInputSources::english());
        scheduler().advance(5); // a fresh run of words
        typeUsKeys(c.usKeys);
        EXPECT_EQ(text(), c.text);
        EXPECT_EQ(current(), QString::fromLatin1(c.source));
    }
};

// The key that ends a switched word was pressed for what it types in the layout the word goes to,
// with the Shift it was pressed with, and so was a shifted key inside the word.
TEST_F(UsKeysTest, TheKeyEndingASwitchedWordIsTypedAsTheOtherLayoutHasIt) {
    const UsKeysCase cases[] = {
        {"full stop, then the phrase goes on", false, "hello ghbdtn/ rfr ltkf ", "hello привет. как дела ",
         "xkb:ru"},
        {"full stop after a comma key inside", false, "ok cgfcb,j/ gjrf ", "ok спасибо. пока ", "xkb:ru"},
        {"comma with a capital", false, "Ghbdtn?", "Привет,", "xkb:ru"},
        {"question mark", false, "ghbdtn&", "привет?", "xkb:ru"},
        {"semicolon", false, "ghbdtn$", "привет;", "xkb:ru"},
        {"colon", false, "ghbdtn^", "привет:", "xkb:ru"},
        {"number sign", false, "ghbdtn#", "привет№", "xkb:ru"},
        {"exclamation stays", false, "ghbdtn!", "привет!", "xkb:ru"},
        {"bracket stays", false, "ghbdtn)", "привет)", "xkb:ru"},
        {"at Return nothing is typed for the key", false, "ghbdtn/\n", "привет.\n", "xkb:ru"},
        // The other way, from the Russian layout.
        {"slash from the Russian full stop", true, "hello/", "hello/", "xkb:us"},
        {"question mark from the Russian comma", true, "hello?", "hello?", "xkb:us"},
        {"ampersand from the Russian question mark", true, "hello&", "hello&", "xkb:us"},
        {"at sign from the Russian quote", true, "hello@", "hello@", "xkb:us"},
        {"quote typed as Э ends the word", true, "hello\" ", "hello\" ", "xkb:us"},
        {"quote typed as Э starts the word", true, "\"hello ", "\"hello ", "xkb:us"},
        {"braces typed as Х and Ъ", true, "{hello} ", "{hello} ", "xkb:us"},
        // What stays as typed.
        {"a word that stays keeps its key", false, "hello/ ", "hello/ ", "xkb:us"},
        // Shift+2 on the English layout starts an address, whatever the word before it.
        {"an address", false, "ghbdtn@mail.ru ", "ghbdtn@mail.ru ", "xkb:us"},
    };
    for (const UsKeysCase& c : cases)
        run(c);
    // Shift and the comma key (the U.S. "<"): what that key types with Shift in Russian.
    constexpr quint16 commaKey = 43;
    run({"Shift and the comma key", false, "ghbdtn", "ghbdtn", "xkb:us"});
    tap(commaKey, EventFlags::Shift);
    EXPECT_EQ(text(), "приветБ");
}

// Undo and the convert hotkey give back the key as it was typed, and convert it again.
TEST_F(UsKeysTest, TheEndingKeyConvertsBackWithTheWord) {
    run({"switched", false, "Ghbdtn?", "Привет,", "xkb:ru"});
    ASSERT_TRUE(switcher->pendingUndo());
    EXPECT_EQ(switcher->pendingUndo()->originalChars, "Ghbdtn?");
    EXPECT_EQ(switcher->pendingUndo()->replacementLength, 7);
    ASSERT_TRUE(switcher->lastCommittedWord());
    EXPECT_EQ(switcher->lastCommittedWord()->terminator, ",");
    EXPECT_TRUE(convert());
    EXPECT_EQ(text(), "Ghbdtn?");
    EXPECT_EQ(current(), "xkb:us");
    EXPECT_TRUE(convert());
    EXPECT_EQ(text(), "Привет,");
    // A word that stayed converts with its key too.
    run({"stayed", false, "hello ghbdtn2/", "hello ghbdtn2/", "xkb:us"});
    EXPECT_TRUE(convert());
    EXPECT_EQ(text(), "hello привет2.");
    // Undo restores the key as typed.
    run({"undone", false, "ghbdtn/", "привет.", "xkb:ru"});
    EXPECT_TRUE(switcher->consumePendingUndoIfAny());
    settle();
    EXPECT_EQ(text(), "ghbdtn/");
}

// Marks and digits alone are code or data: they stay as typed and the layout stays, however the
// short-word and trailing-letter rules would read the comma.
TEST_F(UsKeysTest, CodeAndDataStayAsTyped) {
    const UsKeysCase cases[] = {
        {"a call and an assignment", false, "f(x), y = 1 ", "f(x), y = 1 ", "xkb:us"},
        {"lists", false, "[1,2], [3,4] ", "[1,2], [3,4] ", "xkb:us"},
        {"quoted strings", false, "\"a\",\"b\" ", "\"a\",\"b\" ", "xkb:us"},
        {"JSON", false, "{\"name\":\"test\",\"items\":[1,2,3]}", "{\"name\":\"test\",\"items\":[1,2,3]}",
         "xkb:us"},
        {"JSON at a Return", false, "{\"a\":[1,2]}\n", "{\"a\":[1,2]}\n", "xkb:us"},
        {"a letter glued to an operator", false, "b=1; c+d ", "b=1; c+d ", "xkb:us"},
        {"a comma between words of code", false, "max(a, b) ", "max(a, b) ", "xkb:us"},
        // What still switches.
        {"a Russian word before a comma", false, "ghbdtn, rfr ", "привет, как ", "xkb:ru"},
        {"a letter before a full stop", false, "z/ ", "я. ", "xkb:ru"},
        {"a letter at a Return", false, "z\n", "я\n", "xkb:ru"},
    };
    for (const UsKeysCase& c : cases)
        run(c);
    // The user's list makes a comma the word it types in Russian.
    settings.setForcedRussianWords({"Б"});
    run({"the user's Russian word", false, ", ", "б ", "xkb:ru"});
}

// With the English layout current, "," and "." are the keys of б and ю: a Russian word ending in
// one of them comes back whole, while a mark that reads as punctuation stays.
TEST_F(AutoSwitcherTest, LastLetterOnTheCommaOrPeriodKey) {
    const Scenario scenarios[] = {
        {"свою", false, "cdj. ", "свою ", "xkb:ru"},
        {"которую", false, "rjnjhe. ", "которую ", "xkb:ru"},
        {"раб", false, "hf, ", "раб ", "xkb:ru"},
        {"чтоб", false, "xnj, ", "чтоб ", "xkb:ru"},
        {"люблю", false, "k.,k. ", "люблю ", "xkb:ru"},
        {"клуб", false, "rke, ", "клуб ", "xkb:ru"},
        {"говорю", false, "ujdjh. ", "говорю ", "xkb:ru"},
        {"capital kept", false, "Cdj. ", "Свою ", "xkb:ru"},
        {"ended by Return", false, "cdj.\n", "свою\n", "xkb:ru"},
        {"English word, comma", false, "hello, ", "hello, ", "xkb:us"},
        {"English word, period", false, "world. ", "world. ", "xkb:us"},
        {"known English word, period", false, "ok. ", "ok. ", "xkb:us"},
        {"Russian word, comma where б reads badly", false, "ghbdtn, ", "привет, ", "xkb:ru"},
        {"two-letter word keeps its comma", false, "lf, ", "да, ", "xkb:ru"},
        {"two marks stay marks", false, "ghbdtn.. ", "привет.. ", "xkb:ru"},
        {"comma key of the Russian layout", true, "привет, ", "привет, ", "xkb:ru"},
        {"period key of the Russian layout", true, "свою. ", "свою. ", "xkb:ru"},
    };
    for (const Scenario& s : scenarios) {
        SCOPED_TRACE(s.name);
        field->setText({});
        selectSource(s.russianFirst ? SimInputSources::russian() : SimInputSources::english());
        scheduler().advance(5);
        for (QChar c : s.keys) {
            if (c == u'\n')
                tap(KeyCode::Return);
            else
                type(QString(c));
        }
        settle();
        EXPECT_EQ(text(), s.text);
        EXPECT_EQ(current(), s.source);
    }
    // The hotkey still gives back exactly what was typed.
    field->setText({});
    selectSource(SimInputSources::english());
    scheduler().advance(5);
    type("cdj. ");
    ASSERT_EQ(text(), "свою ");
    EXPECT_TRUE(convert());
    EXPECT_EQ(text(), "cdj. ");
}

TEST_F(AutoSwitcherTest, SwitchPlaysPopAndRecordsBothWords) {
    type("ghbdtn ");
    EXPECT_EQ(pops(), 1);
    ASSERT_TRUE(switcher->pendingUndo());
    EXPECT_EQ(switcher->pendingUndo()->originalChars, "ghbdtn ");
    EXPECT_EQ(switcher->pendingUndo()->replacementLength, 7);
    ASSERT_TRUE(switcher->lastCommittedWord());
    EXPECT_EQ(switcher->lastCommittedWord()->visibleChars, "привет");
    EXPECT_EQ(switcher->lastCommittedWord()->altChars, "ghbdtn");
    EXPECT_EQ(switcher->lastCommittedWord()->terminator, " ");
    EXPECT_TRUE(switcher->buffer().empty());
}

TEST_F(AutoSwitcherTest, ScoreLineIsMaskedUnlessVerbose) {
    unsetenv(AutoSwitcher::verboseLogVariable);
    type("ghbdtn ");
    EXPECT_TRUE(log().contains(
        "Tovrika autoswitch: word=\"***\" score=0.06 vs alt=\"***\" score=3.33 (need gap≥1.0)"));
    EXPECT_FALSE(log().contains("ghbdtn"));
    EXPECT_FALSE(log().contains("привет"));

    setenv(AutoSwitcher::verboseLogVariable, "1", 1);
    selectSource(SimInputSources::english());
    type("ult-nj ");
    unsetenv(AutoSwitcher::verboseLogVariable);
    EXPECT_TRUE(log().contains(
        "Tovrika autoswitch: word=\"ult-nj\" score=1.37 vs alt=\"где-то\" score=2.13 (need gap≥0.5)"));
}

TEST_F(AutoSwitcherTest, UserListsDecideBeforeScores) {
    settings.setNeverSwitchWords({"Привет"});
    settings.setForcedRussianWords({"КУ"});
    type("ghbdtn ");
    EXPECT_EQ(text(), "ghbdtn ");
    // The committed word is kept, so the hotkey still converts it.
    EXPECT_TRUE(convert());
    EXPECT_EQ(text(), "привет ");

    field->setText({});
    type("re ");
    EXPECT_EQ(text(), "ку ");

    settings.setForcedEnglishWords({"zx"});
    field->setText({});
    scheduler().advance(5);
    type("яч ");
    EXPECT_EQ(text(), "zx ");
    EXPECT_EQ(current(), "xkb:us");
}

TEST_F(AutoSwitcherTest, AcronymStillFollowsTheForcedList) {
    settings.setForcedRussianWords({"ку"});
    typeKeys("RE");
    type(" ");
    EXPECT_EQ(text(), "КУ ");
}

TEST_F(AutoSwitcherTest, ReturnAndTabAreRepostedAfterTheRetype) {
    type("ghbdtn");
    tap(KeyCode::Return);
    EXPECT_EQ(text(), "привет\n");
    EXPECT_FALSE(switcher->lastCommittedWord());
    useRussian();
    type("руддщ");
    tap(KeyCode::Tab);
    EXPECT_EQ(text(), "привет\nhello\t");
    // The Return of an unswitched word simply passes.
    type("the");
    tap(KeyCode::Return);
    EXPECT_EQ(text(), "привет\nhello\tthe\n");
    EXPECT_EQ(pops(), 2);
}

TEST_F(AutoSwitcherTest, ShiftReturnStaysANewLineInAChat) {
    field->returnSends = true;
    type("ghbdtn");
    tap(KeyCode::Return, EventFlags::Shift);
    EXPECT_TRUE(field->sent.isEmpty());
    EXPECT_EQ(text(), "привет\n");
    type("rfr ltkf");
    tap(KeyCode::Return);
    EXPECT_EQ(field->sent, QStringList{"привет\nкак дела"});
}

TEST_F(AutoSwitcherTest, KeypadEnterEndsTheWordLikeReturn) {
    type("ghbdtn");
    tap(KeyCode::KeypadEnter, EventFlags::NumericPad);
    EXPECT_EQ(text(), "привет\n");
    const QList<Event> posted = taps->posted;
    ASSERT_FALSE(posted.isEmpty());
    EXPECT_EQ(posted.last().keyCode(), KeyCode::KeypadEnter);
    EXPECT_EQ(posted.last().flags(), EventFlags::NumericPad);
}

TEST_F(AutoSwitcherTest, WordEndedByReturnLeavesNoUndo) {
    type("ghbdtn");
    tap(KeyCode::Return);
    EXPECT_FALSE(switcher->pendingUndo());
    EXPECT_FALSE(convert());
    EXPECT_EQ(text(), "привет\n");
}

TEST_F(AutoSwitcherTest, ClickInsideAWordStartsAFreshWord) {
    type("ghb");
    field->setCursor(0);
    click();
    type("ntcn ");
    EXPECT_EQ(text(), "тест ghb");
}

TEST_F(AutoSwitcherTest, IdleTimeOutIsStrictlyMoreThanThreeSeconds) {
    typeKeys("ghb");
    scheduler().advance(3.0);
    typeKeys("dtn");
    EXPECT_EQ(switcher->buffer().size(), 6u);
    scheduler().advance(3.1);
    type(" ");
    EXPECT_EQ(text(), "ghbdtn ");
    EXPECT_TRUE(switcher->buffer().empty());
}

TEST_F(AutoSwitcherTest, KeysThatDiscardOrKeepTheWord) {
    typeKeys("ghb");
    tap(KeyCode::Backspace);
    EXPECT_EQ(switcher->buffer().size(), 2u);
    tap(KeyCode::C, EventFlags::Command);
    EXPECT_TRUE(switcher->buffer().empty());
    tap(KeyCode::Backspace); // empty buffer: passes, changes nothing
    EXPECT_TRUE(switcher->buffer().empty());
    typeKeys("ab");
    tap(122); // F1 types nothing: the word is gone
    EXPECT_TRUE(switcher->buffer().empty());
    typeKeys("ab");
    tap(KeyCode::LeftArrow);
    EXPECT_TRUE(switcher->buffer().empty());
}

TEST_F(AutoSwitcherTest, OwnTaggedEventsChangeNothing) {
    typeKeys("ghb");
    Event esc = Event::keyboard(synthesizer->source(), KeyCode::Escape, true);
    EXPECT_FALSE(switcher->handleKeyDown(esc, KeyCode::Escape, 0));
    EXPECT_EQ(switcher->buffer().size(), 3u);
}

TEST_F(AutoSwitcherTest, ShiftedCommaEndsTheWordAndPlainCommaStaysInIt) {
    typeKeys("ab,");
    EXPECT_EQ(switcher->buffer().size(), 3u);
    press(43, EventFlags::Shift);
    EXPECT_TRUE(switcher->buffer().empty());
}

TEST_F(AutoSwitcherTest, MissingPairOrForeignLayoutSwitchesNothing) {
    inputSources->setSources({SimInputSources::english()});
    type("ghbdtn ");
    EXPECT_EQ(text(), "ghbdtn ");
    EXPECT_TRUE(log().contains("Tovrika autoswitch: EN+RU pair not found — buffer cleared"));

    auto german = SimInputSources::layoutSource("xkb:de", "German", "de", {}, {"de"});
    inputSources->setSources({SimInputSources::english(), german, SimInputSources::russian()});
    selectSource(german);
    field->setText({});
    type("ghbdtn ");
    EXPECT_EQ(text(), "ghbdtn ");
    EXPECT_TRUE(log().contains(
        "Tovrika autoswitch: current source xkb:de matches neither EN (xkb:us) nor RU (xkb:ru)"));
}

} // namespace

namespace {

// Sim taps that note, at each hold and release of the user's keys, how many events had been posted.
class HoldRecordingTaps : public sim::SimEventTaps {
public:
    using SimEventTaps::SimEventTaps;
    void holdKeys() override { steps.append({true, int(posted.size())}); }
    void releaseKeys() override { steps.append({false, int(posted.size())}); }
    struct Step {
        bool hold;
        int postedBefore;
    };
    QList<Step> steps;
};

class RetypeHoldTest : public test::SwitcherFixture {
protected:
    void SetUp() override {
        taps = recording;
        SwitcherFixture::SetUp();
    }
    // One hold taken before anything was posted and one release after everything was.
    void expectOneHoldAroundAllPosting(int postedBefore) {
        ASSERT_EQ(recording->steps.size(), 2);
        EXPECT_TRUE(recording->steps[0].hold);
        EXPECT_EQ(recording->steps[0].postedBefore, postedBefore);
        EXPECT_FALSE(recording->steps[1].hold);
        EXPECT_EQ(recording->steps[1].postedBefore, int(taps->posted.size()));
        EXPECT_GT(taps->posted.size(), postedBefore);
        recording->steps.clear();
    }
    std::shared_ptr<HoldRecordingTaps> recording = std::make_shared<HoldRecordingTaps>(world);
};

// The user's keys are held from the word end until the last posted event of what it changes: the
// retype, the re-posted Return, the conversion of the word just ended and the undo.
TEST_F(RetypeHoldTest, KeysAreHeldFromTheWordEndUntilTheLastPostedEvent) {
    type("ghbdtn ");
    ASSERT_EQ(text(), "привет ");
    expectOneHoldAroundAllPosting(0);

    int before = int(taps->posted.size());
    typeKeys("hello");
    tap(KeyCode::Return);
    ASSERT_EQ(text(), "привет hello\n");
    expectOneHoldAroundAllPosting(before);

    type("ntrcn ");
    ASSERT_EQ(text(), "привет hello\nтекст ");
    recording->steps.clear();
    before = int(taps->posted.size());
    EXPECT_TRUE(convert());
    EXPECT_EQ(text(), "привет hello\nntrcn ");
    expectOneHoldAroundAllPosting(before);

    // Words that pass change nothing and hold nothing.
    selectSource(SimInputSources::english());
    type("hello ");
    EXPECT_TRUE(recording->steps.isEmpty());
}

TEST_F(RetypeHoldTest, ASwitcherGoneBeforeItsRetypeStillReleasesTheKeys) {
    typeKeys("ghbdtn ");
    switcher.reset();
    settle();
    ASSERT_EQ(recording->steps.size(), 2);
    EXPECT_TRUE(recording->steps[0].hold);
    EXPECT_FALSE(recording->steps[1].hold);
}

} // namespace
