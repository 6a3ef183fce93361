#include "calculator/console/ConsoleModules.h"
#include "calculator/console/ConsoleFormatting.h"
#include "calculator/console/ConsoleLinks.h"
#include "calculator/console/ConsolePanel.h"
#include "calculator/console/ConsolePlotImages.h"
#include "calculator/window/CalculatorTheme.h"
#include "calculator/window/CalculatorWindowController.h"
#include "platform/Defaults.h"

#include <QCoreApplication>

namespace tovrika {

using namespace consolerich;
namespace cf = consoleformat;

namespace {

platform::Defaults& defaults(const ConsoleController& c) {
    return c.defaults();
}

// Redraws the document's blocks and log entries for the current look.
void redraw(ConsoleController& c) {
    c.workspace.recomputeDocument();
    if (!c.workspace.session.consoleCommands.isEmpty()) c.workspace.replayConsole();
    c.refreshViews();
}

bool activateLink(ConsoleController& c, const QString& href, int index) {
    return ConsoleLinks::activate(href, index, c.workspace.session, c, &c.desktop()) !=
           ConsoleLinks::Outcome::ignored;
}

void setAlign(ConsoleController& c, int tag) {
    if (!c.consoleOutput) return;
    QTextCursor cursor = c.consoleOutput->textCursor();
    cf::setConsoleAlign(cursor, cf::alignmentForTag(tag));
    // Even at a caret the paragraphs changed: the document is saved either way.
    c.workspace.saveConsoleState();
}

void format(ConsoleController& c, const QString& action) {
    ConsoleTextView* view = c.consoleOutput;
    if (!view) return;
    QTextCursor cursor = view->textCursor();
    if (cursor.hasSelection() && touchesProtected(c.workspace.document, cursor.selectionStart(),
                                                  cursor.selectionEnd() - cursor.selectionStart())) {
        if (c.workspace.beep) c.workspace.beep();
        return;
    }
    if (action == QLatin1String("fonts")) {
        const QFont current = view->currentCharFormat().font();
        const auto& choose = c.window().dialogs().chooseFont;
        const auto chosen = choose ? choose(view, current) : std::nullopt;
        if (!chosen) return;
        QTextCharFormat f;
        f.setFont(*chosen);
        if (view->mergeFormatGuarded(f) && cursor.hasSelection()) c.workspace.saveConsoleState();
        return;
    }
    QTextCharFormat typing = view->currentCharFormat();
    cf::FormatScope scope;
    if (action == QLatin1String("bold"))
        scope = cf::toggleConsoleFontTrait(cursor, typing, cf::FontTrait::bold);
    else if (action == QLatin1String("italic"))
        scope = cf::toggleConsoleFontTrait(cursor, typing, cf::FontTrait::italic);
    else if (action == QLatin1String("underline"))
        scope = cf::toggleConsoleLineStyle(cursor, typing, cf::LineStyle::underline);
    else if (action == QLatin1String("strikethrough"))
        scope = cf::toggleConsoleLineStyle(cursor, typing, cf::LineStyle::strikethrough);
    else if (action == QLatin1String("superscript"))
        scope = cf::toggleConsoleScript(cursor, typing, true);
    else if (action == QLatin1String("subscript"))
        scope = cf::toggleConsoleScript(cursor, typing, false);
    else
        return;
    if (scope == cf::FormatScope::caret)
        view->setCurrentCharFormat(typing);
    else
        c.workspace.saveConsoleState();
}

void toggleFormulas(ConsoleController& c) {
    const bool hidden = cf::toggleConsoleFormulas(defaults(c));
    consolemodules::refreshButtons(c);
    if (hidden)
        c.workspace.hideFrames();
    else
        c.workspace.showFrames();
    c.workspace.saveConsoleState();
    c.refreshViews();
}

void cyclePaper(ConsoleController& c) {
    cf::cycleDocumentPaper(defaults(c));
    consolemodules::refreshButtons(c);
    consolemodules::applyDocumentPaper(c);
    redraw(c);
}

void cycleGraphTheme(ConsoleController& c) {
    cf::cycleGraphTheme(defaults(c));
    consolemodules::refreshButtons(c);
    redraw(c);
}

void widthChanged(ConsoleController& c) {
    if (!c.consoleOutput) return;
    cf::consoleWidthChanged(&c.workspace.document, c.consoleOutput->viewport()->width());
}

QString toggleGlyph(const QString& symbol) {
    // The eye, struck through while the formulas are hidden.
    return symbol == QLatin1String("eye.slash") ? QStringLiteral("👁\u0338") : QStringLiteral("👁");
}

} // namespace

namespace consolemodules {

void applyDocumentPaper(ConsoleController& c) {
    const cf::ConsolePaper paper = cf::consolePaper(cf::documentPaper(defaults(c)), c.windowLight,
                                                    CalcSkin::editorBackground().resolved(c.windowLight));
    if (c.consoleOutput) c.consoleOutput->setPalette(cf::paperPalette(c.consoleOutput->palette(), paper));
    c.workspace.look.light = paper.effectiveLight;
}

void refreshButtons(ConsoleController& c) {
    if (c.consoleFormulaToggle) {
        const cf::FormulaToggleLook look = cf::formulaToggleLook(cf::formulasHidden(defaults(c)));
        c.consoleFormulaToggle->setText(toggleGlyph(look.symbol));
        c.consoleFormulaToggle->setToolTip(look.tooltip);
    }
    if (c.consolePaperButton) c.consolePaperButton->setText(cf::paperTitle(cf::documentPaper(defaults(c))));
    if (c.consoleGraphButton) c.consoleGraphButton->setText(cf::graphThemeTitle(cf::graphTheme(defaults(c))));
}

} // namespace consolemodules

ConsolePlotImages consoleModulePlots(const platform::Defaults& defaults) {
    ConsolePlotImages plots;
    plots.plotImage = [&defaults](const CompiledFunction& fn, const QString&, const ConsoleLook& look) {
        return plotImage(&defaults, PlotGeometry::Function(fn), look.light, imageScale());
    };
    plots.specialPlotImage = [&defaults](const QString& command, ScriptEvaluator& evaluator,
                                         const ConsoleLook& look) {
        return specialPlotImage(&defaults, command, evaluator, look.light, imageScale());
    };
    return plots;
}

ConsolePanelHooks consoleModuleHooks() {
    ConsolePanelHooks hooks;
    hooks.activateLink = activateLink;
    hooks.setAlign = setAlign;
    hooks.format = format;
    hooks.toggleFormulas = toggleFormulas;
    hooks.cyclePaper = cyclePaper;
    hooks.cycleGraphTheme = cycleGraphTheme;
    hooks.refreshButtons = consolemodules::refreshButtons;
    hooks.applyDocumentPaper = consolemodules::applyDocumentPaper;
    hooks.widthChanged = widthChanged;
    return hooks;
}

} // namespace tovrika
