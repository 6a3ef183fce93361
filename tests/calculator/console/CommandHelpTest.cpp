#include "calculator/console/CommandHelp.h"
#include "calculator/engine/NumberText.h"

#include <QCoreApplication>
#include <QSet>
#include <QTranslator>
#include <gtest/gtest.h>

using namespace tovrika;

namespace {

// 1-based row numbers of the rows in a list, by example.
QList<int> rowNumbers(const QList<CommandHelpRow>& rows) {
    QList<int> out;
    for (const CommandHelpRow& r : rows)
        out.append(int(consoleCommandHelp().indexOf(r)) + 1);
    return out;
}

} // namespace

TEST(CommandHelp, TableRowsAndDescriptions) {
    const auto& rows = consoleCommandHelp();
    ASSERT_EQ(rows.size(), 140);
    const struct {
        int row;
        const char* example;
        const char* description;
    } cases[] = {
        {1, "a = 2+3", "assign a variable"},
        {4, "plot(sin(x))", "draw a graph in the log and open the window"},
        {10, "det(1,2,3,4)", "determinant: 4 numbers (2×2) or 9 (3×3)"},
        {26, "bayes(0.1, 0.9, 0.2)", "Bayes formula P(A|B)"},
        {54, "2x", "implicit multiplication: 2x = 2*x"},
        {107, "det([1,2;3,4])", "determinant of an N×N matrix"},
        {122, "(3+4i)*(1-2i)", "complex arithmetic — i or j is the imaginary unit"},
        {140, "polyfit(0,1, 1,3, 2,5, 1)", "least-squares polynomial fit"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rows[c.row - 1].example, QString::fromUtf8(c.example)) << c.row;
        EXPECT_EQ(rows[c.row - 1].description, QString::fromUtf8(c.description)) << c.row;
    }
    QSet<QString> examples;
    for (const CommandHelpRow& r : rows) {
        EXPECT_FALSE(r.description.isEmpty()) << r.example.toStdString();
        examples.insert(r.example);
    }
    EXPECT_EQ(examples.size(), 140);
}

TEST(CommandHelp, EveryExampleIsUnderstoodByTheInterpreter) {
    // The examples are what users copy; each must be something the interpreter understands.
    for (const CommandHelpRow& row : consoleCommandHelp()) {
        ScriptEvaluator ev;
        ev.run("x = 0.5");
        ev.run("y = 0.25");
        // "b = a^2" follows the example that defines a.
        ev.run("a = 5");
        const QString out = ev.run(row.example);
        EXPECT_FALSE(out.contains("Unknown", Qt::CaseInsensitive))
            << row.example.toStdString() << " -> " << out.toStdString();
    }
}

TEST(CommandHelp, FilterMatchesExamplesAndDescriptionsInAnyCase) {
    const auto& rows = consoleCommandHelp();
    EXPECT_EQ(rowNumbers(filterCommandHelp(rows, "det")), (QList<int>{10, 107}));
    EXPECT_EQ(filterCommandHelp(rows, " \t ").size(), 140);
    EXPECT_EQ(filterCommandHelp(rows, "").size(), 140);
    EXPECT_TRUE(filterCommandHelp(rows, "zzzz-nothing").isEmpty());
    const auto logs = rowNumbers(filterCommandHelp(rows, "  LOG "));
    EXPECT_TRUE(logs.contains(40)) << "ln(x) through its description";
    EXPECT_TRUE(logs.contains(41));
    EXPECT_TRUE(logs.contains(76));
    for (int n : logs) {
        const CommandHelpRow& r = rows[n - 1];
        EXPECT_TRUE(r.example.toLower().contains("log") || r.description.toLower().contains("log"));
    }
    EXPECT_TRUE(std::is_sorted(logs.begin(), logs.end()));
}

TEST(VariablesMenu, GroupsUserVariablesFunctionsAndConstants) {
    auto titles = [](const QList<VariableMenuItem>& items) {
        QStringList out;
        for (const auto& i : items)
            out << (i.isSeparator() ? QStringLiteral("---") : i.title);
        return out;
    };
    ScriptEvaluator ev;
    const auto base = variablesMenu(ev.vars, ev.functions);
    QStringList constants;
    for (const auto& i : base) {
        EXPECT_FALSE(i.isSeparator());
        EXPECT_EQ(i.title, i.name + " = " + formatNumber(ev.vars.value(i.name)));
        constants << i.name;
    }
    EXPECT_EQ(constants.size(), 14);
    EXPECT_FALSE(constants.contains("pi"));
    EXPECT_FALSE(constants.contains("e"));
    EXPECT_EQ(constants.first(), QStringLiteral("ans"));
    EXPECT_EQ(constants.last(), QStringLiteral("tau"));

    ev.run("x = 2");
    auto menu = titles(variablesMenu(ev.vars, ev.functions));
    EXPECT_EQ(menu.mid(0, 2), (QStringList{"x = 2", "---"}));
    EXPECT_EQ(menu.size(), 16);

    ev.run("f(x) = sin(2x)");
    ev.run("Beta = 1");
    const auto items = variablesMenu(ev.vars, ev.functions);
    menu = titles(items);
    EXPECT_EQ(menu.mid(0, 5),
              (QStringList{"Beta = 1", "x = 2", "---", "f(x) = " + ev.functions.value("f"), "---"}));
    EXPECT_EQ(items[3].name, QStringLiteral("f"));

    ScriptVars none;
    const auto empty = variablesMenu(none, {});
    ASSERT_EQ(empty.size(), 1);
    EXPECT_FALSE(empty[0].enabled);
    EXPECT_EQ(empty[0].title, QStringLiteral("No variables yet"));
    // Functions alone: no separator before or after.
    EXPECT_EQ(titles(variablesMenu(none, {{"g", "x"}})), QStringList{"g(x) = x"});
}

TEST(CommandHelp, RussianTableTranslatesEveryTextAndSearchesIt) {
    QTranslator russian;
    ASSERT_TRUE(russian.load("tovrika_ru", TOVRIKA_CONSOLE_QM_DIR));
    const QList<CommandHelpRow> english = makeCommandHelp();
    QCoreApplication::installTranslator(&russian);
    const QList<CommandHelpRow> rows = makeCommandHelp();
    const QString notDocument =
        QCoreApplication::translate("ConsoleDocument", "This is not a MAT LAB document");
    const auto empty = variablesMenu(ScriptVars{}, {});
    QCoreApplication::removeTranslator(&russian);

    ASSERT_EQ(rows.size(), english.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].example, english[i].example);
        EXPECT_NE(rows[i].description, english[i].description) << english[i].description.toStdString();
    }
    EXPECT_EQ(notDocument, QStringLiteral("Это не документ MAT LAB"));
    EXPECT_NE(empty[0].title, QStringLiteral("No variables yet"));
    // Descriptions match in the user's language, examples in any.
    const auto ln = filterCommandHelp(rows, QStringLiteral("НАТУРАЛЬНЫЙ"));
    ASSERT_EQ(ln.size(), 1);
    EXPECT_EQ(ln[0].example, QStringLiteral("ln(x)"));
    EXPECT_TRUE(filterCommandHelp(rows, "natural").isEmpty());
    EXPECT_EQ(filterCommandHelp(rows, "det").size(), 2);
}
