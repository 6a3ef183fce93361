#include "keyboard/SelectionConverter.h"
#include "KeyboardFixture.h"

using namespace tovrika;
using namespace tovrika::platform;
using sim::SimInputSources;
using Direction = SelectionConverter::Direction;

namespace {

class SelectionConverterTest : public test::KeyboardFixture {
protected:
    void SetUp() override {
        KeyboardFixture::SetUp();
        pasteboard->writeItems({Pasteboard::Item{{"text/plain", "keep me"}, {"text/html", "<b>keep me</b>"}},
                                Pasteboard::Item{{"image/png", "PNG"}}});
        userItems = pasteboard->items();
    }
    // Selects all of `text` and converts it.
    void convertSelected(const QString& text) {
        field->setText(text);
        field->select(0, int(text.size()));
        SelectionConverter::convertSelectionOrFallback(scheduler(), *synthesizer, pasteboard.get(),
                                                       inputSources.get(), [this] { ++fallbacks; });
    }
    QList<Pasteboard::Item> userItems;
    int fallbacks = 0;
};

TEST_F(SelectionConverterTest, ConvertsTheSelectionAndRestoresThePasteboard) {
    struct Case {
        QString selected, pasted;
        const char* source;
    };
    const Case cases[] = {
        {"ghbdtn", "привет", "xkb:ru"},
        {"руддщ", "hello", "xkb:us"},
        {"Ghbdtn, vbh 2", "Приветб мир 2", "xkb:ru"},
        {"Hello World", "Руддщ Цщкдв", "xkb:ru"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selected.toStdString());
        selectSource(c.source == QString("xkb:ru") ? SimInputSources::english() : SimInputSources::russian());
        convertSelected(c.selected);
        scheduler().advance(SelectionConverter::copyWait);
        settle();
        EXPECT_EQ(text(), c.pasted);
        EXPECT_EQ(currentSourceID(), c.source);
        EXPECT_EQ(pasteboard->string(), c.pasted); // until the restore
        scheduler().advance(SelectionConverter::restoreWait);
        EXPECT_EQ(pasteboard->items(), userItems);
    }
    EXPECT_EQ(fallbacks, 0);
}

TEST_F(SelectionConverterTest, CopyAndPasteAreTaggedCommandPresses) {
    convertSelected("ghbdtn");
    scheduler().advance(SelectionConverter::copyWait);
    QList<quint16> keys;
    for (const Event& e : taps->posted) {
        EXPECT_EQ(e.flags(), EventFlags::Command);
        EXPECT_EQ(e.sourceUserData(), EventSynthesizer::tag);
        if (e.isKeyDown()) keys << e.keyCode();
    }
    EXPECT_EQ(keys, (QList<quint16>{KeyCode::C, KeyCode::V}));
}

TEST_F(SelectionConverterTest, NothingSelectedRunsTheFallbackWithThePasteboardBack) {
    field->setText("ghbdtn");
    SelectionConverter::convertSelectionOrFallback(scheduler(), *synthesizer, pasteboard.get(),
                                                   inputSources.get(), [this] {
                                                       ++fallbacks;
                                                       EXPECT_EQ(pasteboard->items(), userItems);
                                                   });
    EXPECT_EQ(fallbacks, 0);
    scheduler().advance(SelectionConverter::copyWait);
    EXPECT_EQ(fallbacks, 1);
    EXPECT_EQ(text(), "ghbdtn");
}

TEST_F(SelectionConverterTest, EmptyPasteboardStaysEmpty) {
    pasteboard->clearContents();
    convertSelected("ghbdtn");
    scheduler().advance(SelectionConverter::copyWait + SelectionConverter::restoreWait);
    EXPECT_TRUE(pasteboard->items().isEmpty());
}

TEST_F(SelectionConverterTest, MixedTextIsLeftAlone) {
    convertSelected("abcdef фыв");
    scheduler().advance(SelectionConverter::copyWait);
    EXPECT_EQ(text(), "abcdef фыв");
    EXPECT_EQ(pasteboard->items(), userItems);
    EXPECT_EQ(fallbacks, 0);
}

TEST_F(SelectionConverterTest, WithoutBothLayoutsTheFallbackRunsAtOnce) {
    inputSources->setSources({SimInputSources::english()});
    const qint64 before = pasteboard->changeCount();
    convertSelected("ghbdtn");
    EXPECT_EQ(fallbacks, 1);
    EXPECT_EQ(pasteboard->changeCount(), before);
    EXPECT_TRUE(taps->posted.isEmpty());
}

// A platform that reads the selection itself and pastes with its own chord: no copy key is posted
// (a terminal would take it for an interrupt), the paste is that chord with the converted text
// prepared for it, and the pasteboard is put back after it.
class ReadingEditActions : public EditActions {
public:
    explicit ReadingEditActions(Scheduler& scheduler) : scheduler_(scheduler) {}
    void readSelection(std::function<void(const QString&)> done) override {
        scheduler_.after(0.01, [this, done] { done(selection); });
    }
    KeyCombination pasteKey() const override { return {KeyCode::Insert, EventFlags::Shift}; }
    void preparePaste(const QString& text) override { prepared << text; }
    QString selection;
    QStringList prepared;

private:
    Scheduler& scheduler_;
};

TEST_F(SelectionConverterTest, APlatformThatReadsTheSelectionGetsNoCopyKey) {
    ReadingEditActions edit(scheduler());
    for (const QString& selected : {QString("ghbdtn"), QString()}) {
        SCOPED_TRACE(selected.toStdString());
        taps->posted.clear();
        edit.prepared.clear();
        edit.selection = selected;
        const qint64 before = pasteboard->changeCount();
        SelectionConverter::convertSelectionOrFallback(
            scheduler(), *synthesizer, pasteboard.get(), inputSources.get(), [this] { ++fallbacks; }, &edit);
        EXPECT_EQ(pasteboard->changeCount(), before) << "the copy touched the pasteboard";
        scheduler().advance(0.01);
        settle();
        QList<KeyCombination> keys;
        for (const Event& e : taps->posted)
            if (e.isKeyDown()) keys << KeyCombination{e.keyCode(), e.flags()};
        if (selected.isEmpty()) {
            EXPECT_EQ(fallbacks, 1);
            EXPECT_TRUE(keys.isEmpty());
            EXPECT_EQ(pasteboard->changeCount(), before);
            continue;
        }
        EXPECT_EQ(keys, (QList<KeyCombination>{{KeyCode::Insert, EventFlags::Shift}}));
        EXPECT_EQ(edit.prepared, QStringList{"привет"});
        EXPECT_EQ(pasteboard->string(), "привет");
        EXPECT_EQ(currentSourceID(), "xkb:ru");
        scheduler().advance(SelectionConverter::restoreWait);
        EXPECT_EQ(pasteboard->items(), userItems);
    }
}

// Where the pasteboard announces reads, the user's contents come back once the program has read
// the converted text, however late it reads, and not before restoreWait; when nothing reads (a
// terminal pasting another selection) at restoreLimit; a copy the user makes meanwhile stays.
TEST_F(SelectionConverterTest, ThePasteboardComesBackOnceThePasteHasReadIt) {
    constexpr double wait = SelectionConverter::restoreWait, limit = SelectionConverter::restoreLimit;
    struct Case {
        const char* name;
        double readAt; // seconds after the paste; < 0: nothing reads
        double copyAt; // the user copies something; < 0: not
        double backAt; // when the user's contents (or the user's copy) are there
    };
    const Case cases[] = {
        {"read at once", 0, -1, wait},
        {"read late", 2.5, -1, 2.5},
        {"read just before the limit", limit - 0.01, -1, limit - 0.01},
        {"never read", -1, -1, limit},
        {"never read, the user copied", -1, 1, limit},
    };
    pasteboard->setAnnouncesReads(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pasteboard->writeItems(userItems);
        convertSelected("ghbdtn");
        scheduler().advance(SelectionConverter::copyWait);
        settle();
        ASSERT_EQ(text(), "привет");
        double now = 0;
        auto advanceTo = [&](double t) {
            if (t > now) scheduler().advance(t - now);
            now = std::max(now, t);
        };
        // The converted text until the contents come back.
        auto stillConverted = [&](double t) {
            advanceTo(t - 0.005);
            if (c.copyAt < 0) {
                EXPECT_EQ(pasteboard->string(), "привет") << "put back too early";
            }
        };
        if (c.copyAt >= 0) {
            advanceTo(c.copyAt);
            pasteboard->setString("copied by the user");
        }
        if (c.readAt >= 0) {
            stillConverted(c.readAt);
            advanceTo(c.readAt);
            pasteboard->readByAnotherProgram();
        }
        const QList<Pasteboard::Item> back =
            c.copyAt >= 0 ? QList<Pasteboard::Item>{Pasteboard::Item{{"text/plain", "copied by the user"}}}
                          : userItems;
        if (c.backAt > now) stillConverted(c.backAt);
        advanceTo(c.backAt);
        EXPECT_EQ(pasteboard->items(), back);
        // Nothing is put back later on.
        pasteboard->setString("copied later");
        advanceTo(limit + 1);
        EXPECT_EQ(pasteboard->string(), "copied later");
    }
}

TEST_F(SelectionConverterTest, DirectionByLetterCounts) {
    struct Case {
        QString text;
        Direction direction;
    };
    const Case cases[] = {
        {"abc", Direction::englishToRussian},         {"абв", Direction::russianToEnglish},
        {"abcdef фыв", Direction::undecided},         {"abcdefghij фыв", Direction::englishToRussian},
        {"a фывапролд", Direction::russianToEnglish}, {"123 !?", Direction::undecided},
        {"Ёё", Direction::russianToEnglish},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SelectionConverter::detectDirection(c.text), c.direction) << c.text.toStdString();
}

TEST_F(SelectionConverterTest, MapsComeFromTheUnshiftedLayer) {
    const auto maps =
        SelectionConverter::buildCharMaps(SimInputSources::english(), SimInputSources::russian());
    EXPECT_EQ(maps.enToRu.value(U','), U'б');
    EXPECT_EQ(maps.enToRu.value(U'`'), U'ё');
    EXPECT_EQ(maps.ruToEn.value(U'ю'), U'.');
    EXPECT_EQ(maps.enToRu.value(U'1'), U'1');
    EXPECT_FALSE(maps.enToRu.contains(U'A'));
    EXPECT_EQ(SelectionConverter::transliterate("Q1 ?", maps.enToRu), "Й1 ?");
}

} // namespace
