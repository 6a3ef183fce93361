#include "calculator/console/ConsolePanel.h"
#include "calculator/console/CommandHelp.h"
#include "calculator/window/CalculatorTheme.h"
#include "calculator/window/CalculatorWindowController.h"
#include "calculator/window/CalculatorWindowServices.h"
#include "calculator/window/CalculatorWindows.h"
#include "calculator/window/ModeBuilderTable.h"
#include "platform/Defaults.h"
#include "platform/Scheduler.h"
#include "ui/CodeInput.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QToolButton>
#include <QUrlQuery>
#include <QVBoxLayout>

namespace tovrika {

using namespace consolerich;

namespace {

QString panelText(const char* text) {
    return QCoreApplication::translate("ConsolePanel", text);
}

QToolButton* iconButton(const QString& glyph, const QString& tooltip, const QString& name) {
    auto* b = new QToolButton;
    b->setObjectName(name);
    b->setText(glyph);
    b->setToolTip(tooltip);
    b->setAutoRaise(false);
    b->setMinimumWidth(28);
    return b;
}

QPushButton* titleButton(const QString& title, const QString& name) {
    auto* b = new QPushButton(title);
    b->setObjectName(name);
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

std::optional<qsizetype> indexOfLink(const QUrl& link) {
    bool ok = false;
    const qsizetype i = link.host().toLongLong(&ok);
    if (ok) return i;
    const qsizetype j = link.path().remove(u'/').toLongLong(&ok);
    return ok ? std::optional<qsizetype>(j) : std::nullopt;
}

CompletionKey completionKeyOf(const QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_Down:
        return CompletionKey::Down;
    case Qt::Key_Up:
        return CompletionKey::Up;
    case Qt::Key_Tab:
        return CompletionKey::Tab;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return CompletionKey::Return;
    case Qt::Key_Escape:
        return CompletionKey::Escape;
    default:
        return CompletionKey::Other;
    }
}

} // namespace

ConsoleController* ConsoleController::find(CalculatorWindowController& window) {
    return window.findChild<ConsoleController*>(QString(), Qt::FindDirectChildrenOnly);
}

ConsoleController& ConsoleController::of(CalculatorWindowController& window, ScriptEvaluator& evaluator,
                                         const ConsolePanelHooks& hooks,
                                         std::shared_ptr<const ConsolePlotImages> plots,
                                         std::shared_ptr<ConsoleStore> store) {
    if (auto* c = find(window)) return *c;
    if (!plots) plots = std::make_shared<const ConsolePlotImages>();
    return *new ConsoleController(window, evaluator, hooks, std::move(plots), std::move(store));
}

ConsoleController::ConsoleController(CalculatorWindowController& window, ScriptEvaluator& evaluator,
                                     ConsolePanelHooks hooks, std::shared_ptr<const ConsolePlotImages> plots,
                                     std::shared_ptr<ConsoleStore> store)
    : QObject(&window), defaults_(window.windows().platformServices().defaults),
      scheduler_(window.windows().platformServices().scheduler),
      desktop_(window.windows().platformServices().workspace), plots_(std::move(plots)),
      workspace(defaults_, evaluator, *plots_, std::move(store)), hooks_(std::move(hooks)), window_(window) {
    windowLight = CalcSkin::isLight(CalcSkin::effectiveAppearance(window.window()));
    workspace.look.light = windowLight;
    workspace.hideCommandFrames = [this] { workspace.hideFrames(); };
    workspace.noticeChanged = [this] { refreshNotice(); };
    workspace.beep = [this] {
        if (window_.dialogs().beep)
            window_.dialogs().beep();
        else
            QApplication::beep();
    };
    // A skin change draws the images again only when the appearance they are drawn in changes: a
    // fixed paper, or another skin of the same appearance, leaves every block as it is.
    connect(&window, &CalculatorWindowController::skinApplied, this, [this](bool light) {
        const bool drawnLight = workspace.look.light;
        windowLight = light;
        workspace.look.light = light;
        if (hooks_.applyDocumentPaper) hooks_.applyDocumentPaper(*this);
        if (workspace.look.light == drawnLight) {
            refreshViews();
            return;
        }
        // Only what is shown is drawn at once; the rest when scrolled to.
        if (!workspace.restyle()) {
            workspace.recomputeDocument();
            if (!workspace.session.consoleCommands.isEmpty()) workspace.replayConsole();
        }
        refreshViews();
        saveAfterSkinChange();
    });
}

void ConsoleController::saveAfterSkinChange() {
    auto& scheduler = scheduler_;
    if (skinSave_) scheduler.cancel(*skinSave_);
    QPointer<ConsoleController> self(this);
    skinSave_ = scheduler.after(kSkinSaveDelay, [self] {
        if (!self) return;
        self->skinSave_.reset();
        self->workspace.saveConsoleState();
    });
}

ConsoleController::~ConsoleController() {
    if (skinSave_) scheduler_.cancel(*skinSave_);
    // The view shows the document this controller owns: it must not outlive it.
    delete consoleOutput.data();
    if (suggestList) delete suggestList.data();
}

namespace {

// The console panel built into a mode body: the formatting row, the command row, the document
// view, the input line and the tip. The views are the controller's while they live.
class ConsoleBody {
public:
    ConsoleBody(ConsoleController& console, const ConsolePanelHooks& hooks) : c_(console), hooks_(hooks) {}

