// The spreadsheet page's formula evaluator (Resources/spreadsheet/formula.js) run by Node.js
// through formula_eval.js: formulas that once never finished or overflowed the stack.
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The results of the cases, one JSON text each; empty when Node.js did not finish in time.
QStringList evaluate(const QJsonArray& cases) {
    QTemporaryDir dir;
    QFile input(dir.filePath(QStringLiteral("cases.json")));
    if (!dir.isValid() || !input.open(QIODevice::WriteOnly)) {
        ADD_FAILURE() << "cannot write the cases";
        return {};
    }
    input.write(QJsonDocument(cases).toJson(QJsonDocument::Compact));
    input.close();
    QProcess node;
    node.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    node.start(QStandardPaths::findExecutable(QStringLiteral("node")),
               {QStringLiteral(TOVRIKA_FORMULA_EVAL), QStringLiteral(TOVRIKA_FORMULA_JS), input.fileName()});
    if (!node.waitForFinished(40000)) {
        node.kill();
        node.waitForFinished();
        ADD_FAILURE() << "the formulas did not finish within 40 s";
        return {};
    }
    EXPECT_EQ(node.exitCode(), 0);
    QStringList lines = QString::fromUtf8(node.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    EXPECT_EQ(lines.size(), cases.size());
    return lines;
}

QJsonObject formula(const char* expression, const QJsonArray& data = {}) {
    return {{QStringLiteral("expression"), QString::fromLatin1(expression)},
            {QStringLiteral("data"), data},
            {QStringLiteral("x"), 5},
            {QStringLiteral("y"), 0}};
}

class SpreadsheetFormula : public ::testing::Test {
protected:
    void SetUp() override {
        if (QStandardPaths::findExecutable(QStringLiteral("node")).isEmpty())
            GTEST_SKIP() << "node is not installed (scripts/setup.sh installs nodejs)";
    }
};

// Rows past 2^53 - 2 cannot be counted one by one (y + 1 == y there): a reference to one is
// "#REF!" at once, where a range of them used to loop until the page ran out of memory.
TEST_F(SpreadsheetFormula, RowsBeyondCountingAreReferenceErrors) {
    const std::pair<const char*, const char*> cases[] = {
        {"=SUM(A99999999999999999:A99999999999999999)", R"("#REF!")"},
        {"=SUM(A9007199254740994:B9007199254740995)", R"("#REF!")"},
        {"=A99999999999999999", R"("#REF!")"},
        {"=A9007199254740991+1", R"("#REF!")"},
        // The last row that still counts reads as an empty cell.
        {"=SUM(A9007199254740990:C9007199254740990)+1", R"("1")"},
        {"=A9007199254740990+1", R"("1")"},
    };
    QJsonArray input;
    for (const auto& [expression, expected] : cases)
        input.append(formula(expression));
    input.append(QJsonObject{
        {QStringLiteral("references"), QStringLiteral("SUM(A99999999999999999:B99999999999999999)+C1")}});
    const QStringList results = evaluate(input);
    ASSERT_EQ(results.size(), input.size());
    for (size_t k = 0; k < std::size(cases); ++k)
        EXPECT_EQ(results[qsizetype(k)], QString::fromLatin1(cases[k].second)) << cases[k].first;
    EXPECT_EQ(results.last(), QStringLiteral(R"(["C1"])"));
}

// MIN and MAX over more numbers than a call's arguments may hold (about 125,000 in V8).
TEST_F(SpreadsheetFormula, MinAndMaxOverMoreNumbersThanACallTakes) {
    QJsonArray rows;
    for (int y = 0; y < 100000; ++y)
        rows.append(
            QJsonArray{QString::number(y - 3000), QString::number(7 * y % 100003), QStringLiteral("x")});
    const std::pair<const char*, const char*> cases[] = {
        {"=MAX(A1:A100000,B1:B100000)", R"("100002")"},
        {"=MIN(A1:A100000,B1:B100000)", R"("-3000")"},
        {"=MIN(A1:A60000,B1:B60000,A60001:A100000)", R"("-3000")"},
        {"=MAX(C1:C100000)", R"("0")"},
        {"=MAX(A3001:A3003,-7,\"12\")", R"("12")"},
        {"=MIN(A3001:A3003,-7,\"12\")", R"("-7")"},
    };
    QJsonArray input;
    for (const auto& [expression, expected] : cases)
        input.append(formula(expression, rows));
    const QStringList results = evaluate(input);
    ASSERT_EQ(results.size(), input.size());
    for (size_t k = 0; k < std::size(cases); ++k)
        EXPECT_EQ(results[qsizetype(k)], QString::fromLatin1(cases[k].second)) << cases[k].first;
}

// One cell of 580 ranges of 100,000 cells each (6 KB of formula) used to read 58 million cells and
// spell out as many names for recalculation, holding the page for minutes: the cells read over all
// ranges of one evaluation, and the names spelt out, are bounded together, and the work of a
// workbook says when a range was refused, so the page can say why a cell shows "#REF!".
TEST_F(SpreadsheetFormula, ManyLargeRangesInOneCellAreBoundedTogether) {
    const auto ranges = [](int count, const char* range) {
        QStringList list;
        for (int k = 0; k < count; ++k)
            list << QString::fromLatin1(range);
        return list.join(u',');
    };
    const QString many = QStringLiteral("SUM(") + ranges(580, "A1:A100000") + u')';
    ASSERT_GT(many.size(), 6000);
    const QJsonArray data{QJsonArray{QStringLiteral("1"), QStringLiteral("=SUM(A1:A100000)")},
                          QJsonArray{QStringLiteral("2")}};
    const std::pair<QString, const char*> cases[] = {
        {u'=' + many, R"("#REF!")"},
        // Ten full ranges are within the bound; the eleventh is not, also when another cell reads it.
        {QStringLiteral("=SUM(") + ranges(10, "A1:A100000") + u')', R"("30")"},
        {QStringLiteral("=SUM(") + ranges(9, "A1:A100000") + QStringLiteral(",B1)"), R"("30")"},
        {QStringLiteral("=SUM(") + ranges(10, "A1:A100000") + QStringLiteral(",B1)"), R"("#REF!")"},
    };
    QJsonArray input;
    for (const auto& [expression, expected] : cases)
        input.append(QJsonObject{{QStringLiteral("expression"), expression},
                                 {QStringLiteral("data"), data},
                                 {QStringLiteral("x"), 5},
                                 {QStringLiteral("y"), 0}});
    input.append(QJsonObject{{QStringLiteral("references"), many}});
    // Computed as the page computes a workbook, the work says when a range was refused, so the page
    // can say why the cell shows "#REF!"; within the bounds it says nothing.
    const std::pair<QString, const char*> workbooks[] = {
        {QStringLiteral("=SUM(") + ranges(11, "A1:A100000") + u')', "#REF!"},
        {QStringLiteral("=SUM(") + ranges(10, "A1:A100000") + u')', "10"},
        {QStringLiteral("=SUM(A1:A100001)"), "#REF!"},
    };
    for (const auto& [expression, shown] : workbooks)
        input.append(QJsonObject{
            {QStringLiteral("workbook"), QJsonArray{QJsonArray{QStringLiteral("1"), expression}}}});
    const QStringList results = evaluate(input);
    ASSERT_EQ(results.size(), input.size());
    for (size_t k = 0; k < std::size(cases); ++k)
        EXPECT_EQ(results[qsizetype(k)], QString::fromLatin1(cases[k].second))
            << cases[k].first.left(40).toStdString();
    EXPECT_EQ(QJsonDocument::fromJson(results[std::size(cases)].toUtf8()).array().size(), 1000000);
    for (size_t k = 0; k < std::size(workbooks); ++k) {
        const QJsonObject result =
            QJsonDocument::fromJson(results[qsizetype(std::size(cases) + 1 + k)].toUtf8()).object();
        const QString shown = QString::fromLatin1(workbooks[k].second);
        EXPECT_EQ(result.value(QStringLiteral("refused")).toBool(), shown == QLatin1String("#REF!")) << k;
        EXPECT_EQ(result.value(QStringLiteral("shown")).toObject().keys(), QStringList{shown}) << k;
    }
}

// Every formula of a workbook computed in one go, as the page shows it. 45,000 formulas each reading
// the 5,000 cells of column A read 225 million cells (minutes): the cells read by all formulas
// together are bounded, and those past the bound show "#LIMIT!". A running total of 5,000 rows,
// where each formula reads the one above, computed every earlier formula again for each row; it
// now computes each once, exactly, well within the bound.
TEST_F(SpreadsheetFormula, AWholeWorkbookIsBoundedTogetherAndChainsComputeOnce) {
    QJsonArray maxes, total;
    for (int y = 0; y < 5000; ++y) {
        QJsonArray row{QString::number(y)};
        for (int x = 1; x < 10; ++x)
            row.append(QStringLiteral("=MAX(A1:A5000)"));
        maxes.append(row);
        total.append(QJsonArray{QString::number(y),
                                y ? QStringLiteral("=B%1+A%2").arg(y).arg(y + 1) : QStringLiteral("=A1")});
    }
    struct Case {
        const char* name;
        QJsonArray data;
        bool over;
        QStringList shown; // the values cells show, every one at least once
        int count;         // cells showing the first of them, or 0 when that varies
    };
    const Case cases[] = {
        {"maxes", maxes, true, {QStringLiteral("4999"), QStringLiteral("#LIMIT!")}, 0},
        // 0 + 1 + ... + 4999 in the last row, each row's own total in every other.
        {"running total", total, false, {QStringLiteral("12497500")}, 1},
    };
    QJsonArray input;
    for (const Case& c : cases)
        input.append(QJsonObject{{QStringLiteral("workbook"), c.data}});
    const QStringList results = evaluate(input);
    ASSERT_EQ(results.size(), input.size());
    for (size_t k = 0; k < std::size(cases); ++k) {
        SCOPED_TRACE(cases[k].name);
        const QJsonObject result = QJsonDocument::fromJson(results[qsizetype(k)].toUtf8()).object();
        const QJsonObject shown = result.value(QStringLiteral("shown")).toObject();
        EXPECT_EQ(result.value(QStringLiteral("over")).toBool(), cases[k].over);
        for (const QString& value : cases[k].shown)
            EXPECT_GT(shown.value(value).toInt(), 0) << value.toStdString();
        if (cases[k].over) {
            EXPECT_EQ(shown.size(), cases[k].shown.size());
        }
        if (cases[k].count) {
            EXPECT_EQ(shown.value(cases[k].shown.first()).toInt(), cases[k].count);
        }
    }
    // Every row's total is shown once: 5,000 different values.
    EXPECT_EQ(QJsonDocument::fromJson(results[1].toUtf8())
                  .object()
                  .value(QStringLiteral("shown"))
                  .toObject()
                  .size(),
              5000);
}

} // namespace
