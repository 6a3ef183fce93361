#include "calculator/console/ConsoleFormatting.h"

#include "platform/Defaults.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <functional>

namespace tovrika::consoleformat {

namespace {

QTextCharFormat charFormatAt(const QTextDocument* document, int position) {
    const QTextBlock block = document->findBlock(position);
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (fragment.contains(position)) return fragment.charFormat();
    }
    return block.charFormat();
}

bool hasFont(const QTextCharFormat& format) {
    return format.hasProperty(QTextFormat::FontFamilies) || format.hasProperty(QTextFormat::FontPointSize) ||
           format.hasProperty(QTextFormat::FontPixelSize);
}

QFont fontOf(const QTextCharFormat& format) {
    if (hasFont(format)) return format.font();
    // The base font stands in for the family and size only: the run's own weight, slant and
    // lines must survive, since the result is written back over the run with every property.
    QTextCharFormat merged;
    merged.setFont(consoleBaseFont(), QTextCharFormat::FontPropertiesAll);
    merged.merge(format);
    return merged.font();
}

// Calls `change` with the format of each run of the selection and merges what it returns over
// that run. One undo step.
void forEachRun(QTextCursor& cursor, const std::function<QTextCharFormat(const QTextCharFormat&)>& change) {
    QTextDocument* document = cursor.document();
    const int start = cursor.selectionStart();
    const int end = cursor.selectionEnd();
    struct Piece {
        int from, to;
        QTextCharFormat format;
    };
    QList<Piece> pieces;
    for (QTextBlock block = document->findBlock(start); block.isValid() && block.position() < end;
         block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            const int from = std::max(start, f.position());
            const int to = std::min(end, f.position() + f.length());
            if (from < to) pieces.append({from, to, change(f.charFormat())});
        }
    }
    QTextCursor edit(document);
    edit.beginEditBlock();
    for (const Piece& p : pieces) {
        edit.setPosition(p.from);
        edit.setPosition(p.to, QTextCursor::KeepAnchor);
        edit.mergeCharFormat(p.format);
    }
    edit.endEditBlock();
}

QTextCharFormat withFont(const QFont& font) {
    QTextCharFormat f;
    f.setFont(font, QTextCharFormat::FontPropertiesAll);
    return f;
}

bool fontHasTrait(const QFont& font, FontTrait trait) {
    return trait == FontTrait::bold ? font.weight() >= QFont::Bold : font.italic();
}

QFont fontWithTrait(QFont font, FontTrait trait, bool on) {
    if (trait == FontTrait::bold)
        font.setWeight(on ? QFont::Bold : QFont::Normal);
    else
        font.setItalic(on);
    return font;
}

QTextFormat::Property lineProperty(LineStyle style) {
    return style == LineStyle::underline ? QTextFormat::FontUnderline : QTextFormat::FontStrikeOut;
}

QTextCharFormat scripted(const QTextCharFormat& from, bool isScripted, bool isSuper) {
    QFont font = fontOf(from);
    const double size = font.pointSizeF() > 0 ? font.pointSizeF() : consoleBaseFont().pointSizeF();
    double offset = 0;
    if (isScripted) {
        font.setPointSizeF(std::max(size / 0.7, 1.0));
    } else {
        font.setPointSizeF(std::max(size * 0.7, 6.0));
        offset = (isSuper ? 0.35 : -0.25) * font.pointSizeF() / 0.7;
    }
    QTextCharFormat f = withFont(font);
    f.setProperty(kBaselineOffsetPoints, offset);
    // Qt draws the shift in percent of the font's size.
    f.setBaselineOffset(offset / font.pointSizeF() * 100);
    return f;
}

int storedInt(const platform::Defaults& defaults, const char* key) {
    bool ok = false;
    const qlonglong v =
        defaults.value(defaults.applicationDomain(), QString::fromLatin1(key)).toLongLong(&ok);
    return ok ? int(std::clamp<qlonglong>(v, -1000, 1000)) : 0;
}

QString tr(const char* text) {
    return QCoreApplication::translate("ConsoleFormatting", text);
}

} // namespace

QFont consoleBaseFont() {
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    f.setPointSizeF(12);
    f.setWeight(QFont::Normal);
    f.setItalic(false);
    return f;
}

