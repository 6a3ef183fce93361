#include "calculator/console/Completion.h"
#include "calculator/engine/NumberText.h"

#include <gtest/gtest.h>

using namespace tovrika;

namespace {

QStringList names(const QList<CompletionCandidate>& items) {
    QStringList out;
    for (const auto& c : items)
        out << c.name;
    return out;
}

} // namespace

TEST(Completion, CandidatesWithTheBaseConstants) {
    ScriptEvaluator ev;
    const struct {
        const char* prefix;
        QStringList expected; // leading names, or all of them when complete is true
        bool complete;
    } cases[] = {
        {"si", {"sin", "sinh", "sign"}, true},
        {"SI", {"sin", "sinh", "sign"}, true},
        {"g", {"G", "geomsum", "gamma", "gcd"}, true},
        {"e", {"eV", "expon", "exp", "eye", "eigsym", "eigsymvec", "eig", "eigvec", "expect"}, true},
        {"pi", {"pi"}, true},
        {"2", {"2x"}, true},
        {"x", {}, true},
        {"", {}, true},
        {"c", {"c", "cross", "covar", "corr", "clear", "cos"}, false},
    };
    for (const auto& c : cases) {
        const auto got = consoleCompletions(c.prefix, ev.vars, ev.functions);
        if (c.complete)
            EXPECT_EQ(names(got), c.expected) << c.prefix;
        else
            EXPECT_EQ(names(got).mid(0, c.expected.size()), c.expected) << c.prefix;
    }
    EXPECT_EQ(consoleCompletions("c", ev.vars, ev.functions).size(), 18);
    const auto pi = consoleCompletions("pi", ev.vars, ev.functions);
    EXPECT_EQ(pi[0].note, QStringLiteral("constant π")); // the command, not the variable
    const auto g = consoleCompletions("g", ev.vars, ev.functions);
    EXPECT_EQ(g[0].note, "= " + formatNumber(ev.vars.value("G")));
    const auto det = consoleCompletions("det", ev.vars, ev.functions);
    ASSERT_EQ(det.size(), 1);
    EXPECT_EQ(det[0].note, QStringLiteral("determinant: 4 numbers (2×2) or 9 (3×3)"));
    // Every command name of the table, once.
    QSet<QString> all;
    for (char a = 'a'; a <= 'z'; ++a)
        for (const auto& cand : consoleCompletions(QString(QChar(a)), ScriptVars{}, {}))
            all.insert(cand.name);
    for (const auto& cand : consoleCompletions("2", ScriptVars{}, {}))
        all.insert(cand.name);
    EXPECT_EQ(all.size(), 128);
}

TEST(Completion, UserNamesComeFirstAndHideLaterEqualNames) {
    ScriptEvaluator ev;
    ev.run("sinval = 3");
    ev.run("Sin(x) = x");
    ev.run("sign(x) = x^2");
    const auto got = consoleCompletions("si", ev.vars, ev.functions);
    EXPECT_EQ(names(got), (QStringList{"sinval", "Sin", "sign", "sinh"}));
    EXPECT_EQ(got[0].note, QStringLiteral("= 3"));
    EXPECT_EQ(got[1].note, QStringLiteral("(x) = x"));
}

