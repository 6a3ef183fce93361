#pragma once
// A calculator window's calculation history and its panel, with the panel's row buttons.
#include "calculator/window/CalculationHistory.h"

#include <QAbstractButton>
#include <QList>
#include <QObject>
#include <QPalette>
#include <QPointer>
#include <functional>

class QVBoxLayout;

namespace tovrika {

// A borderless, right-aligned text button in the palette's colours. A text too long for the
// button first gets a smaller font, down to minimumPointSize, and then loses its end: the leading
// digits of a number are the ones that matter.
class HistoryButton : public QAbstractButton {
public:
    static constexpr double minimumPointSize = 9;

    HistoryButton(const QString& text, QPalette::ColorRole role, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // What the button draws at its current width, and in which font.
    QString shownText() const;
    QFont shownFont() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPalette::ColorRole role_;
};

class KeypadCalculator;
struct CalculatorDialogs;
namespace platform {
class Defaults;
class Scheduler;
} // namespace platform

// The window's history: the list, the panel column of the keypad modes, recall into the keypad,
// clear, export and import. The list lives as long as the window; the panel with the body.
class CalculationHistoryPanel : public QObject {
public:
    // Recalls into `keypad`; keeps the list in `defaults`; asks through the window's dialogs over
    // its window, both looked up when needed since tests answer the panels after the window is made.
    CalculationHistoryPanel(KeypadCalculator& keypad, platform::Defaults& defaults,
                            platform::Scheduler& scheduler, std::function<CalculatorDialogs&()> dialogs,
                            std::function<QWidget*()> window);

    QList<HistoryEntry> entries;
    void add(const HistoryEntry& entry);

    // The panel column (title, load/save/clear buttons and the rows), made for a new body.
    QWidget* buildPanel();
    void refresh();
    void recallResult(int index);
    void recallExpression(int index);
    void clearHistory();
    void exportHistory();
    void importHistory();

private:
    KeypadCalculator& keypad_;
    platform::Defaults& defaults_;
    platform::Scheduler& scheduler_; // the export's file name carries the time
    std::function<CalculatorDialogs&()> dialogs_;
    std::function<QWidget*()> window_;
    QPointer<QVBoxLayout> rows_;
};

} // namespace tovrika
