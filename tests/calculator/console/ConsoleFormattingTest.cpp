#include "calculator/console/ConsoleFormatting.h"
#include "platform/sim/SimDefaults.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>

using namespace tovrika;
using namespace tovrika::consoleformat;
using platform::sim::SimDefaults;

namespace {

QTextCursor select(QTextDocument& doc, int from, int to) {
    QTextCursor c(&doc);
    c.setPosition(from);
    c.setPosition(to, QTextCursor::KeepAnchor);
    return c;
}

QTextCharFormat formatAt(QTextDocument& doc, int position) {
    QTextCursor c(&doc);
    c.setPosition(position + 1);
    return c.charFormat();
}

QList<Qt::Alignment> alignments(const QTextDocument& doc) {
    QList<Qt::Alignment> out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        out << (b.blockFormat().alignment() & Qt::AlignHorizontal_Mask);
    return out;
}

QTextCharFormat sized(double points) {
    QTextCharFormat f;
    QFont font = consoleBaseFont();
    font.setPointSizeF(points);
    f.setFont(font, QTextCharFormat::FontPropertiesAll);
    return f;
}

} // namespace

TEST(ConsoleFormatting, AlignmentTagsAndLetters) {
    const QList<std::pair<int, Qt::Alignment>> tags = {{-3, Qt::AlignLeft},
                                                       {0, Qt::AlignLeft},
                                                       {1, Qt::AlignHCenter},
                                                       {2, Qt::AlignRight},
                                                       {9, Qt::AlignRight}};
    for (const auto& [tag, want] : tags)
        EXPECT_EQ(alignmentForTag(tag), want) << tag;
    const QStringList aligns = {"l", "c", "r", "x"};
    EXPECT_EQ(consoleAlignment(aligns, 0), Qt::AlignLeft);
    EXPECT_EQ(consoleAlignment(aligns, 1), Qt::AlignHCenter);
    EXPECT_EQ(consoleAlignment(aligns, 2), Qt::AlignRight);
    EXPECT_EQ(consoleAlignment(aligns, 3), Qt::AlignLeft);
    EXPECT_EQ(consoleAlignment(aligns, 10), Qt::AlignLeft);
    EXPECT_EQ(consoleAlignment(aligns, -1), Qt::AlignLeft);
    EXPECT_EQ(alignmentLetter(Qt::AlignHCenter), QStringLiteral("c"));
    EXPECT_EQ(alignmentLetter(Qt::AlignRight | Qt::AlignVCenter), QStringLiteral("r"));
    EXPECT_EQ(alignmentLetter(Qt::AlignLeft), QStringLiteral("l"));
}

TEST(ConsoleFormatting, AlignmentTakesWholeParagraphs) {
    const auto L = Qt::AlignLeft, C = Qt::AlignHCenter, R = Qt::AlignRight;
    struct Case {
        const char* name;
        int from, to;
        QList<Qt::Alignment> want;
        FormatScope scope;
    };
    // "aa\nbb\ncc": paragraphs start at 0, 3 and 6.
    const Case cases[] = {
        {"caret after a character", 5, 5, {L, C, L}, FormatScope::caret},
        {"caret at the very start", 0, 0, {C, L, L}, FormatScope::caret},
        {"selection over three paragraphs", 1, 7, {C, C, C}, FormatScope::selection},
        {"selection inside one paragraph", 3, 4, {L, C, L}, FormatScope::selection},
        // The character before is the first paragraph's line feed; new text joins the caret's one.
        {"caret at a paragraph's start", 3, 3, {C, C, L}, FormatScope::caret},
    };
    for (const Case& c : cases) {
        QTextDocument doc;
        doc.setPlainText(QStringLiteral("aa\nbb\ncc"));
        QTextCursor cursor = select(doc, c.from, c.to);
        EXPECT_EQ(setConsoleAlign(cursor, alignmentForTag(1)), c.scope) << c.name;
        EXPECT_EQ(alignments(doc), c.want) << c.name;
        EXPECT_EQ(doc.toPlainText(), QStringLiteral("aa\nbb\ncc")) << c.name;
    }
    QTextDocument empty;
    QTextCursor cursor(&empty);
    setConsoleAlign(cursor, R);
    EXPECT_EQ(alignments(empty), QList<Qt::Alignment>{R});
}

