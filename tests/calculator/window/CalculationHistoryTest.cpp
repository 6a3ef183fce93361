#include "calculator/window/CalculationHistory.h"
#include "platform/linux/FileDefaults.h"
#include "support/SimFixture.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QVariantList>
#include <memory>
#include <vector>

using namespace tovrika;

namespace {

class CalculationHistoryTest : public test::SimFixture {
protected:
    platform::Defaults& defaults() { return *world.defaults; }
    void storeRaw(const QVariant& v) { defaults().set(CalculationHistory::key, v); }
    static QVariant pair(const QString& a, const QString& b) { return QVariantList{a, b}; }
};

QList<HistoryEntry> numbered(int count, const QString& tag) {
    QList<HistoryEntry> out;
    for (int i = 0; i < count; ++i)
        out.append({tag + QString::number(i), QString::number(i)});
    return out;
}

} // namespace

TEST_F(CalculationHistoryTest, LoadSkipsMalformedPairsAndRejectsWrongShapes) {
    storeRaw(QVariantList{pair("1 + 1", "2"), QVariantList{"a", "b", "c"}, pair("2 × 3", "6")});
    EXPECT_EQ(CalculationHistory::load(defaults()), (QList<HistoryEntry>{{"1 + 1", "2"}, {"2 × 3", "6"}}));

    storeRaw(QVariantList{pair("1 + 1", "2"), QVariantList{"x", qlonglong(3)}});
    EXPECT_TRUE(CalculationHistory::load(defaults()).isEmpty()) << "a number anywhere empties the history";

    storeRaw(QString("1 + 1 = 2"));
    EXPECT_TRUE(CalculationHistory::load(defaults()).isEmpty());
}

// Windows share one store: whatever one window saves, the others' entries stay.
TEST_F(CalculationHistoryTest, WindowsDoNotOverwriteEachOthersEntries) {
    QList<HistoryEntry> a = CalculationHistory::load(defaults());
    QList<HistoryEntry> b = CalculationHistory::load(defaults());
    auto add = [this](QList<HistoryEntry>& window, HistoryEntry e) {
        const auto before = window;
        window.prepend(e);
        CalculationHistory::store(defaults(), before, window);
    };
    add(a, {"1 + 1", "2"});
    add(b, {"2 + 2", "4"});
    add(a, {"3 + 3", "6"});
    EXPECT_EQ(CalculationHistory::load(defaults()),
              (QList<HistoryEntry>{{"3 + 3", "6"}, {"1 + 1", "2"}, {"2 + 2", "4"}}));

    // Clearing one window removes only what that window had.
    const auto before = a;
    a.clear();
    CalculationHistory::store(defaults(), before, a);
    EXPECT_EQ(CalculationHistory::load(defaults()), (QList<HistoryEntry>{{"2 + 2", "4"}}));

    // A window created after the clear starts with what is left; an old window's next entry
    // stores its whole list again.
    QList<HistoryEntry> c = CalculationHistory::load(defaults());
    EXPECT_EQ(c.size(), 1);
    add(b, {"5 + 5", "10"});
    EXPECT_EQ(CalculationHistory::load(defaults()), (QList<HistoryEntry>{{"5 + 5", "10"}, {"2 + 2", "4"}}));

    // Equal entries made in two windows are two entries.
    add(c, {"5 + 5", "10"});
    const auto beforeB = b;
    b.clear();
    CalculationHistory::store(defaults(), beforeB, b);
    EXPECT_EQ(CalculationHistory::load(defaults()), (QList<HistoryEntry>{{"5 + 5", "10"}}));
}

TEST_F(CalculationHistoryTest, StoresTheNewest100) {
    QList<HistoryEntry> window;
    for (const HistoryEntry& e : numbered(101, "e")) {
        const auto before = window;
        window.prepend(e);
        CalculationHistory::store(defaults(), before, window);
    }
    const auto stored = CalculationHistory::load(defaults());
    ASSERT_EQ(stored.size(), 100);
    EXPECT_EQ(stored.first().expr, "e100");
    EXPECT_EQ(stored.last().expr, "e1");
}

TEST_F(CalculationHistoryTest, MergeReplacesOrAddsOnTopWithinTheLimit) {
    const auto loaded = numbered(3, "l");
    const auto current = numbered(100, "c");
    EXPECT_EQ(CalculationHistory::merged(loaded, current, true), loaded);
    const auto added = CalculationHistory::merged(loaded, current, false);
    ASSERT_EQ(added.size(), 100);
    EXPECT_EQ(added.mid(0, 3), loaded);
    EXPECT_EQ(added[3].expr, "c0");
    EXPECT_EQ(CalculationHistory::merged(numbered(120, "l"), current, false), numbered(100, "l"));
    EXPECT_EQ(CalculationHistory::merged(loaded, loaded, false).size(), 6) << "duplicates are kept";
}

