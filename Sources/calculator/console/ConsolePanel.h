#pragma once
// The console mode ("MAT LAB") of a calculator window: the controller that keeps the console's
// document and state for the window's lifetime, and the panel it builds into the mode's body on
// every switch to the mode: tool rows, the document view, the command input with completion and
// the command palette.
#include "calculator/console/Completion.h"
#include "calculator/console/ConsoleLinks.h"
#include "calculator/console/ConsoleTextView.h"
#include "calculator/console/ConsoleWorkspace.h"
#include "platform/Scheduler.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QObject>
#include <QPointer>
#include <QPushButton>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

namespace tovrika {

class CalculatorWindowController;

namespace platform {
class Defaults;
class Workspace;
} // namespace platform

// What the other console parts plug into the panel (ConsoleModules). Each hook may stay empty: its button
// then does the plain thing (or is hidden, for the paper, graph and formula buttons).
struct ConsolePanelHooks {
    // Console links ("ostedit://", "ostdel://", "osttex://", "ostins…", "ostplot://…"): the href
    // as written in the document and the clicked character.
    std::function<bool(class ConsoleController&, const QString& href, int index)> activateLink;
    // Formatting of the document at its selection or caret.
    std::function<void(class ConsoleController&, int alignTag)> setAlign;
    std::function<void(class ConsoleController&, const QString& action)> format; // "bold", "italic", ...
    std::function<void(class ConsoleController&)> toggleFormulas, cyclePaper, cycleGraphTheme;
    // Sets the titles of the formula, paper and graph buttons.
    std::function<void(class ConsoleController&)> refreshButtons;
    std::function<void(class ConsoleController&)> applyDocumentPaper;
    std::function<void(class ConsoleController&)> widthChanged;
};

class ConsoleController : public QObject, public ConsoleLinkActions {
    Q_OBJECT
public:
    // The window's console, made on first use over the window's interpreter with these hooks, plot
    // images and saved-state store.
    static ConsoleController& of(CalculatorWindowController& window, ScriptEvaluator& evaluator,
                                 const ConsolePanelHooks& hooks = {},
                                 std::shared_ptr<const ConsolePlotImages> plots = {},
                                 std::shared_ptr<ConsoleStore> store = {});
    // The console the mode made in this window; null before its first build.
    static ConsoleController* find(CalculatorWindowController& window);
    static ConsoleController& of(CalculatorWindowController& window) { return *find(window); }
    ConsoleController(CalculatorWindowController& window, ScriptEvaluator& evaluator, ConsolePanelHooks hooks,
                      std::shared_ptr<const ConsolePlotImages> plots,
                      std::shared_ptr<ConsoleStore> store = {});
    ~ConsoleController() override;

private:
    platform::Defaults& defaults_;
    platform::Scheduler& scheduler_;
    platform::Workspace& desktop_;
    std::shared_ptr<const ConsolePlotImages> plots_; // before the workspace that draws with them

public:
    ConsoleWorkspace workspace;
    CalculatorWindowController& window() const { return window_; }
    // The platform services of the windows, for the plugged-in parts.
    platform::Defaults& defaults() const { return defaults_; }
    platform::Scheduler& scheduler() const { return scheduler_; }
    platform::Workspace& desktop() const { return desktop_; }
    // The window's own appearance (the document's paper may show another).
    bool windowLight = true;

    // Builds the panel into the body (which has a vertical box layout).
    void buildConsoleBody(QWidget* body);

    // The views of the current build; null while another mode is shown.
    QPointer<ConsoleTextView> consoleOutput;
    QPointer<QLineEdit> consoleInput;
    QPointer<QLabel> consolePromptLabel;
    QPointer<QPushButton> consoleCommandButton;
    QPointer<QPushButton> consoleFormulaToggle, consolePaperButton, consoleGraphButton;
    // The workspace's notice above the document; hidden while there is none.
    QPointer<QLabel> consoleNotice;

    // Actions of the controls.
    void consoleSubmit();
    void consoleClearContext();
    void consoleClearProject();
    void consoleDeleteBlock(const ConsoleTextView::DeleteTarget& target);
    void editBlock(int index) override;
    void startEditingConsoleCommand(qsizetype index) override;
    void showLatex(qsizetype index) override;
    void deleteConsoleCommand(qsizetype index) override;
    void harvestConsoleDocument() override;
    void replayConsole() override;
    // Through the windows' graph opener; nothing without one.
    void openGraphWindow(const QString& expression) override;
    // The default handling of the console's own links when no link module is plugged in.
    bool activateLink(const QUrl& link);
    // Inserts a plot image at the caret (or the end) as a plain image; plot modules call this.
    void insertPlotImage(const QImage& image, const QString& expression);
    void showConsoleCommands();
    void showConsoleVariables();
    void consoleExport();
    void consoleImport();
    void consoleQuickSave();

    // The completion pop-up of the input line and the document's "!" lines.
    CompletionPopup completion;
    QPointer<QListWidget> suggestList;
    void updateSuggestions();
    void updateDocumentSuggestions();
    void hideSuggestions();
    bool completionKey(QKeyEvent* event, bool document);

    // After an operation: the view's caret, the prompt and the pop-up follow the workspace.
    void refreshViews();
    void refreshNotice();

    // A skin change rewrites the saved copy this long after the last one, so a restore shows the
    // new look without saving on every step of a quick succession.
    static constexpr double kSkinSaveDelay = 0.5;

private:
    void saveAfterSkinChange();

    const ConsolePanelHooks hooks_;
    std::optional<platform::TimerId> skinSave_;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showSuggestions(QWidget* anchor, QPoint at);

    CalculatorWindowController& window_;
};

// The console mode with the hooks its panels get and the plot images its workspaces draw with.
// With a store folder, the consoles of all windows save into one ConsoleStore there; without,
// into the defaults alone.
void registerConsoleMode(class ModeBuilderTable& table, ConsolePanelHooks hooks,
                         std::shared_ptr<const ConsolePlotImages> plots, const QString& storeFolder = {});

} // namespace tovrika