TEST(ConsoleFormatting, BoldFollowsTheFirstCharacterOfTheSelection) {
    QTextDocument doc;
    QTextCursor c(&doc);
    QTextCharFormat bold = sized(12);
    bold.setFontWeight(QFont::Bold);
    c.insertText(QStringLiteral("ab"), bold);
    c.insertText(QStringLiteral("cd"), QTextCharFormat()); // a run without a font
    QTextCharFormat typing;

    // First character bold: the whole selection loses bold, also where it was not bold.
    QTextCursor all = select(doc, 0, 4);
    EXPECT_EQ(toggleConsoleFontTrait(all, typing, FontTrait::bold), FormatScope::selection);
    for (int i = 0; i < 4; ++i)
        EXPECT_LT(formatAt(doc, i).fontWeight(), QFont::Bold) << i;
    // Now not bold at the start: all of it becomes bold; the run without a font takes the base font.
    EXPECT_EQ(toggleConsoleFontTrait(all, typing, FontTrait::bold), FormatScope::selection);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(formatAt(doc, i).fontWeight(), QFont::Bold) << i;
    EXPECT_EQ(formatAt(doc, 3).font().family(), consoleBaseFont().family());
    EXPECT_DOUBLE_EQ(formatAt(doc, 3).fontPointSize(), 12);
    EXPECT_EQ(typing, QTextCharFormat()); // untouched over a selection

    // Italic over part of it leaves the rest alone.
    QTextCursor part = select(doc, 1, 3);
    toggleConsoleFontTrait(part, typing, FontTrait::italic);
    EXPECT_FALSE(formatAt(doc, 0).fontItalic());
    EXPECT_TRUE(formatAt(doc, 1).fontItalic());
    EXPECT_TRUE(formatAt(doc, 2).fontItalic());
    EXPECT_FALSE(formatAt(doc, 3).fontItalic());
}

TEST(ConsoleFormatting, CaretTogglesChangeOnlyTheTypingFormat) {
    QTextDocument doc;
    doc.setPlainText(QStringLiteral("abc"));
    const QString before = doc.toHtml();
    QTextCursor caret(&doc);
    caret.setPosition(2);
    QTextCharFormat typing;
    EXPECT_EQ(toggleConsoleFontTrait(caret, typing, FontTrait::bold), FormatScope::caret);
    EXPECT_EQ(typing.fontWeight(), QFont::Bold);
    EXPECT_EQ(typing.font().family(), consoleBaseFont().family());
    toggleConsoleFontTrait(caret, typing, FontTrait::bold);
    EXPECT_EQ(typing.fontWeight(), QFont::Normal);
    toggleConsoleLineStyle(caret, typing, LineStyle::strikethrough);
    EXPECT_TRUE(typing.fontStrikeOut());
    toggleConsoleScript(caret, typing, true);
    EXPECT_NEAR(typing.fontPointSize(), 8.4, 1e-9);
    EXPECT_NEAR(baselineOffsetPoints(typing), 4.2, 1e-9);
    EXPECT_EQ(doc.toHtml(), before);
}

TEST(ConsoleFormatting, UnderlineAndStrikethroughSwitchTheWholeSelection) {
    for (const LineStyle style : {LineStyle::underline, LineStyle::strikethrough}) {
        const auto prop =
            style == LineStyle::underline ? QTextFormat::FontUnderline : QTextFormat::FontStrikeOut;
        QTextDocument doc;
        QTextCursor c(&doc);
        QTextCharFormat lined;
        lined.setProperty(prop, true);
        c.insertText(QStringLiteral("ab"), lined);
        c.insertText(QStringLiteral("cd"), QTextCharFormat());
        QTextCharFormat typing;
        QTextCursor all = select(doc, 0, 4);
        toggleConsoleLineStyle(all, typing, style);
        for (int i = 0; i < 4; ++i) {
            // The property stays, switched off.
            EXPECT_TRUE(formatAt(doc, i).hasProperty(prop)) << i;
            EXPECT_FALSE(formatAt(doc, i).boolProperty(prop)) << i;
        }
        toggleConsoleLineStyle(all, typing, style);
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE(formatAt(doc, i).boolProperty(prop)) << i;
    }
}

