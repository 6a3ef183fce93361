#include "capture/view/CaptureViews.h"
#include "platform/Processes.h"
#include "platform/Screens.h"
#include "ui/RoundedShape.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRegion>
#include <QScreen>
#include <QToolButton>

namespace tovrika {

namespace {

class Overlay : public QWidget {
public:
    Overlay(const QPixmap& still, const QRect& geometry, AreaPicker::Done done)
        : QWidget(nullptr,
                  Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint),
          still_(still), done_(std::move(done)) {
        setAttribute(Qt::WA_DeleteOnClose);
        setObjectName("AreaSelectionOverlay");
        setCursor(Qt::CrossCursor);
        setGeometry(geometry);
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.drawPixmap(rect(), still_);
        p.fillRect(rect(), QColor(0, 0, 0, 90));
        if (!area().isEmpty()) {
            p.drawPixmap(area(), still_, area());
            p.setPen(QPen(QColor(80, 160, 255), 1));
            p.drawRect(area().adjusted(0, 0, -1, -1));
        }
    }
    void mousePressEvent(QMouseEvent* e) override { from_ = to_ = e->position().toPoint(); }
    void mouseMoveEvent(QMouseEvent* e) override {
        to_ = e->position().toPoint();
        update();
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        to_ = e->position().toPoint();
        const QRect a = area();
        finish(a.width() >= 2 && a.height() >= 2
                   ? std::optional<QRectF>(QRectF(a.translated(geometry().topLeft())))
                   : std::nullopt);
    }
    void keyPressEvent(QKeyEvent* e) override {
        if (e->key() == Qt::Key_Escape) finish(std::nullopt);
    }

private:
    QRect area() const { return dragArea(from_, to_); }
    void finish(std::optional<QRectF> area) {
        AreaPicker::Done done = std::move(done_);
        close();
        // The overlay must be gone from the screen before the area is captured.
        if (done)
            QMetaObject::invokeMethod(
                qApp, [done, area] { done(area); }, Qt::QueuedConnection);
    }
    QPixmap still_;
    AreaPicker::Done done_;
    QPoint from_, to_;
};

} // namespace

void AreaSelectionOverlay::pick(Done done) {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) {
        done(std::nullopt);
        return;
    }
    auto* overlay = new Overlay(screen->grabWindow(0), screen->geometry(), std::move(done));
    overlay->show();
    overlay->activateWindow();
    overlay->setFocus();
}

namespace {

QString text(const char* source) {
    return QCoreApplication::translate("ScreenVideoToolbar", source);
}

// Over a still image of the screen the window under the pointer shows bright and outlined; a
// click records it, Escape cancels.
class WindowOverlay : public QWidget {
public:
    using Done = std::function<void(std::optional<platform::WindowNumber>)>;
    // `own` is this program's process: its windows are not offered.
    WindowOverlay(const QPixmap& still, const QRect& geometry, QList<platform::WindowInfo> windows,
                  qint64 own, Done done)
        : QWidget(nullptr,
                  Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint),
          still_(still), windows_(std::move(windows)), done_(std::move(done)), own_(own) {
        setAttribute(Qt::WA_DeleteOnClose);
        setObjectName("ScreenVideoWindowPicker");
        setCursor(Qt::PointingHandCursor);
        setMouseTracking(true);
        setGeometry(geometry);
        setFocusPolicy(Qt::StrongFocus);
    }
    std::optional<platform::WindowInfo> hovered() const { return hovered_; }
    // The window at a point of this overlay (its local coordinates).
    void hover(const QPoint& local) {
        std::optional<platform::WindowInfo> w =
            ScreenVideoCapture::windowAt(windows_, QPointF(mapToGlobal(local)), own_);
        if (w == hovered_) return;
        hovered_ = w;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.drawPixmap(rect(), still_);
        p.fillRect(rect(), QColor(0, 0, 0, 110));
        if (!hovered_) return;
        const QRect r = localRect(hovered_->bounds);
        // Only the part that shows: windows in front of it stay dimmed.
        QRegion visible(r);
        for (const platform::WindowInfo& w : windows_) {
            if (w.number == hovered_->number) break;
            if (w.onScreen && w.ownerPid != own_ && w.layer >= 0) visible -= localRect(w.bounds);
        }
        p.save();
        p.setClipRegion(visible);
        p.drawPixmap(r, still_, r);
        p.fillRect(r, QColor(80, 160, 255, 40));
        p.restore();
        p.setPen(QPen(QColor(80, 160, 255), 3));
        p.drawRect(r.adjusted(1, 1, -2, -2));
        const QString label = hovered_->name.isEmpty() ? hovered_->ownerName : hovered_->name;
        QFont f = font();
        f.setPointSizeF(f.pointSizeF() * 1.2);
        p.setFont(f);
        const QRect textRect = p.fontMetrics().boundingRect(label).adjusted(-10, -6, 10, 6);
        QRect badge(QPoint(0, 0), textRect.size());
        badge.moveCenter(r.center());
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(30, 30, 30, 220));
        p.drawRoundedRect(badge, 8, 8);
        p.setPen(Qt::white);
        p.drawText(badge, Qt::AlignCenter, label);
    }
    void mouseMoveEvent(QMouseEvent* e) override { hover(e->position().toPoint()); }
    void mouseReleaseEvent(QMouseEvent* e) override {
        hover(e->position().toPoint());
        if (hovered_) finish(hovered_->number);
    }
    void keyPressEvent(QKeyEvent* e) override {
        if (e->key() == Qt::Key_Escape) finish(std::nullopt);
    }

private:
    QRect localRect(const QRectF& global) const {
        return global.toAlignedRect().translated(-geometry().topLeft());
    }
    void finish(std::optional<platform::WindowNumber> window) {
        Done done = std::move(done_);
        close();
        // The overlay must be off the screen before the recording starts.
        if (done)
            QMetaObject::invokeMethod(
                qApp, [done, window] { done(window); }, Qt::QueuedConnection);
    }
    QPixmap still_;
    QList<platform::WindowInfo> windows_;
    Done done_;
    qint64 own_ = 0;
    std::optional<platform::WindowInfo> hovered_;
};

