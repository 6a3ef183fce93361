#pragma once
// The spreadsheet mode: the bundle's spreadsheet page in a web view with its script bridge.
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QWebEngineView>
#include <memory>

class QEventLoop;
class QTemporaryDir;
class QWebEnginePage;
class QWebEngineProfile;

namespace tovrika {

class CalculatorWindowController;
class ModeBuilderTable;
struct ToolDialogs;

// The page's open and save panels are `dialogs`; they must outlive the table.
void registerSpreadsheetMode(ModeBuilderTable& table, ToolDialogs& dialogs);

// The page's "bridge" message handler, published to the page through a web channel. It holds
// its window weakly: a message that arrives after the window has gone is dropped.
class SpreadsheetBridgeObject : public QObject {
    Q_OBJECT
public:
    SpreadsheetBridgeObject(CalculatorWindowController* target, ToolDialogs& dialogs,
                            QObject* parent = nullptr);
    Q_INVOKABLE void postMessage(const QVariant& message);

Q_SIGNALS:
    // The page has ended in order, as SpreadsheetPages asked it to.
    void ended();

private:
    QPointer<CalculatorWindowController> target_;
    ToolDialogs& dialogs_;
};

// The spreadsheet page's view. Its slots are the Edit menu's commands (MainMenu::toFocus finds
// them while the page has the focus): they act on the grid as its own keys do, and on the field of
// a cell while one is edited. The menu's keys go to the page as keys, after those typed before
// them: a command run beside them could reach the grid before a cell's field had opened.
class SpreadsheetView : public QWebEngineView {
    Q_OBJECT
public:
    using QWebEngineView::QWebEngineView;

protected:
    bool event(QEvent* e) override;

public Q_SLOTS:
    void undo() { command(QStringLiteral("undo")); }
    void redo() { command(QStringLiteral("redo")); }
    void cut() { command(QStringLiteral("cut")); }
    void copy() { command(QStringLiteral("copy")); }
    void paste() { command(QStringLiteral("paste")); }
    void selectAll() { command(QStringLiteral("selectAll")); }

private:
    void command(const QString& name);
};

// Every spreadsheet page of the process and the profile they share. A page outlives its view until
// it has ended in order: it keeps what it still has to keep and clears the mark it holds while it
// shows a workbook it has not drawn yet. A page whose renderer went with the mark still there would
// count as one that workbook stopped, and the next page would set the workbook aside.
class SpreadsheetPages : public QObject {
    Q_OBJECT
public:
    // Made at the first call as a child of the application, which it outlives only as long as
    // the application's destruction takes; its pages go before the profile they use.
    static SpreadsheetPages& instance();
    ~SpreadsheetPages() override;

    // The persistent profile every spreadsheet page shares, so the workbook the page keeps in it
    // survives restarts.
    QWebEngineProfile* profile() const { return profile_; }
    // Takes `page`, whose bridge is `bridge`: it ends in order when `view` goes, and at quit.
    void adopt(QWebEnginePage* page, QWebEngineView* view, SpreadsheetBridgeObject* bridge);
    // How long a page whose view has gone may take to end; one that has not answered by then
    // hangs and goes with its mark. Tests shorten it.
    void setEndWait(int ms) { endWait_ = ms; }
    // The folder of the pages' storage when it cannot be written, empty otherwise: the pages then
    // use a copy of it for this run, and say so.
    QString readOnlyFolder() const { return readOnly_; }

private:
    enum class Phase { shown, ending, ended };
    SpreadsheetPages();
    void end(QWebEnginePage* page);
    void hasEnded(QWebEnginePage* page);
    // At quit every page ends, the program waiting a moment for them.
    void endAll();

    // `kept`, or a copy of it for this run when it cannot be written.
    QString storageFor(const QString& kept);

    QString readOnly_;
    std::unique_ptr<QTemporaryDir> copy_;
    QWebEngineProfile* profile_ = nullptr;
    QHash<QWebEnginePage*, Phase> phases_;
    QEventLoop* quitting_ = nullptr;
    int endWait_ = 60000;
};

// One window's spreadsheet state: the last page built, which outlives mode switches.
class SpreadsheetState : public QObject {
    Q_OBJECT
public:
    // Made at the first call with these panels; they must outlive the window.
    static SpreadsheetState& of(CalculatorWindowController& window, ToolDialogs& dialogs);
    SpreadsheetState(CalculatorWindowController& window, ToolDialogs& dialogs);

    void buildBody(QWidget* body);
    void handleMessage(const QVariant& message);
    QWebEngineView* tableWeb() const { return tableWeb_; }

private:
    // Hidden until the page's renderer ends; then it stands in for the view and offers to reload.
    void addStoppedNotice(QWidget* body, QWebEngineView* view, const QUrl& url);
    // Over the view until its page has loaded: the web engine's first start takes seconds.
    void addLoadingNotice(QWidget* body, QWebEngineView* view);

    CalculatorWindowController& window_;
    ToolDialogs& dialogs_;
    QPointer<QWebEngineView> tableWeb_;
};

} // namespace tovrika