    void build(QWidget* body) {
        auto* panel = new QWidget;
        panel->setObjectName(QStringLiteral("consoleBody"));
        body->layout()->addWidget(panel);
        auto* column = new QVBoxLayout(panel);
        column->setContentsMargins(10, 8, 10, 8);
        column->setSpacing(0);
        auto* view = documentView();
        column->addLayout(formattingRow());
        column->addSpacing(6);
        column->addLayout(commandRow());
        column->addSpacing(8);
        column->addWidget(notice());
        column->addWidget(view, 1);
        column->addSpacing(8);
        column->addLayout(inputRow());
        column->addSpacing(4);
        column->addWidget(tip());
        showDocument(view);
        scheduleSelfTest();
    }

private:
    ConsoleTextView* documentView() {
        auto* view = new ConsoleTextView(c_.workspace);
        c_.consoleOutput = view;
        QPalette pal = view->palette();
        pal.setColor(QPalette::Base, CalcSkin::editorBackground().resolved(c_.workspace.look.light));
        view->setPalette(pal);
        wireView(view);
        return view;
    }

    QHBoxLayout* formattingRow() {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        auto* exportButton =
            iconButton(QStringLiteral("⤓"), panelText("Save as .nml (keeps formatting) or Markdown"),
                       QStringLiteral("consoleExport"));
        auto* importButton = iconButton(QStringLiteral("📂"), panelText("Load a .nml MAT LAB document"),
                                        QStringLiteral("consoleImportButton"));
        auto* quickSave = titleButton(QStringLiteral("💾"), QStringLiteral("consoleQuickSave"));
        quickSave->setToolTip(panelText("Save the open file"));
        quickSave->setFixedWidth(36);
        QObject::connect(exportButton, &QToolButton::clicked, &c_, &ConsoleController::consoleExport);
        QObject::connect(importButton, &QToolButton::clicked, &c_, &ConsoleController::consoleImport);
        QObject::connect(quickSave, &QPushButton::clicked, &c_, &ConsoleController::consoleQuickSave);
        row->addWidget(exportButton);
        row->addWidget(importButton);
        row->addWidget(quickSave);
        addAlignButtons(row);
        addFormatButtons(row);
        row->addStretch(1);
        return row;
    }

    void addAlignButtons(QHBoxLayout* row) {
        const QStringList glyphs{QStringLiteral("⇤"), QStringLiteral("↔"), QStringLiteral("⇥")};
        for (int tag = 0; tag < 3; ++tag) {
            auto* b = iconButton(glyphs[tag], panelText("Align the block under the cursor"),
                                 QStringLiteral("consoleAlign%1").arg(tag));
            ConsoleController* c = &c_;
            QObject::connect(b, &QToolButton::clicked, c, [c, setAlign = hooks_.setAlign, tag] {
                if (setAlign) {
                    setAlign(*c, tag);
                } else if (c->consoleOutput) {
                    QTextBlockFormat f;
                    f.setAlignment(tag == 0 ? Qt::AlignLeft : tag == 1 ? Qt::AlignHCenter : Qt::AlignRight);
                    c->consoleOutput->textCursor().mergeBlockFormat(f);
                    c->workspace.saveConsoleState();
                }
            });
            row->addWidget(b);
        }
    }

