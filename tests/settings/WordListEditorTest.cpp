// The word-list editor on its own, and its three lists on the auto-switch page.
#include "settings/WordListEditor.h"
#include "SettingsFixture.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace tovrika::test {
namespace {

class WordListEditorTest : public ::testing::Test {
protected:
    std::unique_ptr<WordListEditor> make(QStringList initial) {
        stored = std::move(initial);
        return std::make_unique<WordListEditor>(
            500, [this] { return stored; },
            [this](const QStringList& words) {
                stored = words;
                saves << words;
            });
    }
    static QStringList shown(const WordListEditor& e) {
        QStringList rows;
        for (int i = 0; i < e.table()->count(); ++i)
            rows << e.table()->item(i)->text();
        return rows;
    }
    QStringList stored;
    QList<QStringList> saves;
};

TEST_F(WordListEditorTest, AddSplitsAtCommasAndWhiteSpaceAndSkipsWordsAlreadyThere) {
    struct Case {
        const char* name;
        QStringList initial;
        QString input;
        QStringList after;
        int saves;
    };
    const Case cases[] = {
        {"comma, blank, two blanks", {}, "one,two three  four", {"one", "two", "three", "four"}, 1},
        {"letter case makes another word", {"Word"}, "word", {"Word", "word"}, 1},
        {"word already there", {"alpha"}, "alpha", {"alpha"}, 0},
        {"repeated within one input", {}, "x, x x", {"x"}, 1},
        {"only separators", {"a"}, " , ,\t ", {"a"}, 0},
        {"empty", {"a"}, "", {"a"}, 0},
        {"mixed new and old", {"a", "b"}, "b,c\na", {"a", "b", "c"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        saves.clear();
        auto editor = make(c.initial);
        editor->addField()->setText(c.input);
        editor->addButton()->click();
        EXPECT_EQ(editor->words(), c.after);
        EXPECT_EQ(shown(*editor), c.after);
        EXPECT_EQ(saves.size(), c.saves);
        EXPECT_TRUE(editor->addField()->text().isEmpty());
    }
}

TEST_F(WordListEditorTest, ReturnInTheFieldAdds) {
    auto editor = make({});
    editor->container()->show();
    editor->addField()->setText("привет");
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(editor->addField(), &press);
    EXPECT_EQ(stored, QStringList{"привет"});
    EXPECT_TRUE(editor->addField()->text().isEmpty());
}

TEST_F(WordListEditorTest, RemoveTakesTheSelectedRowsAndSavesOnce) {
    auto editor = make({"w0", "w1", "w2", "w3", "w4"});
    editor->removeButton()->click();
    EXPECT_TRUE(saves.isEmpty()) << "nothing selected";
    editor->table()->item(1)->setSelected(true);
    editor->table()->item(3)->setSelected(true);
    editor->removeButton()->click();
    EXPECT_EQ(editor->words(), QStringList({"w0", "w2", "w4"}));
    EXPECT_EQ(shown(*editor), QStringList({"w0", "w2", "w4"}));
    ASSERT_EQ(saves.size(), 1);
    EXPECT_EQ(saves.first(), QStringList({"w0", "w2", "w4"}));
}

// A change of the same list made elsewhere after the editor was built survives the editor's next
// save instead of being overwritten by the list it showed.
TEST_F(WordListEditorTest, AChangeMadeElsewhereIsKeptByTheNextSave) {
    auto editor = make({"a", "b"});
    stored = {"a", "b", "outside"};
    editor->addField()->setText("c");
    editor->addFromField();
    EXPECT_EQ(stored, QStringList({"a", "b", "outside", "c"}));
    EXPECT_EQ(shown(*editor), QStringList({"a", "b", "outside", "c"}));

    stored = {"x", "a", "b", "outside", "c"};
    editor->table()->item(0)->setSelected(true); // "a" as shown
    editor->removeSelected();
    EXPECT_EQ(stored, QStringList({"x", "b", "outside", "c"}));
}

class WordListPageTest : public SettingsFixture {};

TEST_F(WordListPageTest, EachEditorSavesItsOwnListAndPostsTheChange) {
    settings.setNeverSwitchWords({"git"});
    SettingsWindow& w = shown();
    countPosts();
    ASSERT_EQ(w.autoSwitchPage().wordEditors().size(), 3u);
    struct Case {
        std::size_t editor;
        const char* word;
        QStringList (Settings::*read)() const;
        QStringList after;
    };
    const Case cases[] = {
        {0, "привет", &Settings::forcedRussianWords, {"привет"}},
        {1, "hello", &Settings::forcedEnglishWords, {"hello"}},
        {2, "npm", &Settings::neverSwitchWords, {"git", "npm"}},
    };
    int expectedPosts = 0;
    for (const Case& c : cases) {
        WordListEditor& editor = *w.autoSwitchPage().wordEditors()[c.editor];
        editor.addField()->setText(c.word);
        editor.addFromField();
        ++expectedPosts;
        EXPECT_EQ((settings.*c.read)(), c.after) << c.word;
        EXPECT_EQ(posts(), expectedPosts);
    }
    // The posted change refreshes the window's checkboxes as any other change does.
    setFlag(Settings::Key::autoSwitchLayoutEnabled, false);
    w.autoSwitchPage().wordEditors()[1]->addField()->setText("again");
    w.autoSwitchPage().wordEditors()[1]->addFromField();
    scheduler().runPending();
    EXPECT_FALSE(w.checks().checkboxes("autoSwitchLayoutEnabled").first()->isChecked());
}

} // namespace
} // namespace tovrika::test
