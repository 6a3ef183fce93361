#pragma once
// The bar's two small popups: the downloads list above the tray's downloads item and the calendar
// above the clock. The logic decides what they show and where; the widget library draws them.
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

namespace tovrika {

enum class PopupKind { downloads, calendar };

// One opening of the downloads popup.
struct DownloadsPopupModel {
    QStringList files; // full paths, newest first, at most 15
    QRectF frame;      // Qt global coordinates
    QString folder;
};

// The calendar popover's content, laid out for a month picker of its own fitted size, which is
// drawn 1.6 times larger. Inside the content y grows upwards.
struct CalendarLayout {
    QSizeF content;
    QRectF title, calendar, separator, calendarLink, calculatorLink, settingsLink;
};
CalendarLayout calendarLayout(const QSizeF& picker);

class TaskbarPopupView {
public:
    virtual ~TaskbarPopupView() = default;
    // Shows the downloads list (kind downloads).
    virtual void showDownloads(const DownloadsPopupModel& model) { Q_UNUSED(model); }
    // Shows the calendar above the clock (kind calendar).
    virtual void showCalendar(const QString& title) { Q_UNUSED(title); }
    virtual void close() = 0;
    // False once the popup closed itself (the calendar closes on a click outside it).
    virtual bool isShown() const = 0;
    // The popup's frame in Qt global coordinates.
    virtual QRectF frame() const = 0;
};

} // namespace tovrika