// Calculator processes storing at the same moment: each store reads, merges and writes under the
// preferences file's lock, so no process's entries are lost.
TEST_F(CalculationHistoryTest, ProcessesStoringAtOnceKeepEveryEntry) {
    QTemporaryDir folder;
    const int processes = 3, perProcess = 30; // 90 fit under the stored limit
    std::vector<std::unique_ptr<QProcess>> writers;
    for (int p = 0; p < processes; ++p) {
        auto writer = std::make_unique<QProcess>();
        writer->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        writer->start(TOVRIKA_HISTORY_WRITER,
                      {folder.path(), QString("p%1-").arg(p), QString::number(perProcess)});
        writers.push_back(std::move(writer));
    }
    for (auto& writer : writers) {
        ASSERT_TRUE(writer->waitForFinished(60000));
        ASSERT_EQ(writer->exitCode(), 0);
    }
    platform::linux_backend::FileDefaults stored(folder.path(), "com.kolbar.ostrevan-calculator");
    // Every entry once. (Their order depends on timing: a window that starts after another
    // stored begins with those entries in its own list.)
    QStringList inStore, expected;
    for (const HistoryEntry& e : CalculationHistory::load(stored))
        inStore << e.expr;
    for (int p = 0; p < processes; ++p)
        for (int i = 0; i < perProcess; ++i)
            expected << QString("p%1-%2").arg(p).arg(i);
    inStore.sort();
    expected.sort();
    EXPECT_EQ(inStore.join(" ").toStdString(), expected.join(" ").toStdString());
}

TEST(CalculationHistoryImport, EntriesLongerThanTheLimitAreDropped) {
    const QString atLimit(CalculationHistory::entryTextLimit, '1');
    const QString over = atLimit + '1';
    QList<HistoryEntry> entries{{"1 + 1", "2"}, {over, "1"}, {atLimit, atLimit}, {"2 + 2", over}, {"3", "3"}};
    EXPECT_EQ(CalculationHistory::dropOversized(entries), 2);
    EXPECT_EQ(entries, (QList<HistoryEntry>{{"1 + 1", "2"}, {atLimit, atLimit}, {"3", "3"}}));
}

TEST(CalculationHistoryFiles, JsonTextIsPrettySortedAndEscaped) {
    const QList<HistoryEntry> entries{{"12 × 5", "60"}, {"1/3", "0.3333333333"}, {"say \"x\"", "1"}};
    EXPECT_EQ(CalculationHistory::jsonText(entries), "[\n"
                                                     "  {\n"
                                                     "    \"expr\" : \"12 × 5\",\n"
                                                     "    \"result\" : \"60\"\n"
                                                     "  },\n"
                                                     "  {\n"
                                                     "    \"expr\" : \"1\\/3\",\n"
                                                     "    \"result\" : \"0.3333333333\"\n"
                                                     "  },\n"
                                                     "  {\n"
                                                     "    \"expr\" : \"say \\\"x\\\"\",\n"
                                                     "    \"result\" : \"1\"\n"
                                                     "  }\n"
                                                     "]");
}

TEST(CalculationHistoryFiles, BothFormatsReadBackIntoTheSameEntries) {
    const QList<HistoryEntry> entries{
        {"12 × 5", "60"}, {"1/3", "0.3333333333"}, {"100 Markup 20", "120.00"}, {"say \"x\"", "1"}};
    EXPECT_EQ(CalculationHistory::parse(CalculationHistory::jsonText(entries)), entries);
    const QString md = CalculationHistory::markdownText(entries, QDateTime(QDate(2026, 1, 2), QTime(3, 4)));
    EXPECT_TRUE(md.startsWith("# Calculator history\n\n_2026-01-02 03:04_\n\n| # | Expression | Result |\n"
                              "|---:|---|---|\n| 1 | `12 × 5` | `60` |\n"))
        << md.toStdString();
    EXPECT_EQ(CalculationHistory::parse(md), entries);
}

TEST(CalculationHistoryFiles, ParseSkipsUnusableObjectsAndFallsBackToMarkdown) {
    EXPECT_EQ(CalculationHistory::parse(R"([{"expr":"1+1","result":2},{"expr":"2+2","result":"4"}])"),
              (QList<HistoryEntry>{{"2+2", "4"}}));
    EXPECT_EQ(CalculationHistory::parse("[]"), std::nullopt);
    EXPECT_EQ(CalculationHistory::parse(R"([{"expr":"1+1"}])"), std::nullopt);
    EXPECT_EQ(CalculationHistory::parse(R"([{"expr":"1+1","result":"2"}, 5])"), std::nullopt);
    EXPECT_EQ(CalculationHistory::parse("[]\n| 1 | `2+2` | `4` |\n"), (QList<HistoryEntry>{{"2+2", "4"}}));
    EXPECT_EQ(CalculationHistory::parse("not a history"), std::nullopt);
}

TEST(CalculationHistoryFiles, MarkdownChoiceAndProposedName) {
    EXPECT_TRUE(CalculationHistory::isMarkdownPath("/tmp/h.md"));
    EXPECT_TRUE(CalculationHistory::isMarkdownPath("/tmp/h.MD"));
    EXPECT_FALSE(CalculationHistory::isMarkdownPath("/tmp/h.txt"));
    EXPECT_FALSE(CalculationHistory::isMarkdownPath("/tmp/md"));
    EXPECT_EQ(CalculationHistory::proposedFileName(QDateTime(QDate(2026, 12, 14), QTime(9, 5))),
              "calc-history-2026-12-14-0905.json");
}
