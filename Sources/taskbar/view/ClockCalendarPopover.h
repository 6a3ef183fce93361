#pragma once
#include "taskbar/TaskbarParts.h"
// The calendar popover above the bar's clock: the full date, a month calendar drawn 1.6 times its
// normal size, and links to the calendar, the calculator and the date settings. It closes itself
// on a click outside it.
#include "taskbar/TaskbarPopups.h"

#include <QWidget>

class QCalendarWidget;
class QLabel;
class QPushButton;

namespace tovrika {

class TaskbarComponents;

class ClockCalendarPopover : public QWidget, public TaskbarPopupView {
    Q_OBJECT
public:
    explicit ClockCalendarPopover(TaskbarComponents& parts);
    void showCalendar(const QString& title) override;
    void close() override;
    bool isShown() const override { return isVisible(); }
    QRectF frame() const override;

    QLabel* titleLabel() const { return title_; }
    QCalendarWidget* calendar() const { return calendar_; }
    QList<QPushButton*> links() const { return links_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TaskbarComponents& parts_;
    QLabel* title_ = nullptr;
    QCalendarWidget* calendar_ = nullptr;
    QList<QPushButton*> links_;
};

// Makes the bar's popups real windows.
TaskbarParts::PopupFactory taskbarPopupFactory();
// A click on the label opens or closes the calendar.
void installClockClick(QWidget* clockLabel, TaskbarComponents& parts);

} // namespace tovrika