    void addFormatButtons(QHBoxLayout* row) {
        struct Format {
            const char* glyph;
            const char* tooltip;
            const char* action;
        };
        static const Format formats[] = {
            {"B", QT_TRANSLATE_NOOP("ConsolePanel", "Bold"), "bold"},
            {"I", QT_TRANSLATE_NOOP("ConsolePanel", "Italic"), "italic"},
            {"U", QT_TRANSLATE_NOOP("ConsolePanel", "Underline"), "underline"},
            {"S", QT_TRANSLATE_NOOP("ConsolePanel", "Strikethrough"), "strikethrough"},
            {"x²", QT_TRANSLATE_NOOP("ConsolePanel", "Superscript"), "superscript"},
            {"x₂", QT_TRANSLATE_NOOP("ConsolePanel", "Subscript"), "subscript"},
            {"Aa", QT_TRANSLATE_NOOP("ConsolePanel", "Fonts…"), "fonts"},
        };
        for (const Format& f : formats) {
            auto* b = iconButton(QString::fromUtf8(f.glyph), panelText(f.tooltip),
                                 QStringLiteral("consoleFormat_") + QLatin1String(f.action));
            ConsoleController* c = &c_;
            QObject::connect(b, &QToolButton::clicked, c,
                             [c, format = hooks_.format, action = QString::fromLatin1(f.action)] {
                                 if (format)
                                     format(*c, action);
                                 else
                                     plainFormat(*c, action, true);
                             });
            row->addWidget(b);
        }
    }

    // Formatting without the formatting module: the character styles at the selection, saved
    // when the buttons asked for it.
    static void plainFormat(ConsoleController& c, const QString& action, bool save) {
        if (!c.consoleOutput) return;
        QTextCharFormat fmt;
        const QTextCharFormat now = c.consoleOutput->currentCharFormat();
        if (action == QLatin1String("bold"))
            fmt.setFontWeight(now.fontWeight() >= QFont::Bold ? QFont::Normal : QFont::Bold);
        else if (action == QLatin1String("italic"))
            fmt.setFontItalic(!now.fontItalic());
        else if (action == QLatin1String("underline"))
            fmt.setFontUnderline(!now.fontUnderline());
        else if (action == QLatin1String("strikethrough"))
            fmt.setFontStrikeOut(!now.fontStrikeOut());
        else if (action == QLatin1String("superscript"))
            fmt.setVerticalAlignment(now.verticalAlignment() == QTextCharFormat::AlignSuperScript
                                         ? QTextCharFormat::AlignNormal
                                         : QTextCharFormat::AlignSuperScript);
        else if (action == QLatin1String("subscript"))
            fmt.setVerticalAlignment(now.verticalAlignment() == QTextCharFormat::AlignSubScript
                                         ? QTextCharFormat::AlignNormal
                                         : QTextCharFormat::AlignSubScript);
        else
            return;
        if (c.consoleOutput->mergeFormatGuarded(fmt) && save) c.workspace.saveConsoleState();
    }