TEST(ConsoleFormatting, ScriptsScaleTheFontAndShiftTheBaseline) {
    struct Case {
        double size;
        bool isSuper;
        double scriptedSize, offset, restoredSize;
    };
    const Case cases[] = {
        {12, true, 8.4, 4.2, 12},
        {12, false, 8.4, -3, 12},
        {7, true, 6, 3, 6 / 0.7}, // the 6 pt minimum, and back to 8.57, not 7
    };
    for (const Case& c : cases) {
        QTextDocument doc;
        QTextCursor cursor(&doc);
        cursor.insertText(QStringLiteral("xy"), sized(c.size));
        QTextCharFormat typing;
        QTextCursor all = select(doc, 0, 2);
        toggleConsoleScript(all, typing, c.isSuper);
        for (int i = 0; i < 2; ++i) {
            EXPECT_NEAR(formatAt(doc, i).fontPointSize(), c.scriptedSize, 1e-9) << c.size;
            EXPECT_NEAR(baselineOffsetPoints(formatAt(doc, i)), c.offset, 1e-9) << c.size;
            EXPECT_NEAR(formatAt(doc, i).baselineOffset(), c.offset / c.scriptedSize * 100, 1e-9);
        }
        // Either toggle on scripted text removes the script.
        toggleConsoleScript(all, typing, !c.isSuper);
        EXPECT_NEAR(formatAt(doc, 0).fontPointSize(), c.restoredSize, 1e-9) << c.size;
        EXPECT_EQ(baselineOffsetPoints(formatAt(doc, 0)), 0);
    }
}

TEST(ConsoleFormatting, ScriptAndBoldKeepTheLinesOfTextWithoutAFont) {
    // Plain typed text has no font of its own: the base font must not wipe its lines.
    QTextDocument doc;
    QTextCursor cursor(&doc);
    QTextCharFormat lined;
    lined.setFontStrikeOut(true);
    lined.setFontUnderline(true);
    cursor.insertText(QStringLiteral("abc"), lined);
    QTextCharFormat typing;
    QTextCursor all = select(doc, 0, 3);
    toggleConsoleScript(all, typing, true);
    EXPECT_TRUE(formatAt(doc, 1).fontStrikeOut());
    EXPECT_TRUE(formatAt(doc, 1).fontUnderline());
    EXPECT_GT(baselineOffsetPoints(formatAt(doc, 1)), 0);
    toggleConsoleFontTrait(all, typing, FontTrait::bold);
    EXPECT_TRUE(formatAt(doc, 1).fontStrikeOut());
    EXPECT_EQ(formatAt(doc, 1).fontWeight(), QFont::Bold);
}

TEST(ConsoleFormatting, RightTabFollowsTheWidth) {
    struct Case {
        std::optional<double> width;
        double tab;
    };
    for (const Case c : {Case{300, 294}, Case{100, 120}, Case{std::nullopt, 354}}) {
        QTextDocument doc;
        doc.setPlainText(QStringLiteral("a\tb\nplain\nc\td"));
        QTextCursor cur(&doc);
        QTextBlockFormat tabbed;
        tabbed.setTabPositions(
            {QTextOption::Tab(40, QTextOption::LeftTab), QTextOption::Tab(80, QTextOption::LeftTab)});
        cur.setBlockFormat(tabbed);
        cur.setPosition(doc.findBlockByNumber(2).position());
        cur.setBlockFormat(tabbed);
        consoleWidthChanged(&doc, c.width);
        for (const int n : {0, 2}) {
            const auto tabs = doc.findBlockByNumber(n).blockFormat().tabPositions();
            ASSERT_EQ(tabs.size(), 1);
            EXPECT_EQ(tabs[0].position, c.tab);
            EXPECT_EQ(tabs[0].type, QTextOption::RightTab);
        }
        EXPECT_TRUE(doc.findBlockByNumber(1).blockFormat().tabPositions().isEmpty());
    }
    QTextDocument empty;
    consoleWidthChanged(&empty, 300); // nothing to do, nothing breaks
    consoleWidthChanged(nullptr, 300);
}