TEST(Completion, PrefixAtTheCaret) {
    const struct {
        QString text;
        qsizetype caret;
        QString prefix;
    } cases[] = {
        {"2*si", 4, "si"}, {"a_b1", 4, "a_b1"}, {"sin(co", 6, "co"},     {"sin(co", 4, ""},
        {"x + ", 4, ""},   {"!co", 3, "co"},    {"привет", 6, "привет"}, {"e\u0301x", 3, "e\u0301x"},
        {"a𝑥b", 4, "b"},   {"12ab", 4, "12ab"}, {"ab", 99, "ab"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(currentCompletionPrefix(c.text, c.caret), c.prefix) << c.text.toStdString();
}

TEST(Completion, DocumentOffersOnlyOnBangLines) {
    ScriptEvaluator ev;
    const struct {
        QString text;
        qsizetype caret;
        bool offers;
    } cases[] = {
        {"notes\n!co", 9, true}, {"notes\n  !co", 11, true},    {"notes\nco", 8, false},
        {"!co\nco", 6, false},   {"notes\n!co\nmore", 9, true}, {"", 0, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(!documentCompletions(c.text, c.caret, ev.vars, ev.functions).isEmpty(), c.offers)
            << c.text.toStdString();
}

TEST(Completion, VisibleRows) {
    const struct {
        qsizetype n;
        int rows;
        bool scroller;
    } cases[] = {{1, 3, false}, {3, 3, false}, {9, 9, false}, {10, 9, true}, {18, 9, true}};
    for (const auto& c : cases) {
        EXPECT_EQ(completionVisibleRows(c.n), c.rows) << c.n;
        EXPECT_EQ(completionNeedsScroller(c.n), c.scroller) << c.n;
    }
}

TEST(CompletionPopup, InputLineKeyMachine) {
    ScriptEvaluator ev;
    using K = CompletionKey;
    const struct {
        const char* name;
        QList<K> keys;
        QList<bool> handled;
        QString text; // after the keys
        bool shown;
    } cases[] = {
        {"down then return accepts", {K::Down, K::Return}, {true, true}, "2*sin", false},
        {"return without browsing submits", {K::Return}, {false}, "2*si", false},
        {"up on first row clears, return submits",
         {K::Down, K::Up, K::Return},
         {true, true, false},
         "2*si",
         false},
        {"tab without selection closes", {K::Tab}, {true}, "2*si", false},
        {"down down tab takes the second", {K::Down, K::Down, K::Tab}, {true, true, true}, "2*sinh", false},
        {"down stays on the last row",
         {K::Down, K::Down, K::Down, K::Down, K::Tab},
         {true, true, true, true, true},
         "2*sign",
         false},
        {"escape closes", {K::Escape}, {true}, "2*si", false},
        {"other keys pass", {K::Other}, {false}, "2*si", true},
    };
    for (const auto& c : cases) {
        CompletionPopup popup;
        QString text = "2*si";
        qsizetype caret = text.size();
        popup.present(consoleCompletions(currentCompletionPrefix(text, caret), ev.vars, ev.functions),
                      CompletionPopup::Target::InputLine);
        for (qsizetype i = 0; i < c.keys.size(); ++i)
            EXPECT_EQ(popup.inputLineKey(c.keys[i], text, caret), c.handled[i]) << c.name << " key " << i;
        EXPECT_EQ(text, c.text) << c.name;
        EXPECT_EQ(caret, text.size()) << c.name;
        EXPECT_EQ(popup.isShown(), c.shown) << c.name;
    }
    // A refill clears the browsing, so Return after typing submits again.
    CompletionPopup popup;
    QString text = "si";
    qsizetype caret = 2;
    popup.present(consoleCompletions("si", ev.vars, ev.functions), CompletionPopup::Target::InputLine);
    popup.inputLineKey(K::Down, text, caret);
    popup.present(consoleCompletions("si", ev.vars, ev.functions), CompletionPopup::Target::InputLine);
    EXPECT_FALSE(popup.selectedRow);
    EXPECT_FALSE(popup.inputLineKey(K::Return, text, caret));
}

TEST(CompletionPopup, DocumentKeysReplaceOnlyThePrefix) {
    ScriptEvaluator ev;
    using K = CompletionKey;
    QString text = "notes\n!co";
    qsizetype caret = text.size();
    CompletionPopup popup;
    popup.present(documentCompletions(text, caret, ev.vars, ev.functions), CompletionPopup::Target::Document);
    ASSERT_TRUE(popup.isShown());
    EXPECT_FALSE(popup.inputLineKey(K::Down, text, caret)); // the input line is not the target
    EXPECT_FALSE(popup.documentKey(K::Other, text, caret));
    // Return with nothing selected only closes; no line break is inserted.
    EXPECT_TRUE(popup.documentKey(K::Return, text, caret));
    EXPECT_EQ(text, QStringLiteral("notes\n!co"));
    EXPECT_FALSE(popup.isShown());
    EXPECT_FALSE(popup.documentKey(K::Return, text, caret)); // the next Return is the document's

    popup.present(documentCompletions(text, caret, ev.vars, ev.functions), CompletionPopup::Target::Document);
    const qsizetype cos = names(popup.items).indexOf("cos");
    ASSERT_GE(cos, 0);
    for (qsizetype i = 0; i <= cos; ++i)
        EXPECT_TRUE(popup.documentKey(K::Down, text, caret));
    EXPECT_TRUE(popup.documentKey(K::Tab, text, caret));
    EXPECT_EQ(text, QStringLiteral("notes\n!cos"));
    EXPECT_EQ(caret, text.size());
}

TEST(CompletionHistory, UpAndDownWalkTheLinesHistory) {
    using K = CompletionKey;
    const QStringList history{"a", "b"};
    qsizetype position = history.size();
    QString line = "typed";
    const struct {
        K key;
        QString line;
        qsizetype position;
    } steps[] = {
        {K::Up, "b", 1},   {K::Up, "a", 0},  {K::Up, "a", 0},
        {K::Down, "b", 1}, {K::Down, "", 2}, {K::Down, "", 2},
    };
    for (const auto& s : steps) {
        EXPECT_TRUE(historyKey(s.key, history, position, line));
        EXPECT_EQ(line, s.line);
        EXPECT_EQ(position, s.position);
    }
    EXPECT_FALSE(historyKey(K::Other, history, position, line));
    qsizetype emptyPos = 0;
    EXPECT_FALSE(historyKey(K::Up, {}, emptyPos, line));
}
