#pragma once
// One calculator window: the mode zone with its two rows, the body of the current mode and the
// theme button, wired to the window's parts (keypad state, history, interpreter: made beforehand,
// CalculatorWindowParts), which it hands to the mode builders and to nobody else. Open windows live
// in CalculatorWindows. Each mode's body comes from its builder in ModeBuilderTable; the keypad
// modes' builder is in KeypadBody.cpp and the theme button in CalculatorSkinToggle.cpp.
#include "app/CalcTheme.h"
#include "calculator/window/CalculatorTheme.h"
#include "calculator/window/CalculatorWindowParts.h"
#include "calculator/window/CalculatorWindowServices.h"
#include "calculator/window/ModeRows.h"
#include "platform/NotificationCenter.h"

#include <QLineEdit>
#include <QMainWindow>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QVBoxLayout>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAbstractButton;
class QKeyEvent;
class QLabel;
class QToolButton;

namespace tovrika {

class DraggableSegmentedControl;

class CalculatorWindowController : public QObject {
    Q_OBJECT
public:
    using Mode = CalcMode;

    // The modal panels: those of the windows' owner, so tests answer the panels of windows they
    // did not make.
    using Dialogs = CalculatorDialogs;
    Dialogs& dialogs() const;

    // Windows are made by CalculatorWindows::open(), which lists them; the parts live at least
    // as long as the window.
    CalculatorWindowController(CalculatorWindowHost& windows, std::shared_ptr<CalculatorWindowParts> parts);
    ~CalculatorWindowController() override;

    CalculatorWindowHost& windows() const { return windows_; }
    QMainWindow* window() const { return window_; }
    Mode mode() const { return mode_; }

    // --- mode rows ---
    // Shows the mode's body and marks its segment, without remembering it for the next start as
    // a choice in the rows does.
    void showMode(Mode mode);
    void selectMode(DraggableSegmentedControl* sender); // the rows' action
    void syncModeSegments();
    std::optional<ModeSlot> modeSlot(const QPointF& windowPoint) const;
    // A drag ended on another slot: swap, save, relabel, re-mark.
    void dropModeSlot(ModeSlot from, ModeSlot to);
    const ModeRows& modeRows() const { return rows_; }
    DraggableSegmentedControl* segTop() const { return segTop_; }
    DraggableSegmentedControl* segBottom() const { return segBottom_; }
    QWidget* body() const { return body_; }

    // --- keypad (KeypadBody.cpp) ---
    // Takes the display and the indicator line (window fields) out of the body before it goes.
    void detachKeypadViews();
    void input(const QString& key);
    void press(QAbstractButton* sender);
    void refreshDisplay();
    void mirrorToFormulaField();
    void formulaEntered();
    // A key typed into the formula field over a mirrored result starts a new expression.
    void startNewFormulaOnTyping(const QKeyEvent* event);
    bool handleKey(QKeyEvent* event);
    void vatRateChanged();
    double vatRate() const;
    QLabel* displayField() const { return displayField_; }
    QLabel* memoryLabel() const { return memoryLabel_; }
    QLineEdit* formulaField() const { return formulaField_; }
    QLineEdit* vatField() const { return vatField_; }
    CalcSkinnedButton* degButton() const { return degButton_; }
    QWidget* keyGrid() const { return keyGrid_; }

    // --- theme ---
    void applyCalculatorSkin(bool replayLog);
    void systemAppearanceChanged();
    QToolButton* skinToggleButton() const;

    // --- life ---
    void newWindowForTab();
    void windowWillClose();

Q_SIGNALS:
    // After the skin was applied: the modes that draw on their own (the spreadsheet page) follow.
    void skinApplied(bool light);

private:
    friend class KeypadBody; // builds the keypad modes' body around the window's display fields

    void buildChrome();
    void rebuildBody();
    void installKeyMonitor();
    bool eventFilter(QObject* watched, QEvent* event) override;

    CalculatorWindowHost& windows_;
    platform::Defaults& defaults_;
    std::shared_ptr<CalculatorWindowParts> parts_;
    QPointer<QMainWindow> window_;
    ModeRows rows_;
    Mode mode_ = Mode::simple;
    DraggableSegmentedControl* segTop_ = nullptr;
    DraggableSegmentedControl* segBottom_ = nullptr;
    QWidget* body_ = nullptr;
    std::optional<CalcMode> shownMode_; // whose builder filled the body
    QLabel* displayField_ = nullptr;
    QLabel* memoryLabel_ = nullptr;
    QPointer<QLineEdit> formulaField_;
    QPointer<QLineEdit> vatField_;
    QPointer<CalcSkinnedButton> degButton_;
    QPointer<QWidget> keyGrid_;
    class CalculatorSkinToggle* skinToggle_ = nullptr; // at the right end of the title strip
    QString lastMirroredFormula;
    bool keyMonitorInstalled_ = false;
    platform::ObserverToken themeObserver_ = 0;
};

} // namespace tovrika
