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
    // What the pasteboard holds for the user: what the suite puts there for a moment (the
    // converted text, the restore) is marked so that no history records it.
    QList<Pasteboard::Item> userContent() const {
        QList<Pasteboard::Item> items = pasteboard->items();
        EXPECT_TRUE(Pasteboard::isConcealedOrTransient(items)) << "not marked as the suite's own";
        for (Pasteboard::Item& item : items)
            item.remove(Pasteboard::transientMarker);
        return items;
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
        EXPECT_TRUE(Pasteboard::isConcealedOrTransient(pasteboard->items())) << "the converted text";
        scheduler().advance(SelectionConverter::restoreWait);
        EXPECT_EQ(userContent(), userItems);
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
                                                       EXPECT_EQ(userContent(), userItems);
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
    EXPECT_EQ(userContent(), userItems);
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
    void readSelection(std::function<void(const Selection&)> done) override {
        scheduler_.after(0.01, [this, done] { done({selection, copyKey}); });
    }
    KeyCombination pasteKey() const override { return {KeyCode::Insert, EventFlags::Shift}; }
    void preparePaste(const QString& text) override { prepared << text; }
    QString selection;
    std::optional<KeyCombination> copyKey;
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
        EXPECT_TRUE(Pasteboard::isConcealedOrTransient(pasteboard->items())) << "the converted text";
        EXPECT_EQ(currentSourceID(), "xkb:ru");
        scheduler().advance(SelectionConverter::restoreWait);
        EXPECT_EQ(userContent(), userItems);
    }
}

// A platform that tells when the program has taken the pasted text: the pasteboard holds it until
// then, however late a busy program asks, and goes back at once after.
TEST_F(SelectionConverterTest, ThePasteboardGoesBackOnceThePasteIsTaken) {
    class TellingEditActions : public ReadingEditActions {
    public:
        using ReadingEditActions::ReadingEditActions;
        bool preparePasteTaken(const QString& text, std::function<void()> whenTaken) override {
            prepared << text;
            taken = std::move(whenTaken);
            return true;
        }
        std::function<void()> taken;
    };
    TellingEditActions edit(scheduler());
    edit.selection = "ghbdtn";
    SelectionConverter::convertSelectionOrFallback(
        scheduler(), *synthesizer, pasteboard.get(), inputSources.get(), [this] { ++fallbacks; }, &edit);
    scheduler().advance(0.01);
    settle();
    EXPECT_EQ(edit.prepared, QStringList{"привет"});
    scheduler().advance(10 * SelectionConverter::restoreWait);
    EXPECT_EQ(pasteboard->string(), "привет") << "put back before the program took it";
    ASSERT_TRUE(edit.taken);
    edit.taken();
    EXPECT_EQ(userContent(), userItems);
    EXPECT_EQ(fallbacks, 0);

    // What the user copies before the program has taken the text stays on the pasteboard.
    edit.taken = nullptr;
    SelectionConverter::convertSelectionOrFallback(
        scheduler(), *synthesizer, pasteboard.get(), inputSources.get(), [this] { ++fallbacks; }, &edit);
    scheduler().advance(0.01);
    settle();
    ASSERT_TRUE(edit.taken);
    pasteboard->setString("copied meanwhile");
    edit.taken();
    EXPECT_EQ(pasteboard->string(), "copied meanwhile");
}

// A selection the program keeps to itself, which the platform names a copy key for: the key goes
// to the program, what it copies is converted and pasted, and the pasteboard goes back. Every
// change the program and the suite make on the way is the suite's for the histories, and a copy
// that never comes is nothing selected.
TEST_F(SelectionConverterTest, ASelectionTheProgramKeepsIsCopiedWithThePlatformsKey) {
    ReadingEditActions edit(scheduler());
    edit.copyKey = KeyCombination{KeyCode::Insert, EventFlags::Control};
    int unmarkedChanges = 0;
    // What a history would keep (an emptied pasteboard leaves it nothing).
    const auto history = pasteboard->addChangeObserver([&] {
        const QList<Pasteboard::Item> items = pasteboard->items();
        if (!pasteboard->ownCopyUnderway() && !items.isEmpty() && !Pasteboard::isConcealedOrTransient(items))
            ++unmarkedChanges;
    });
    for (const QString& selected : {QString("ghbdtn"), QString()}) {
        SCOPED_TRACE(selected.toStdString());
        taps->posted.clear();
        field->setText("ghbdtn");
        if (!selected.isEmpty()) field->select(0, int(selected.size()));
        const qint64 before = pasteboard->changeCount();
        SelectionConverter::convertSelectionOrFallback(
            scheduler(), *synthesizer, pasteboard.get(), inputSources.get(), [this] { ++fallbacks; }, &edit);
        scheduler().advance(0.01);
        settle();
        QList<KeyCombination> keys;
        for (const Event& e : taps->posted)
            if (e.isKeyDown()) keys << KeyCombination{e.keyCode(), e.flags()};
        if (selected.isEmpty()) {
            EXPECT_EQ(keys, (QList<KeyCombination>{*edit.copyKey}));
            EXPECT_EQ(fallbacks, 0) << "before the program had its time to copy";
            scheduler().advance(SelectionConverter::copyLimit);
            EXPECT_EQ(fallbacks, 1);
            EXPECT_EQ(pasteboard->changeCount(), before);
            EXPECT_EQ(text(), "ghbdtn");
        } else {
            EXPECT_EQ(keys, (QList<KeyCombination>{*edit.copyKey, {KeyCode::Insert, EventFlags::Shift}}));
            EXPECT_EQ(text(), "привет");
            EXPECT_EQ(edit.prepared, QStringList{"привет"});
            EXPECT_EQ(currentSourceID(), "xkb:ru");
            scheduler().advance(SelectionConverter::restoreWait);
            EXPECT_EQ(userContent(), userItems);
            EXPECT_EQ(fallbacks, 0);
        }
        EXPECT_FALSE(pasteboard->ownCopyUnderway());
        selectSource(SimInputSources::english());
    }
    EXPECT_EQ(unmarkedChanges, 0);
    pasteboard->removeChangeObserver(history);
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
