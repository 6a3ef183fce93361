#pragma once
// The bar's window: a dock along the bottom of the first screen with the start button, the
// application buttons, the tray, the clock and the two show-desktop strips.
#include "taskbar/TaskbarView.h"

#include <QColor>
#include <QLabel>
#include <QPushButton>
#include <QWidget>
#include <memory>

class QHBoxLayout;

namespace tovrika {

class TaskbarPanel;

// A flat button whose background shows the press colour while pressed, else the hover colour
// while `hovering`, else its base colour.
class HoverButton : public QPushButton {
    Q_OBJECT
public:
    explicit HoverButton(QWidget* parent = nullptr);
    std::optional<QColor> baseBackgroundColor;
    QColor hoverColor = QColor(127, 127, 127, 56);
    QColor pressColor = QColor(127, 127, 127, 90);
    bool hovering = false;
    int cornerRadius = 8;
    // The tooltip the bar shows itself (Qt's own tooltips stay off).
    QString tip;
    QColor currentBackground() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

class TaskbarIconButton : public HoverButton {
    Q_OBJECT
public:
    explicit TaskbarIconButton(QWidget* parent = nullptr);
    QString trayKey;
    QString bundlePath;
    std::optional<qint64> pid;
    QString ncClientId;
    bool isPinnedSection = false;
    bool running = false;
    bool active = false;
    QImage picture; // drawn at the button's centre
    QColor tint;    // applied to symbol pictures
    double pictureSide = 0;

    std::optional<QString> badgeValue;
    void setBadge(const std::optional<QString>& value);
    // The pill's rectangle in the button, when there is a badge.
    std::optional<QRect> badgeRect() const;
    QString badgeText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

class TaskbarBar : public QWidget, public TaskbarView {
    Q_OBJECT
public:
    explicit TaskbarBar(TaskbarPanel& panel);
    ~TaskbarBar() override;

    void build(const QRectF& frame, int barHeight) override;
    void close() override;
    void setFrame(const QRectF& frame) override;
    bool isShown() const override;
    void setShown(bool shown) override;
    QRectF frame() const override;
    void setRow(const QList<RowEntry>& row) override;
    void setTray(const QList<TrayItem>& items) override;
    void setBadge(int rowIndex, const std::optional<QString>& badge) override;
    void setClockText(const QString& text) override;
    void applyHover(const QPointF& global) override;
    std::optional<QString> tooltipAt(const QPointF& global) const override;
    QSizeF tooltipTextSize(const QString& text) const override;
    void showTooltip(const QString& text, const QRectF& frame) override;
    void hideTooltip() override;
    std::optional<QRectF> trayButtonRect(const QString& key) const override;
    QList<std::pair<qint64, QRectF>> appButtonRects() const override;
    void setStartButtonPressed(bool pressed) override;
    std::optional<QRectF> startButtonRect() const override;
    void setStartButtonImage(const QImage& image) override;

    // For tests and the x11 check.
    QList<QWidget*> rowWidgets() const { return rowWidgets_; }
    QList<TaskbarIconButton*> trayButtons() const { return trayButtons_; }
    HoverButton* startButton() const { return start_; }
    QLabel* clockLabel() const { return clock_; }
    QWidget* tooltipWindow() const { return tip_.get(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect toQt(const QRectF& global) const;
    QRectF toGlobal(const QRect& qt) const;
    QPoint toQtPoint(const QPointF& global) const;
    QImage appIcon(const AppButton& b, int side) const;

    TaskbarPanel& panel_;
    int height_ = 40;
    QHBoxLayout* rowLayout_ = nullptr;
    QHBoxLayout* trayLayout_ = nullptr;
    HoverButton* start_ = nullptr;
    HoverButton* leftStrip_ = nullptr;
    HoverButton* rightStrip_ = nullptr;
    QLabel* clock_ = nullptr;
    QList<QWidget*> rowWidgets_;
    QList<TaskbarIconButton*> trayButtons_;
    std::unique_ptr<QWidget> tip_;
    bool docked_ = false;
};

// Installs the widget bar as the panel's view.
void installTaskbarBar();

} // namespace tovrika
