#pragma once
// A free-standing function graph window: formula, x interval, Plot button, error line and plot.
// Any number can be open; each stays alive in open() until its window closes.
#include "calculator/graph/GraphPlotView.h"
#include "calculator/window/CalculatorWindowServices.h"
#include "platform/NotificationCenter.h"

#include <QObject>
#include <QPointer>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace tovrika {

class Settings;

class GraphWindowController : public QObject {
    Q_OBJECT
public:
    // Opens one more window plotting the expression, centred on the main screen, in front.
    static GraphWindowController* openNew(Settings& settings, const QString& initial);
    static const std::vector<GraphWindowController*>& open();

    explicit GraphWindowController(Settings& settings);
    ~GraphWindowController() override;

    QWidget* window() const { return window_; }
    QLineEdit* exprField() const { return exprField_; }
    QLineEdit* xminField() const { return xminField_; }
    QLineEdit* xmaxField() const { return xmaxField_; }
    QPushButton* plotButton() const { return plotButton_; }
    GraphPlotView* plotView() const { return plotView_; }
    QLabel* statusLabel() const { return statusLabel_; }

    void replot();
    void calcThemeChanged();
    void windowWillClose();

private:
    void buildUI();

    Settings& settings_; // its calculator theme skins the window
    QPointer<QWidget> window_;
    QLineEdit* exprField_ = nullptr;
    QLineEdit* xminField_ = nullptr;
    QLineEdit* xmaxField_ = nullptr;
    QPushButton* plotButton_ = nullptr;
    GraphPlotView* plotView_ = nullptr;
    QLabel* statusLabel_ = nullptr;
    platform::ObserverToken settingsObserver_ = 0;
};

// The calculator window's way to the graph windows.
class GraphWindows : public GraphWindowOpener {
public:
    explicit GraphWindows(Settings& settings) : settings_(settings) {}
    void openGraphWindow(const QString& expression) override {
        GraphWindowController::openNew(settings_, expression);
    }

private:
    Settings& settings_;
};

} // namespace tovrika