// A small bar at the bottom of the main screen with the three choices.
class Toolbar : public QWidget {
public:
    using Choice = std::function<void(int)>; // 0 screen, 1 window, 2 area, -1 cancelled
    explicit Toolbar(Choice choice)
        : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                               Qt::X11BypassWindowManagerHint),
          choice_(std::move(choice)) {
        setAttribute(Qt::WA_DeleteOnClose);
        setAttribute(Qt::WA_TranslucentBackground);
        setObjectName("ScreenVideoToolbar");
        setWindowTitle(QStringLiteral("Tovrika screen video"));
        setFocusPolicy(Qt::StrongFocus);
        keepRoundedShape(this, 10);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(12, 10, 12, 10);
        row->setSpacing(8);
        auto* close = new QToolButton(this);
        close->setObjectName("cancel");
        close->setText(QStringLiteral("✕"));
        close->setToolTip(text("Cancel"));
        close->setAutoRaise(true);
        QObject::connect(close, &QToolButton::clicked, this, [this] { choose(-1); });
        row->addWidget(close);
        const char* names[] = {"screen", "window", "area"};
        const QString labels[] = {text("Record Entire Screen"), text("Record Selected Window"),
                                  text("Record Selected Portion")};
        for (int i = 0; i < 3; ++i) {
            auto* b = new QPushButton(labels[i], this);
            b->setObjectName(names[i]);
            b->setAutoDefault(false);
            QObject::connect(b, &QPushButton::clicked, this, [this, i] { choose(i); });
            row->addWidget(b);
        }
    }
    void choose(int choice) {
        Choice c = std::move(choice_);
        close();
        if (c)
            QMetaObject::invokeMethod(
                qApp, [c, choice] { c(choice); }, Qt::QueuedConnection);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor base = palette().color(QPalette::Window);
        base.setAlphaF(0.96);
        p.setPen(QPen(palette().color(QPalette::Mid), 1));
        p.setBrush(base);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    }
    void keyPressEvent(QKeyEvent* e) override {
        if (e->key() == Qt::Key_Escape) choose(-1);
    }

private:
    Choice choice_;
};

} // namespace

ScreenVideoToolbar::~ScreenVideoToolbar() {
    delete toolbar_;
    delete overlay_;
}

void ScreenVideoToolbar::pick(Done done) {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) {
        done(ScreenVideoCapture::Target{});
        return;
    }
    delete toolbar_;
    auto* bar = new Toolbar([this, done](int choice) {
        using Kind = ScreenVideoCapture::Target::Kind;
        switch (choice) {
        case 0:
            done(ScreenVideoCapture::Target{Kind::screen, {}, 0});
            break;
        case 1:
            pickWindow(done);
            break;
        case 2:
            AreaSelectionOverlay().pick([done](std::optional<QRectF> area) {
                if (area)
                    done(ScreenVideoCapture::Target{Kind::area, *area, 0});
                else
                    done(std::nullopt);
            });
            break;
        default:
            done(std::nullopt);
        }
    });
    bar->adjustSize();
    const QRect available = screen->availableGeometry();
    bar->move(available.center().x() - bar->width() / 2, available.bottom() - bar->height() - 40);
    bar->show();
    bar->activateWindow();
    bar->setFocus();
    toolbar_ = bar;
}

void ScreenVideoToolbar::pickWindow(Done done) {
    QScreen* screen = QGuiApplication::primaryScreen();
    auto* windows = windows_;
    if (!screen || !windows) {
        done(std::nullopt);
        return;
    }
    auto* overlay = new WindowOverlay(
        screen->grabWindow(0), screen->geometry(), windows->windowList(true), processes_.currentPid(),
        [done](std::optional<platform::WindowNumber> window) {
            if (window)
                done(ScreenVideoCapture::Target{ScreenVideoCapture::Target::Kind::window, {}, *window});
            else
                done(std::nullopt);
        });
    overlay->show();
    overlay->activateWindow();
    overlay->setFocus();
    overlay->hover(overlay->mapFromGlobal(QCursor::pos()));
    overlay_ = overlay;
}

CapturePickers captureViews(platform::Processes& processes, platform::WindowServer* windows) {
    return {std::make_shared<AreaSelectionOverlay>(),
            std::make_shared<ScreenVideoToolbar>(processes, windows)};
}

} // namespace tovrika