    QHBoxLayout* commandRow() {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        auto* palette = titleButton(panelText("Commands (%1)").arg(consoleCommandHelp().size()),
                                    QStringLiteral("consoleCommandButton"));
        c_.consoleCommandButton = palette;
        QObject::connect(palette, &QPushButton::clicked, &c_, &ConsoleController::showConsoleCommands);
        auto* variables = titleButton(panelText("Variables"), QStringLiteral("consoleVariablesButton"));
        QObject::connect(variables, &QPushButton::clicked, &c_, &ConsoleController::showConsoleVariables);
        row->addWidget(palette);
        row->addWidget(variables);
        c_.consoleFormulaToggle = titleButton(QStringLiteral("👁"), QStringLiteral("consoleFormulaToggle"));
        c_.consolePaperButton = titleButton(QString(), QStringLiteral("consolePaperButton"));
        c_.consoleGraphButton = titleButton(QString(), QStringLiteral("consoleGraphButton"));
        const std::pair<QPushButton*, std::function<void(ConsoleController&)>> plugged[] = {
            {c_.consoleFormulaToggle, hooks_.toggleFormulas},
            {c_.consolePaperButton, hooks_.cyclePaper},
            {c_.consoleGraphButton, hooks_.cycleGraphTheme},
        };
        ConsoleController* c = &c_;
        for (const auto& [button, hook] : plugged) {
            button->setVisible(bool(hook));
            // A copy of its own: clang 14 cannot capture a structured binding.
            if (hook) QObject::connect(button, &QPushButton::clicked, c, [c, run = hook] { run(*c); });
            row->addWidget(button);
        }
        if (hooks_.refreshButtons) hooks_.refreshButtons(c_);
        row->addStretch(1);
        auto* resetVars = iconButton(QStringLiteral("↺"), panelText("Reset variables"),
                                     QStringLiteral("consoleClearContext"));
        auto* resetAll =
            iconButton(QStringLiteral("🗑"), panelText("Reset everything: variables, history, log"),
                       QStringLiteral("consoleClearProject"));
        QObject::connect(resetVars, &QToolButton::clicked, c, &ConsoleController::consoleClearContext);
        QObject::connect(resetAll, &QToolButton::clicked, c, &ConsoleController::consoleClearProject);
        row->addWidget(resetVars);
        row->addWidget(resetAll);
        return row;
    }

    QHBoxLayout* inputRow() {
        auto* prompt = new QLabel(c_.workspace.prompt);
        prompt->setObjectName(QStringLiteral("consolePromptLabel"));
        QFont promptFont = consoleMonoFont(15);
        promptFont.setBold(true);
        prompt->setFont(promptFont);
        prompt->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        c_.consolePromptLabel = prompt;
        auto* input = new QLineEdit;
        input->setObjectName(QStringLiteral("consoleInput"));
        input->setFont(consoleMonoFont(13));
        input->setPlaceholderText(QStringLiteral("a = 2+3 · sin(pi/4) · plot(sin(x))"));
        c_.consoleInput = input;
        CodeInput::mark(input);
        input->installEventFilter(&c_);
        QObject::connect(input, &QLineEdit::textEdited, &c_, &ConsoleController::updateSuggestions);
        auto* row = new QHBoxLayout;
        row->setSpacing(6);
        row->addWidget(prompt);
        row->addWidget(input, 1);
        return row;
    }

    QLabel* notice() {
        auto* notice = new QLabel;
        notice->setObjectName(QStringLiteral("consoleNotice"));
        notice->setWordWrap(true);
        notice->setTextFormat(Qt::PlainText);
        notice->setFont(consoleTextFont(12));
        notice->setStyleSheet(QStringLiteral("color: %1;").arg(ConsoleLook{c_.windowLight}.red().name()));
        // Its gap to the document goes with it when it is hidden.
        notice->setContentsMargins(0, 0, 0, 6);
        c_.consoleNotice = notice;
        return notice;
    }

    static QLabel* tip() {
        auto* tip = new QLabel(
            panelText("Tip: type !expression right in the text — Enter turns the line into a formula"));
        tip->setObjectName(QStringLiteral("consoleTip"));
        // Longer in some languages than the panel is wide.
        tip->setWordWrap(true);
        tip->setFont(consoleTextFont(11));
        tip->setStyleSheet(QStringLiteral("color: palette(mid);"));
        return tip;
    }

    void wireView(ConsoleTextView* view) {
        ConsoleController* c = &c_;
        view->editBlockAt = [c](int index) { c->editBlock(index); };
        view->activateLink = [c, hook = hooks_.activateLink](const QString& href, int index) {
            if (hook && hook(*c, href, index)) return;
            c->activateLink(QUrl(href));
        };
        view->openPlot = [c](const QString& expression) { c->openGraphWindow(expression); };
        view->deleteRequested = [c](const ConsoleTextView::DeleteTarget& t) { c->consoleDeleteBlock(t); };
        view->completionKey = [c](QKeyEvent* e) { return c->completionKey(e, true); };
        view->textEdited = [c] {
            c->updateDocumentSuggestions();
            c->refreshViews();
        };
        view->widthChanged = [c, hook = hooks_.widthChanged] {
            if (hook) hook(*c);
        };
        // The view's shortcuts: formatted as the buttons do, saved with the next edit.
        const auto formatKey = [c, format = hooks_.format](const char* action) {
            return [c, format, action = QString::fromLatin1(action)] {
                if (format)
                    format(*c, action);
                else
                    plainFormat(*c, action, false);
            };
        };
        view->toggleBold = formatKey("bold");
        view->toggleItalic = formatKey("italic");
        view->toggleUnderline = formatKey("underline");
    }