TEST(ConsoleFormatting, PapersByStoredValue) {
    const QColor theme(1, 2, 3);
    struct Case {
        int stored;
        std::optional<bool> light;
        QColor background;
        const char* title;
    };
    const Case cases[] = {
        {0, std::nullopt, theme, "Paper: as in theme"},
        {1, true, Qt::white, "Paper: white"},
        {2, true, QColor::fromRgbF(0.96f, 0.93f, 0.85f), "Paper: sepia"},
        {3, false, QColor::fromRgbF(0.1f, 0.1f, 0.1f), "Paper: dark"},
        {7, std::nullopt, theme, "Paper: as in theme"},
        {-1, std::nullopt, theme, "Paper: as in theme"},
    };
    for (const bool windowLight : {true, false}) {
        for (const Case& c : cases) {
            const ConsolePaper p = consolePaper(c.stored, windowLight, theme);
            EXPECT_EQ(p.light, c.light) << c.stored;
            EXPECT_EQ(p.background, c.background) << c.stored;
            EXPECT_EQ(p.title, QString::fromUtf8(c.title)) << c.stored;
            EXPECT_EQ(p.effectiveLight, c.light.value_or(windowLight)) << c.stored;
            EXPECT_EQ(p.text, consoleLabelColor(p.effectiveLight)) << c.stored;
            const QPalette pal = paperPalette(QPalette(), p);
            EXPECT_EQ(pal.color(QPalette::Active, QPalette::Base), c.background);
            EXPECT_EQ(pal.color(QPalette::Inactive, QPalette::Text), p.text);
        }
    }
    EXPECT_EQ(consoleLabelColor(true).alphaF(), consoleLabelColor(false).alphaF());
    EXPECT_NE(consoleLabelColor(true), consoleLabelColor(false));
}

TEST(ConsoleFormatting, LookSettingsCycleInTheDefaults) {
    SimDefaults defaults;
    QStringList titles;
    for (int i = 0; i < 4; ++i)
        titles << paperTitle(cycleDocumentPaper(defaults));
    EXPECT_EQ(titles, QStringList({"Paper: white", "Paper: sepia", "Paper: dark", "Paper: as in theme"}));
    EXPECT_EQ(documentPaper(defaults), 0);
    defaults.set(QStringLiteral("calcDocPaper"), qlonglong(9)); // unexpected: counts as the theme's
    EXPECT_EQ(paperTitle(documentPaper(defaults)), QStringLiteral("Paper: dark"));
    EXPECT_EQ(cycleDocumentPaper(defaults), 2); // (9 + 1) modulo 4

    EXPECT_EQ(graphTheme(defaults), 0);
    defaults.set(QStringLiteral("calcGraphTheme"), qlonglong(4));
    EXPECT_EQ(graphThemeTitle(graphTheme(defaults)), QStringLiteral("Graphs: red"));
    EXPECT_EQ(cycleGraphTheme(defaults), 0);
    EXPECT_EQ(graphThemeTitle(0), QStringLiteral("Graphs: green"));
    EXPECT_EQ(graphThemeTitle(-5), QStringLiteral("Graphs: green"));
    EXPECT_EQ(graphThemeTitle(1), QStringLiteral("Graphs: blue"));
    EXPECT_EQ(defaults.value(defaults.applicationDomain(), QStringLiteral("calcGraphTheme")).toLongLong(), 0);

    EXPECT_FALSE(formulasHidden(defaults));
    EXPECT_TRUE(toggleConsoleFormulas(defaults));
    EXPECT_TRUE(formulasHidden(defaults));
    EXPECT_EQ(formulaToggleLook(true).symbol, QStringLiteral("eye.slash"));
    EXPECT_EQ(formulaToggleLook(true).tooltip, QStringLiteral("Show formulas"));
    EXPECT_FALSE(toggleConsoleFormulas(defaults));
    EXPECT_EQ(formulaToggleLook(false).symbol, QStringLiteral("eye"));
    EXPECT_EQ(formulaToggleLook(false).tooltip, QStringLiteral("Hide formulas"));
}