Qt::Alignment alignmentForTag(int tag) {
    switch (std::clamp(tag, 0, 2)) {
    case 1:
        return Qt::AlignHCenter;
    case 2:
        return Qt::AlignRight;
    default:
        return Qt::AlignLeft;
    }
}

Qt::Alignment consoleAlignment(const QStringList& aligns, qsizetype index) {
    const QString letter = index >= 0 && index < aligns.size() ? aligns[index] : QStringLiteral("l");
    if (letter == u"c") return Qt::AlignHCenter;
    if (letter == u"r") return Qt::AlignRight;
    return Qt::AlignLeft;
}

QString alignmentLetter(Qt::Alignment alignment) {
    if (alignment & Qt::AlignHCenter) return QStringLiteral("c");
    if (alignment & Qt::AlignRight) return QStringLiteral("r");
    return QStringLiteral("l");
}

FormatScope setConsoleAlign(QTextCursor& cursor, Qt::Alignment alignment) {
    QTextDocument* document = cursor.document();
    int from = cursor.selectionStart();
    int to = cursor.selectionEnd();
    const bool caret = from == to;
    if (caret && from > 0) {
        from -= 1;
        to = from + 1;
    }
    QTextCursor edit(document);
    edit.beginEditBlock();
    const auto align = [&edit, alignment](const QTextBlock& block) {
        edit.setPosition(block.position());
        QTextBlockFormat f = block.blockFormat();
        f.setAlignment(alignment);
        edit.setBlockFormat(f);
    };
    const QTextBlock last = document->findBlock(std::max(from, to - 1));
    for (QTextBlock b = document->findBlock(from); b.isValid(); b = b.next()) {
        align(b);
        if (b == last) break;
    }
    // New text at the caret goes into the caret's own paragraph.
    if (caret) align(cursor.block());
    edit.endEditBlock();
    return caret ? FormatScope::caret : FormatScope::selection;
}

FormatScope toggleConsoleFontTrait(QTextCursor& cursor, QTextCharFormat& typing, FontTrait trait) {
    if (!cursor.hasSelection()) {
        const QFont font = fontOf(typing);
        typing.merge(withFont(fontWithTrait(font, trait, !fontHasTrait(font, trait))));
        return FormatScope::caret;
    }
    const bool on = !fontHasTrait(fontOf(charFormatAt(cursor.document(), cursor.selectionStart())), trait);
    forEachRun(cursor, [trait, on](const QTextCharFormat& run) {
        if (!hasFont(run)) return withFont(fontWithTrait(consoleBaseFont(), trait, on));
        QTextCharFormat f;
        if (trait == FontTrait::bold)
            f.setFontWeight(on ? QFont::Bold : QFont::Normal);
        else
            f.setFontItalic(on);
        return f;
    });
    return FormatScope::selection;
}

FormatScope toggleConsoleLineStyle(QTextCursor& cursor, QTextCharFormat& typing, LineStyle style) {
    const QTextFormat::Property key = lineProperty(style);
    if (!cursor.hasSelection()) {
        typing.setProperty(key, !typing.boolProperty(key));
        return FormatScope::caret;
    }
    const bool on = !charFormatAt(cursor.document(), cursor.selectionStart()).boolProperty(key);
    forEachRun(cursor, [key, on](const QTextCharFormat&) {
        QTextCharFormat f;
        f.setProperty(key, on);
        return f;
    });
    return FormatScope::selection;
}

double baselineOffsetPoints(const QTextCharFormat& format) {
    return format.doubleProperty(kBaselineOffsetPoints);
}

FormatScope toggleConsoleScript(QTextCursor& cursor, QTextCharFormat& typing, bool isSuper) {
    if (!cursor.hasSelection()) {
        typing.merge(scripted(typing, baselineOffsetPoints(typing) != 0, isSuper));
        return FormatScope::caret;
    }
    const bool isScripted =
        baselineOffsetPoints(charFormatAt(cursor.document(), cursor.selectionStart())) != 0;
    forEachRun(cursor, [isScripted, isSuper](const QTextCharFormat& run) {
        return scripted(run, isScripted, isSuper);
    });
    return FormatScope::selection;
}

