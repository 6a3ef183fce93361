#pragma once
// A free-standing function graph window: formula, x interval, Plot button, error line and plot.
// Any number can be open; each stays listed in its GraphWindows until its window closes.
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

class GraphWindows;
class Settings;

namespace platform {
class ApplicationHost;
class Screens;
} // namespace platform

class GraphWindowController : public QObject {
    Q_OBJECT
public:
    // Windows are made by GraphWindows::openNew(), which lists them.
    GraphWindowController(GraphWindows& windows, Settings& settings);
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

    GraphWindows* windows_; // none once the window has closed and left the list
    Settings& settings_;    // its calculator theme skins the window
    QPointer<QWidget> window_;
    QLineEdit* exprField_ = nullptr;
    QLineEdit* xminField_ = nullptr;
    QLineEdit* xmaxField_ = nullptr;
    QPushButton* plotButton_ = nullptr;
    GraphPlotView* plotView_ = nullptr;
    QLabel* statusLabel_ = nullptr;
    platform::ObserverToken settingsObserver_ = 0;
};

// The graph windows of this process, and the calculator windows' way to them. Made once by the
// program; closes the windows still open when it goes.
class GraphWindows : public GraphWindowOpener {
public:
    // New windows open centred on the main one of `screens`, with the program brought to the front.
    GraphWindows(Settings& settings, platform::Screens& screens, platform::ApplicationHost& app)
        : settings_(settings), screens_(screens), app_(app) {}
    ~GraphWindows() override;
    GraphWindows(const GraphWindows&) = delete;
    GraphWindows& operator=(const GraphWindows&) = delete;

    void openGraphWindow(const QString& expression) override { openNew(expression); }
    // Opens one more window plotting the expression, centred on the main screen, in front.
    GraphWindowController* openNew(const QString& initial);
    // Oldest first.
    const std::vector<GraphWindowController*>& open() const { return open_; }

private:
    friend class GraphWindowController; // leaves the list when its window closes
    void forget(GraphWindowController* controller);

    Settings& settings_;
    platform::Screens& screens_;
    platform::ApplicationHost& app_;
    std::vector<GraphWindowController*> open_;
};

} // namespace tovrika
