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

void registerSpreadsheetMode(ModeBuilderTable& table);

// The page's "bridge" message handler, published to the page through a web channel. It holds
// its window weakly: a message that arrives after the window has gone is dropped.
class SpreadsheetBridgeObject : public QObject {
    Q_OBJECT
public:
    explicit SpreadsheetBridgeObject(CalculatorWindowController* target, QObject* parent = nullptr);
    Q_INVOKABLE void postMessage(const QVariant& message);

private:
    QPointer<CalculatorWindowController> target_;
};

// One window's spreadsheet state: the last page built, which outlives mode switches.
class SpreadsheetState : public QObject {
    Q_OBJECT
public:
    static SpreadsheetState& of(CalculatorWindowController& window);
    explicit SpreadsheetState(CalculatorWindowController& window);

    void buildBody(QWidget* body);
    void handleMessage(const QVariant& message);
    QWebEngineView* tableWeb() const { return tableWeb_; }
    // The persistent profile every spreadsheet page shares, so its stored cells survive restarts.
    static QWebEngineProfile* profile();

private:
    CalculatorWindowController& window_;
    QPointer<QWebEngineView> tableWeb_;
};

} // namespace tovrika
