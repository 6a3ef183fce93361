#include "taskbar/view/ClockCalendarPopover.h"
#include "platform/Scheduler.h"
#include "taskbar/TaskbarComponents.h"
#include "taskbar/view/DownloadsPopup.h"

#include <QCalendarWidget>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

namespace tovrika {
namespace {

constexpr double kScale = 1.6;

class ClockClick : public QObject {
public:
    ClockClick(QObject* parent, TaskbarComponents& parts) : QObject(parent), parts_(parts) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            parts_.clock.clockClicked();
        return false;
    }

private:
    TaskbarComponents& parts_;
};

} // namespace

ClockCalendarPopover::ClockCalendarPopover(TaskbarComponents& parts)
    : QWidget(nullptr, Qt::Popup | Qt::FramelessWindowHint), parts_(parts) {
    // The click outside that closes it goes no further (a click on the clock only closes it).
    setAttribute(Qt::WA_NoMouseReplay);
    setWindowTitle(QStringLiteral("Tovrika calendar"));
}

void ClockCalendarPopover::showCalendar(const QString& title) {
    // The month picker at its own size, then everything laid out around it 1.6 times larger.
    calendar_ = new QCalendarWidget(this);
    calendar_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar_->setGridVisible(false);
    calendar_->setSelectedDate(parts_.services.scheduler.currentDateTime().date());
    const QSize natural = calendar_->sizeHint();
    const CalendarLayout l = calendarLayout(QSizeF(natural));
    QFont big = calendar_->font();
    big.setPointSizeF(big.pointSizeF() * kScale);
    calendar_->setFont(big);
    const double h = l.content.height();
    // The layout has y growing upwards; widgets have it growing downwards.
    auto place = [h](QWidget* w, const QRectF& r) {
        w->setGeometry(QRectF(r.x(), h - r.y() - r.height(), r.width(), r.height()).toAlignedRect());
    };
    place(calendar_, l.calendar);

    title_ = new QLabel(title, this);
    QFont tf = title_->font();
    tf.setPixelSize(17);
    tf.setBold(true);
    title_->setFont(tf);
    place(title_, l.title);

    auto* separator = new QFrame(this);
    separator->setFrameShape(QFrame::HLine);
    separator->setFrameShadow(QFrame::Plain);
    place(separator, l.separator);

    const QColor accent = palette().color(QPalette::Highlight);
    auto link = [&](const QString& text, const QRectF& r, void (TaskbarClock::*action)()) {
        auto* b = new QPushButton(QString(text).replace('&', QStringLiteral("&&")), this); // no mnemonic
        b->setFlat(true);
        b->setCursor(Qt::PointingHandCursor);
        b->setStyleSheet(
            QStringLiteral("QPushButton { text-align: left; border: none; color: %1; font-size: 13px; }")
                .arg(accent.name()));
        connect(b, &QPushButton::clicked, this, [this, action] { (parts_.clock.*action)(); });
        place(b, r);
        links_ << b;
    };
    link(tr("Open Calendar"), l.calendarLink, &TaskbarClock::openSystemCalendar);
    link(tr("Open Calculator"), l.calculatorLink, &TaskbarClock::openCalculatorApp);
    link(tr("Date & Time settings…"), l.settingsLink, &TaskbarClock::openDateTimeSettings);

    const QSize size = QSizeF(l.content).toSize();
    setFixedSize(size);
    // Above the clock, centred on it, inside the screen.
    QRect anchor;
    if (TaskbarView* view = parts_.stage.view())
        if (const std::optional<QRectF> clock = view->clockRect()) anchor = clock->toRect();
    QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry() : QRect();
    QPoint topLeft(anchor.center().x() - size.width() / 2, anchor.top() - size.height() - 6);
    if (!screen.isEmpty()) {
        topLeft.setX(std::clamp(topLeft.x(), screen.left() + 8, screen.right() - size.width() - 8));
        topLeft.setY(std::max(topLeft.y(), screen.top()));
    }
    move(topLeft);
    show();
}

void ClockCalendarPopover::close() {
    hide();
}

QRectF ClockCalendarPopover::frame() const {
    return QRectF(geometry());
}

void ClockCalendarPopover::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window));
    p.setPen(palette().color(QPalette::Mid));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

TaskbarParts::PopupFactory taskbarPopupFactory() {
    return [](TaskbarComponents& parts, PopupKind kind) -> std::unique_ptr<TaskbarPopupView> {
        if (kind == PopupKind::downloads) return std::make_unique<DownloadsPopup>(parts);
        return std::make_unique<ClockCalendarPopover>(parts);
    };
}

void installClockClick(QWidget* clockLabel, TaskbarComponents& parts) {
    clockLabel->installEventFilter(new ClockClick(clockLabel, parts));
}

} // namespace tovrika
