#pragma once
// The bar's window: a dock along the bottom of the first screen with the start button, the
// application buttons, the tray, the clock and the two show-desktop strips.
#include "taskbar/ButtonDrag.h"
#include "taskbar/TaskbarComponents.h"
#include "taskbar/TaskbarView.h"
#include "taskbar/view/BarButtons.h"

#include <QColor>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QWidget>
#include <functional>
#include <memory>

class QHBoxLayout;

namespace tovrika {

class TaskbarComponents;

// An application dropped on the bar is pinned: the bar's drag-and-drop events, taken before it.
class BundleDrop : public QObject {
public:
    BundleDrop(QObject* parent, AppRow& row) : QObject(parent), row_(row) {}
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    AppRow& row_;
};

// An application button's menu from its entries; a pick goes to the row.
QMenu* buildAppMenu(QWidget* parent, AppRow& row, const QList<AppMenuItem>& items);

class TaskbarBar : public QWidget, public TaskbarView {
    Q_OBJECT
public:
    explicit TaskbarBar(TaskbarComponents& parts);
    ~TaskbarBar() override;

    void build(const QRectF& frame, int barHeight) override;
    void close() override;
    void setFrame(const QRectF& frame) override;
    bool isShown() const override;
    void setShown(bool shown) override;
    void setStackedAbove(std::optional<quint64> window) override;
    QRectF frame() const override;
    void setRow(const QList<RowEntry>& row) override;
    void updateButton(int rowIndex, const AppButton& button) override;
    void setTray(const QList<TrayItem>& items) override;
    void setBadge(int rowIndex, const std::optional<QString>& badge) override;
    void setClockText(const QString& text) override;
    void applyHover(const QPointF& global) override;
    std::optional<QString> tooltipAt(const QPointF& global) const override;
    QSizeF tooltipTextSize(const QString& text) const override;
    void showTooltip(const QString& text, const QRectF& frame) override;
    void hideTooltip() override;
    bool popupOpen() const override;
    std::optional<QRectF> trayButtonRect(const QString& key) const override;
    QList<std::pair<qint64, QRectF>> appButtonRects() const override;
    bool popUpTrayMenu(int trayIndex, const TrayMenu& menu, double gap) override;
    bool popUpShellMenu(int trayIndex, QObject* menu, double gap) override;
    QList<std::pair<int, QRectF>> trayArrangement() const override;
    void arrangeTray(const QList<int>& order) override;
    void setStartButtonPressed(bool pressed) override;
    std::optional<QRectF> startButtonRect() const override;
    std::optional<QRectF> clockRect() const override;
    void setStartButtonImage(const QImage& image) override;

    // For tests and the x11 check.
    QList<QWidget*> rowWidgets() const { return rowWidgets_; }
    QList<TaskbarIconButton*> trayButtons() const { return trayButtons_; }
    HoverButton* startButton() const { return start_; }
    QWidget* tooltipWindow() const { return tip_.get(); }

    // The application buttons' drag steps and end, their menus (TaskbarButtons.cpp).
    void handleIconDrag(TaskbarIconButton* button, const QPointF& windowPos);
    void finishIconDrag(TaskbarIconButton* button);
    QList<taskbar::DragSlot> dragSlots() const;
    // Pops the suite's status menu up above `anchor`, left-aligned with it, its bottom `gap`
    // points above the anchor's top. False when there is no status menu or the anchor is hidden.
    bool popUpStatusMenuAbove(QWidget* anchor, double gap = 6);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void configureAppButton(TaskbarIconButton* button, const AppButton& app);

    TaskbarComponents& parts_;
    platform::Appearance* appearance_;
    platform::DockWindows* docks_;
    int height_ = 40;
    QHBoxLayout* rowLayout_ = nullptr;
    QHBoxLayout* trayLayout_ = nullptr;
    HoverButton* start_ = nullptr;
    HoverButton* leftStrip_ = nullptr;
    HoverButton* rightStrip_ = nullptr;
    QLabel* clock_ = nullptr;
    QList<QWidget*> rowWidgets_; // in the order they stand, which a drag changes as it goes
    QList<QWidget*> rowEntries_; // in the row's order, which the row's updates are numbered in
    QList<TaskbarIconButton*> trayButtons_;
    std::unique_ptr<QWidget> tip_;
    bool docked_ = false;
};

// The widget bar and its popups, for a panel to be made with.
TaskbarParts taskbarBarParts();

} // namespace tovrika
