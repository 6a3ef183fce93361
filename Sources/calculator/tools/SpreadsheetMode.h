#pragma once
// The spreadsheet mode: the bundle's spreadsheet page in a web view with its script bridge.
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QWebEngineView>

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

private:
    QPointer<CalculatorWindowController> target_;
    ToolDialogs& dialogs_;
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
    // The persistent profile every spreadsheet page shares, so its stored cells survive restarts.
    static QWebEngineProfile* profile();

private:
    // Hidden until the page's renderer ends; then it stands in for the view and offers to reload.
    void addStoppedNotice(QWidget* body, QWebEngineView* view, const QUrl& url);

    CalculatorWindowController& window_;
    ToolDialogs& dialogs_;
    QPointer<QWebEngineView> tableWeb_;
};

} // namespace tovrika
