#pragma once
// The downloads popup's window: a rounded panel above the bar with one row per file and a last
// row that opens the folder.
#include "taskbar/TaskbarPopups.h"

#include <QWidget>

namespace tovrika {

class TaskbarComponents;

class DownloadsPopup : public QWidget, public TaskbarPopupView {
    Q_OBJECT
public:
    explicit DownloadsPopup(TaskbarComponents& parts);
    ~DownloadsPopup() override;
    void showDownloads(const DownloadsPopupModel& model) override;
    void close() override;
    bool isShown() const override { return isVisible(); }
    QRectF frame() const override;
    // The rows' titles, the folder row last (for tests and the screenshot check).
    QStringList rowTitles() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TaskbarComponents& parts_;
};

} // namespace tovrika