    // The restored document in the view, with its caret at the end and its paper, and the
    // input line focused.
    void showDocument(ConsoleTextView* view) {
        ConsoleWorkspace& workspace = c_.workspace;
        workspace.restoreOnce();
        c_.refreshNotice();
        QTextCursor end(&workspace.document);
        end.movePosition(QTextCursor::End);
        view->setTextCursor(end);
        if (hooks_.applyDocumentPaper) {
            // A paper of the other appearance draws the images again for it.
            const bool drawnLight = workspace.look.light;
            hooks_.applyDocumentPaper(c_);
            if (workspace.look.light != drawnLight && !workspace.restyle()) {
                workspace.recomputeDocument();
                if (!workspace.session.consoleCommands.isEmpty()) workspace.replayConsole();
                c_.refreshViews();
            }
        }
        view->ensureCursorVisible();
        QPointer<QLineEdit> focusInput = c_.consoleInput;
        c_.scheduler().after(0, [focusInput] {
            if (focusInput) focusInput->setFocus();
        });
    }

    // The fixed self-test: four blocks shortly after every build.
    void scheduleSelfTest() {
        if (!QCoreApplication::arguments().contains(QStringLiteral("--selftest-matlab"))) return;
        QPointer<ConsoleController> self(&c_);
        c_.scheduler().after(0.4, [self] {
            for (const char* line : {"a=18", "b=23", "z=a+b", "plot(sin(x))"}) {
                if (!self) return;
                self->workspace.insertFormulaBlock(QString::fromLatin1(line));
                self->refreshViews();
            }
        });
    }