void consoleWidthChanged(QTextDocument* document, std::optional<double> containerWidth) {
    if (!document || document->isEmpty()) return;
    const double location = containerWidth ? std::max(*containerWidth - 6, 120.0) : 354.0;
    QTextCursor edit(document);
    edit.beginEditBlock();
    for (QTextBlock b = document->begin(); b.isValid(); b = b.next()) {
        QTextBlockFormat f = b.blockFormat();
        if (f.tabPositions().isEmpty()) continue;
        f.setTabPositions({QTextOption::Tab(location, QTextOption::RightTab)});
        edit.setPosition(b.position());
        edit.setBlockFormat(f);
    }
    edit.endEditBlock();
}

// --- look settings ---

QColor consoleLabelColor(bool light) {
    return light ? QColor::fromRgbF(0, 0, 0, 0.85f) : QColor::fromRgbF(1, 1, 1, 0.85f);
}

ConsolePaper consolePaper(int stored, bool windowLight, const QColor& themeBackground) {
    ConsolePaper paper;
    paper.value = stored >= 1 && stored <= 3 ? stored : 0;
    switch (paper.value) {
    case 1:
        paper.light = true;
        paper.background = Qt::white;
        break;
    case 2:
        paper.light = true;
        paper.background = QColor::fromRgbF(0.96f, 0.93f, 0.85f);
        break;
    case 3:
        paper.light = false;
        paper.background = QColor::fromRgbF(0.1f, 0.1f, 0.1f);
        break;
    default:
        paper.background = themeBackground;
        break;
    }
    paper.effectiveLight = paper.light.value_or(windowLight);
    paper.text = consoleLabelColor(paper.effectiveLight);
    paper.title = paperTitle(paper.value);
    return paper;
}

QPalette paperPalette(QPalette palette, const ConsolePaper& paper) {
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Base, paper.background);
        palette.setColor(group, QPalette::Window, paper.background);
        palette.setColor(group, QPalette::Text, paper.text);
        palette.setColor(group, QPalette::WindowText, paper.text);
    }
    return palette;
}

int documentPaper(const platform::Defaults& defaults) {
    return storedInt(defaults, kDocPaperKey);
}

int cycleDocumentPaper(platform::Defaults& defaults) {
    const int next = ((documentPaper(defaults) + 1) % 4 + 4) % 4;
    defaults.set(QString::fromLatin1(kDocPaperKey), qlonglong(next));
    return next;
}

QString paperTitle(int stored) {
    switch (std::clamp(stored, 0, 3)) {
    case 1:
        return tr("Paper: white");
    case 2:
        return tr("Paper: sepia");
    case 3:
        return tr("Paper: dark");
    default:
        return tr("Paper: as in theme");
    }
}

int graphTheme(const platform::Defaults& defaults) {
    return storedInt(defaults, kGraphThemeKey);
}

int cycleGraphTheme(platform::Defaults& defaults) {
    const int next = ((graphTheme(defaults) + 1) % 5 + 5) % 5;
    defaults.set(QString::fromLatin1(kGraphThemeKey), qlonglong(next));
    return next;
}

QString graphThemeTitle(int stored) {
    static const char* const titles[] = {QT_TRANSLATE_NOOP("ConsoleFormatting", "Graphs: green"),
                                         QT_TRANSLATE_NOOP("ConsoleFormatting", "Graphs: blue"),
                                         QT_TRANSLATE_NOOP("ConsoleFormatting", "Graphs: purple"),
                                         QT_TRANSLATE_NOOP("ConsoleFormatting", "Graphs: orange"),
                                         QT_TRANSLATE_NOOP("ConsoleFormatting", "Graphs: red")};
    return tr(titles[std::clamp(stored, 0, 4)]);
}

bool formulasHidden(const platform::Defaults& defaults) {
    return defaults.value(defaults.applicationDomain(), QString::fromLatin1(kHideFormulasKey)).toBool();
}

bool toggleConsoleFormulas(platform::Defaults& defaults) {
    const bool hidden = !formulasHidden(defaults);
    defaults.set(QString::fromLatin1(kHideFormulasKey), hidden);
    return hidden;
}

FormulaToggleLook formulaToggleLook(bool hidden) {
    if (hidden) return {QStringLiteral("eye.slash"), tr("Show formulas")};
    return {QStringLiteral("eye"), tr("Hide formulas")};
}

} // namespace tovrika::consoleformat
