#pragma once
// Popup windows that record what the panel shows in them.
#include "taskbar/TaskbarPanel.h"
#include "taskbar/TaskbarPopups.h"

namespace tovrika::test {

class RecordingPopup : public TaskbarPopupView {
public:
    struct Log {
        QList<DownloadsPopupModel> downloads;
        QStringList calendarTitles;
        int closes = 0;
        bool shown = false;
    };
    explicit RecordingPopup(Log& log) : log_(log) {}
    void showDownloads(const DownloadsPopupModel& model) override {
        log_.downloads.append(model);
        frame_ = model.frame;
        shown_ = log_.shown = true;
    }
    void showCalendar(const QString& title) override {
        log_.calendarTitles.append(title);
        shown_ = log_.shown = true;
    }
    void close() override {
        if (shown_) ++log_.closes;
        shown_ = log_.shown = false;
    }
    bool isShown() const override { return shown_; }
    QRectF frame() const override { return frame_; }
    // The window closing by itself (a click outside the calendar).
    void dismiss() { shown_ = log_.shown = false; }

private:
    Log& log_;
    QRectF frame_;
    bool shown_ = false;
};

} // namespace tovrika::test