    ConsoleController& c_;
    const ConsolePanelHooks& hooks_;
};

} // namespace

void ConsoleController::buildConsoleBody(QWidget* body) {
    ConsoleBody(*this, hooks_).build(body);
}

void ConsoleController::refreshNotice() {
    if (!consoleNotice) return;
    const QString notice = workspace.notice();
    consoleNotice->setText(notice.isEmpty() ? QString() : QStringLiteral("⚠︎ ") + notice);
    consoleNotice->setVisible(!notice.isEmpty());
}

void ConsoleController::refreshViews() {
    if (consolePromptLabel) consolePromptLabel->setText(workspace.prompt);
    if (consoleOutput) {
        const QSignalBlocker block(consoleOutput);
        QTextCursor c(&workspace.document);
        c.setPosition(std::clamp(workspace.caret, 0, textLength(workspace.document)));
        consoleOutput->setTextCursor(c);
        consoleOutput->ensureCursorVisible();
    }
}

void ConsoleController::consoleSubmit() {
    if (!consoleInput) return;
    const QString text = consoleInput->text();
    if (ScriptEvaluator::trimHorizontal(text).isEmpty()) return;
    hideSuggestions();
    if (workspace.session.consoleEditIndex) {
        // A log entry is being edited: the line replaces it.
        workspace.submitConsoleEntry(text);
    } else if (!workspace.consoleSubmit(text)) {
        return;
    }
    consoleInput->clear();
    refreshViews();
}

void ConsoleController::consoleClearContext() {
    workspace.consoleClearContext();
    refreshViews();
}

void ConsoleController::consoleClearProject() {
    workspace.consoleClearProject();
    if (consoleInput) consoleInput->clear();
    refreshViews();
}

void ConsoleController::consoleDeleteBlock(const ConsoleTextView::DeleteTarget& target) {
    if (target.logEntry)
        deleteConsoleCommand(target.id);
    else
        workspace.deleteBlock(target.id);
    refreshViews();
}

void ConsoleController::editBlock(int index) {
    if (!consoleInput) return;
    const auto command = workspace.editBlock(index);
    if (!command) return;
    consoleInput->setText(*command);
    consoleInput->setFocus();
    consoleInput->end(false);
    refreshViews();
}

void ConsoleController::startEditingConsoleCommand(qsizetype index) {
    if (!consoleInput) return;
    const auto entry = workspace.startEditingConsoleCommand(index);
    if (!entry) return;
    consoleInput->setText(*entry);
    consoleInput->setFocus();
    consoleInput->end(false);
    if (consolePromptLabel) consolePromptLabel->setText(workspace.prompt);
}

void ConsoleController::showLatex(qsizetype index) {
    if (const auto tex = workspace.showLatex(index)) QGuiApplication::clipboard()->setText(*tex);
    refreshViews();
}

void ConsoleController::deleteConsoleCommand(qsizetype index) {
    workspace.deleteConsoleCommand(index);
    if (consoleInput) consoleInput->clear();
    refreshViews();
}

void ConsoleController::harvestConsoleDocument() {
    workspace.harvestConsoleDocument();
}

void ConsoleController::replayConsole() {
    workspace.replayConsole();
    refreshViews();
}

bool ConsoleController::activateLink(const QUrl& link) {
    const QString scheme = link.scheme();
    if (scheme == QLatin1String("ostedit")) {
        if (const auto i = indexOfLink(link)) startEditingConsoleCommand(*i);
        return true;
    }
    if (scheme == QLatin1String("ostdel")) {
        if (const auto i = indexOfLink(link)) deleteConsoleCommand(*i);
        return true;
    }
    if (scheme == QLatin1String("osttex")) {
        if (const auto i = indexOfLink(link)) showLatex(*i);
        return true;
    }
    return false;
}

void ConsoleController::insertPlotImage(const QImage& image, const QString& expression) {
    if (image.isNull()) return;
    QTextCursor c(&workspace.document);
    c.setPosition(workspace.safeInsertLocation());
    QTextImageFormat f = imageFormat(workspace.document, image);
    f.setAnchor(true);
    f.setAnchorHref(consoleplots::plotLink(expression));
    c.insertText(QString(QChar::ObjectReplacementCharacter), f);
    c.insertBlock();
    workspace.document.clearUndoRedoStacks();
    workspace.saveConsoleState();
    refreshViews();
}

void ConsoleController::showConsoleCommands() {
    auto* popup = new QDialog(consoleCommandButton ? consoleCommandButton->window() : nullptr, Qt::Popup);
    popup->setObjectName(QStringLiteral("consoleCommandPalette"));
    popup->setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(popup);
    auto* filter = new QLineEdit;
    filter->setPlaceholderText(panelText("Search"));
    auto* list = new QListWidget;
    list->setMinimumSize(520, 360);
    layout->addWidget(filter);
    layout->addWidget(list);
    const auto fill = [list](const QString& query) {
        list->clear();
        for (const CommandHelpRow& row : filterCommandHelp(consoleCommandHelp(), query)) {
            auto* item = new QListWidgetItem(row.example + QStringLiteral("    — ") + row.description);
            item->setData(Qt::UserRole, row.example);
            list->addItem(item);
        }
    };
    fill(QString());
    connect(filter, &QLineEdit::textChanged, popup, fill);
    connect(list, &QListWidget::itemActivated, popup, [this, popup](QListWidgetItem* item) {
        if (consoleInput) {
            consoleInput->setText(item->data(Qt::UserRole).toString());
            consoleInput->setFocus();
        }
        popup->close();
    });
    if (consoleCommandButton)
        popup->move(consoleCommandButton->mapToGlobal(QPoint(0, consoleCommandButton->height())));
    popup->show();
    filter->setFocus();
}

void ConsoleController::showConsoleVariables() {
    QMenu menu;
    for (const VariableMenuItem& item : variablesMenu(workspace.session.consoleEvaluator.vars,
                                                      workspace.session.consoleEvaluator.functions)) {
        if (item.isSeparator()) {
            menu.addSeparator();
            continue;
        }
        QAction* a = menu.addAction(item.title);
        a->setEnabled(item.enabled);
        const QString name = item.name;
        connect(a, &QAction::triggered, this, [this, name] {
            if (consoleInput) consoleInput->insert(name);
        });
    }
    QWidget* anchor = consoleCommandButton ? consoleCommandButton.data() : nullptr;
    menu.exec(anchor ? anchor->mapToGlobal(QPoint(0, anchor->height())) : QCursor::pos());
}

void ConsoleController::openGraphWindow(const QString& expression) {
    if (GraphWindowOpener* graphs = window_.windows().graphs()) graphs->openGraphWindow(expression);
}

void ConsoleController::consoleExport() {
    auto& dialogs = window_.dialogs();
    const QString proposed = consoledoc::defaultFileName(scheduler_.currentDateTime());
    const QString path = dialogs.saveFile
                             ? dialogs.saveFile(window_.window(), proposed, panelText("Save the document"))
                             : QString();
    if (path.isEmpty()) return;
    workspace.session.consoleLog = capture(workspace.document);
    // Only ".nml" keeps the document; any other name gets the Markdown snapshot.
    const bool document = QFileInfo(path).suffix().compare(QLatin1String("nml"), Qt::CaseInsensitive) == 0;
    const Result<bool> written = document
                                     ? workspace.session.saveConsoleDocument(path)
                                     : workspace.session.exportMarkdown(path, scheduler_.currentDateTime());
    if (!written && dialogs.warn) dialogs.warn(window_.window(), written.error().message);
}

void ConsoleController::consoleImport() {
    auto& dialogs = window_.dialogs();
    const QString path = dialogs.openFile ? dialogs.openFile(window_.window()) : QString();
    if (path.isEmpty()) return;
    const Result<bool> read = workspace.session.consoleImport(path);
    if (!read) {
        if (dialogs.warn) dialogs.warn(window_.window(), read.error().message);
        return;
    }
    workspace.loadDocument(workspace.session.consoleLog);
    refreshViews();
}

void ConsoleController::consoleQuickSave() {
    workspace.session.consoleLog = capture(workspace.document);
    const auto saved = workspace.session.consoleQuickSave();
    if (!saved) {
        consoleExport();
        return;
    }
    auto& dialogs = window_.dialogs();
    if (!*saved && dialogs.warn) dialogs.warn(window_.window(), saved->error().message);
}

// ---------------------------------------------------------------- completion

void ConsoleController::showSuggestions(QWidget* anchor, QPoint at) {
    if (!completion.isShown() || !anchor) {
        if (suggestList) suggestList->hide();
        return;
    }
    if (!suggestList) {
        suggestList = new QListWidget(anchor->window());
        suggestList->setObjectName(QStringLiteral("consoleSuggestions"));
        suggestList->setFocusPolicy(Qt::NoFocus);
        suggestList->setWindowFlags(Qt::ToolTip);
        connect(suggestList, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
            completion.selectedRow = suggestList->row(item);
            completion.browsed = true;
            if (completion.target == CompletionPopup::Target::InputLine && consoleInput) {
                QString text = consoleInput->text();
                qsizetype caret = consoleInput->cursorPosition();
                completion.accept(text, caret);
                consoleInput->setText(text);
                consoleInput->setCursorPosition(int(caret));
            }
            hideSuggestions();
        });
    }
    suggestList->clear();
    for (const CompletionCandidate& c : completion.items)
        suggestList->addItem(c.name + QStringLiteral("   ") + c.note);
    if (completion.selectedRow) suggestList->setCurrentRow(int(*completion.selectedRow));
    const int rows = completionVisibleRows(completion.items.size());
    suggestList->setVerticalScrollBarPolicy(
        completionNeedsScroller(completion.items.size()) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    suggestList->resize(360, rows * 22 + 6);
    suggestList->move(anchor->mapToGlobal(at));
    suggestList->show();
}

void ConsoleController::updateSuggestions() {
    if (!consoleInput) return;
    const QString prefix = currentCompletionPrefix(consoleInput->text(), consoleInput->cursorPosition());
    completion.present(consoleCompletions(prefix, workspace.session.consoleEvaluator.vars,
                                          workspace.session.consoleEvaluator.functions),
                       CompletionPopup::Target::InputLine);
    showSuggestions(consoleInput, QPoint(0, -completionVisibleRows(completion.items.size()) * 22 - 8));
}

void ConsoleController::updateDocumentSuggestions() {
    if (!consoleOutput) return;
    const QTextCursor c = consoleOutput->textCursor();
    const QTextBlock block = c.block();
    completion.present(documentCompletions(block.text(), c.position() - block.position(),
                                           workspace.session.consoleEvaluator.vars,
                                           workspace.session.consoleEvaluator.functions),
                       CompletionPopup::Target::Document);
    const QRect r = consoleOutput->cursorRect();
    showSuggestions(consoleOutput->viewport(), r.bottomLeft() + QPoint(0, 4));
}

void ConsoleController::hideSuggestions() {
    completion.hide();
    if (suggestList) suggestList->hide();
}

bool ConsoleController::completionKey(QKeyEvent* event, bool document) {
    const CompletionKey key = completionKeyOf(event);
    if (key == CompletionKey::Other) return false;
    if (document) {
        if (!consoleOutput || !completion.isShown()) return false;
        QTextCursor c = consoleOutput->textCursor();
        const QTextBlock block = c.block();
        QString text = block.text();
        qsizetype caret = c.position() - block.position();
        const QString before = text;
        const bool handled = completion.documentKey(key, text, caret);
        if (handled && text != before &&
            !touchesProtected(workspace.document, block.position(), block.length() - 1)) {
            c.setPosition(block.position());
            c.setPosition(block.position() + block.length() - 1, QTextCursor::KeepAnchor);
            c.insertText(text);
            c.setPosition(block.position() + int(caret));
            consoleOutput->setTextCursor(c);
        }
        showSuggestions(consoleOutput->viewport(), consoleOutput->cursorRect().bottomLeft() + QPoint(0, 4));
        return handled;
    }
    if (!consoleInput) return false;
    QString text = consoleInput->text();
    qsizetype caret = consoleInput->cursorPosition();
    if (completion.inputLineKey(key, text, caret)) {
        consoleInput->setText(text);
        consoleInput->setCursorPosition(int(caret));
        if (completion.isShown())
            showSuggestions(consoleInput,
                            QPoint(0, -completionVisibleRows(completion.items.size()) * 22 - 8));
        else if (suggestList)
            suggestList->hide();
        return true;
    }
    if (suggestList && !completion.isShown()) suggestList->hide();
    if (key == CompletionKey::Up || key == CompletionKey::Down) {
        QString line = text;
        if (historyKey(key, workspace.session.consoleHistory, workspace.session.consoleHistoryIdx, line)) {
            consoleInput->setText(line);
            return true;
        }
    }
    if (key == CompletionKey::Return) {
        consoleSubmit();
        return true;
    }
    return false;
}

bool ConsoleController::eventFilter(QObject* watched, QEvent* event) {
    if (watched == consoleInput && event->type() == QEvent::KeyPress)
        return completionKey(static_cast<QKeyEvent*>(event), false);
    return QObject::eventFilter(watched, event);
}

void registerConsoleMode(ModeBuilderTable& table, ConsolePanelHooks hooks,
                         std::shared_ptr<const ConsolePlotImages> plots, const QString& storeFolder) {
    ModeBuilder b;
    // One store for every window's console: it lives while one of them does.
    auto shared = std::make_shared<std::weak_ptr<ConsoleStore>>();
    b.build = [hooks = std::move(hooks), plots = std::move(plots), storeFolder,
               shared](CalculatorWindowController& window, CalculatorWindowParts& parts, QWidget* body) {
        std::shared_ptr<ConsoleStore> store;
        if (!storeFolder.isEmpty()) {
            store = shared->lock();
            if (!store)
                *shared = store = std::make_shared<ConsoleStore>(storeFolder, ConsoleStore::Ended::readAside);
        }
        ConsoleController::of(window, parts.evaluator, hooks, plots, std::move(store)).buildConsoleBody(body);
    };
    b.leave = [](CalculatorWindowController& window, CalculatorWindowParts&) {
        if (ConsoleController* console = ConsoleController::find(window)) console->hideSuggestions();
    };
    table.add(CalcMode::console, std::move(b));
}

} // namespace tovrika
