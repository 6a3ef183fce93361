#include "windows/TaskbarThumbnailsPanel.h"
#include "app/Settings.h"
#include "app/SystemTheme.h"
#include "platform/Accessibility.h"
#include "platform/GlobalPointer.h"
#include "platform/Log.h"
#include "platform/Permissions.h"
#include "platform/Screens.h"
#include "platform/Workspace.h"
#include "ui/RoundedShape.h"
#include "windows/ApplicationIcons.h"
#include "windows/ThumbnailCard.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPropertyAnimation>
#include <QToolButton>

namespace tovrika {

using namespace platform;

namespace {

// The panel's own surface: a rounded, slightly translucent menu-like background.
class PreviewSurface : public QWidget {
public:
    explicit PreviewSurface(bool dark) : dark_(dark) {
        setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                       Qt::WindowDoesNotAcceptFocus | Qt::X11BypassWindowManagerHint);
        setProperty("barPopup", true); // the bar's tooltips keep off it
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_DeleteOnClose);
        keepRoundedShape(this, 12);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor base = palette().color(QPalette::Window);
        base.setAlphaF(0.96);
        p.setPen(Qt::NoPen);
        p.setBrush(base);
        p.drawRoundedRect(QRectF(rect()), 12, 12);
        if (dark_) {
            QColor tint = palette().color(QPalette::Window);
            tint.setAlphaF(0.6);
            p.setBrush(tint);
            p.drawRoundedRect(QRectF(rect()), 12, 12);
        }
    }

private:
    bool dark_;
};

std::optional<RunningApplication> runningApp(Workspace& workspace, qint64 pid) {
    for (const RunningApplication& app : workspace.runningApplications())
        if (app.pid == pid && !app.terminated) return app;
    return std::nullopt;
}

std::optional<WindowNumber> focusedWindowOf(Accessibility* ax, qint64 pid) {
    if (!ax) return std::nullopt;
    if (auto f = ax->focusedWindow(); f && f->pid == pid) return f->number;
    const QList<WindowElement> all = ax->windows(pid);
    if (all.isEmpty()) return std::nullopt;
    return all.first().number;
}

void raise(Accessibility* ax, WindowNumber window) {
    if (ax) ax->raise(window);
}

} // namespace

TaskbarThumbnailsPanel::~TaskbarThumbnailsPanel() {
    // Widgets can be deleted only while the application object exists; an owner may outlive it.
    if (panel_ && QCoreApplication::instance()) delete panel_.data();
}

void TaskbarThumbnailsPanel::cancel(std::optional<TimerId>& timer) {
    if (timer) scheduler_.cancel(*timer);
    timer.reset();
}

QRectF TaskbarThumbnailsPanel::panelFrame(int n, const QRectF& button, const QRectF& screen) {
    const double content = cardWidth * n + cardSpacing * std::max(n - 1, 0);
    const double w = content + 16;
    const double x =
        std::max(screen.left() + 8, std::min(screen.right() - w - 8, button.center().x() - w / 2));
    // The panel's bottom is 8 above the button's top.
    return QRectF(x, button.top() - 8 - panelHeight, w, panelHeight);
}

QRectF TaskbarThumbnailsPanel::cardGlobalRect(int index) const {
    if (!panel_ || index < 0 || index >= cards_.size()) return {};
    const QRect local(cards_[index]->mapTo(panel_, QPoint(0, 0)), cards_[index]->size());
    return QRectF(frame_.topLeft() + local.topLeft(), QSizeF(local.size()));
}

void TaskbarThumbnailsPanel::mouseMoved(const QPointF& p, const std::optional<IconHover>& icon,
                                        bool overBar) {
    if (suppressedForMenu) return;
    if (!settings_.flag(Settings::Key::taskbarThumbnailsEnabled)) {
        if (isOpen()) dismiss(true, false);
        cancelShow();
        fastMode_ = false;
        return;
    }
    if (isOpen()) {
        if (frame_.adjusted(-4, -4, 4, 4).contains(p)) {
            cancel(hideTimer_);
            updateCardHover(p);
        } else if (!icon) {
            setCardHover(std::nullopt);
            scheduleHide();
        } else {
            setCardHover(std::nullopt);
            if (icon->pid == currentPid_) {
                cancel(hideTimer_);
                return;
            }
            show(*icon, false);
        }
        return;
    }
    if (!icon) {
        cancelShow();
        if (!overBar) fastMode_ = false;
        return;
    }
    if (fastMode_) {
        if (icon->pid == lastEmptyShowPid_ && scheduler_.now() - lastEmptyShowAt_ < 1.0) return;
        show(*icon, true);
        return;
    }
    if (showTimer_ && pendingPid_ == icon->pid) return;
    cancelShow();
    pendingPid_ = icon->pid;
    std::weak_ptr<int> alive = alive_;
    showTimer_ = scheduler_.after(showDelay, [this, alive, hover = *icon] {
        if (alive.expired()) return;
        showTimer_.reset();
        show(hover, true);
    });
}

void TaskbarThumbnailsPanel::cancelShow() {
    cancel(showTimer_);
    pendingPid_ = 0;
}

void TaskbarThumbnailsPanel::scheduleHide() {
    if (hideTimer_) return;
    std::weak_ptr<int> alive = alive_;
    hideTimer_ = scheduler_.after(hideDelay, [this, alive] {
        if (alive.expired()) return;
        hideTimer_.reset();
        dismiss(true, true);
    });
}

void TaskbarThumbnailsPanel::show(const IconHover& icon, bool animated) {
    if (peeked_ && icon.pid != currentPid_) endPeek(true);
    dismiss(false, false);
    cancelShow();
    auto app = runningApp(workspace_, icon.pid);
    if (!app) return;
    const QList<TaskbarThumbnails::WindowEntry> entries = thumbnails_.windowEntries(icon.pid);
    if (entries.isEmpty()) {
        lastEmptyShowPid_ = icon.pid;
        lastEmptyShowAt_ = scheduler_.now();
        return;
    }
    entries_ = entries;
    currentPid_ = icon.pid;
    fastMode_ = true;
    if (thumbnails_.thumbnailCache().size() > TaskbarThumbnails::cacheLimit) thumbnails_.pruneCaches();

    const QList<Screen> screens = screens_.screens();
    if (screens.isEmpty()) return;
    frame_ = panelFrame(int(entries.size()), icon.rect, screenFrameAt(screens, icon.rect.topLeft()));

    auto* surface = new PreviewSurface(SystemTheme::isDark(&defaults_));
    surface->setWindowTitle(QStringLiteral("Tovrika window previews"));
    auto* row = new QHBoxLayout(surface);
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(int(cardSpacing));
    const QIcon appIcon = applicationIcon(*app);
    for (int i = 0; i < entries.size(); ++i) {
        ThumbnailCard* card = buildCard(surface, i, *app, appIcon);
        row->addWidget(card);
        cards_.append(card);
    }
    present(surface, animated);
    panel_ = surface;
    captureAll();
    watchImages();
    installClickMonitors();
}

QRectF TaskbarThumbnailsPanel::screenFrameAt(const QList<Screen>& screens, const QPointF& at) {
    for (const Screen& s : screens)
        if (s.frame.contains(at)) return s.frame;
    return screens.first().frame;
}

ThumbnailCard* TaskbarThumbnailsPanel::buildCard(QWidget* surface, int i, const RunningApplication& app,
                                                 const QIcon& appIcon) {
    const auto& e = entries_[i];
    auto* card = new ThumbnailCard(&defaults_, surface);
    card->setFixedSize(int(cardWidth), int(cardHeight));
    card->setTitle(e.title.isEmpty() ? app.name : e.title);
    card->setIcon(appIcon);
    std::optional<QImage> image;
    if (thumbnails_.thumbnailCache().contains(e.windowID))
        image = thumbnails_.thumbnailCache().value(e.windowID);
    else
        image = thumbnails_.lastKnownFrame(app.bundleIdentifier, e.title);
    if (image)
        card->setImage(*image);
    else
        card->setPlaceholder(appIcon);
    std::weak_ptr<int> alive = alive_;
    card->onClick = [this, alive, i] {
        if (!alive.expired()) commit(i);
    };
    // A window known only from a listing cannot be closed by itself; the button would have to
    // quit the whole application, so it is not offered.
    if (e.hasElement)
        card->onClose = [this, alive, i] {
            if (!alive.expired()) closeWindow(i);
        };
    else
        card->closeButton()->hide();
    return card;
}

void TaskbarThumbnailsPanel::present(QWidget* surface, bool animated) {
    surface->setGeometry(frame_.toAlignedRect());
    if (!animated) {
        surface->show();
        return;
    }
    surface->setWindowOpacity(0);
    surface->show();
    auto* fade = new QPropertyAnimation(surface, "windowOpacity", surface);
    fade->setDuration(180);
    fade->setEndValue(1.0);
    fade->setEasingCurve(QEasingCurve::OutCubic);
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void TaskbarThumbnailsPanel::watchImages() {
    std::weak_ptr<int> alive = alive_;
    auto* server = windowServer_;
    if (server && thumbnails_.watchChanges()) {
        // Read again only what changes while the panel is open, at most once a refresh interval.
        imageObserver_ = server->addImageObserver([this, alive](WindowNumber number) {
            if (!alive.expired()) imageChanged(number);
        });
    } else {
        refreshTimer_ = scheduler_.repeating(refreshInterval, [this, alive] {
            if (!alive.expired()) captureAll();
        });
    }
}

void TaskbarThumbnailsPanel::updateCardHover(const QPointF& p) {
    if (!isOpen()) return;
    std::optional<int> hovered;
    for (int i = 0; i < cards_.size(); ++i) {
        const bool in = cardGlobalRect(i).contains(p);
        cards_[i]->setHovering(in);
        if (in) hovered = i;
    }
    if (hovered == hoveredCardIndex_) return;
    hoveredCardIndex_ = hovered;
    cancel(peekTimer_);
    if (!hovered) return;
    std::weak_ptr<int> alive = alive_;
    peekTimer_ = scheduler_.after(peekDelay, [this, alive, index = *hovered] {
        if (alive.expired()) return;
        peekTimer_.reset();
        peek(index);
    });
}

void TaskbarThumbnailsPanel::setCardHover(std::optional<int> index) {
    for (int i = 0; i < cards_.size(); ++i)
        cards_[i]->setHovering(index == i);
    if (index == hoveredCardIndex_) return;
    hoveredCardIndex_ = index;
    cancel(peekTimer_);
}

void TaskbarThumbnailsPanel::peek(int index) {
    if (index < 0 || index >= entries_.size() || entries_[index].minimized) return;
    auto app = runningApp(workspace_, currentPid_);
    if (!app) return;
    if (!peekRestore_) {
        if (auto front = workspace_.frontmostApplication())
            peekRestore_ = PeekRestore{front->pid, focusedWindowOf(accessibility_, front->pid)};
    }
    if (!peekedAppPrevWindow_) peekedAppPrevWindow_ = focusedWindowOf(accessibility_, app->pid);
    peeked_ = true;
    workspace_.activate(app->pid);
    if (entries_[index].hasElement) raise(accessibility_, entries_[index].windowID);
}

void TaskbarThumbnailsPanel::commit(int index) {
    if (index < 0 || index >= entries_.size()) return;
    const auto entry = entries_[index];
    const qint64 pid = currentPid_;
    dismiss(false, false);
    auto* ax = accessibility_;
    if (entry.hasElement && entry.minimized && ax) ax->setMinimized(entry.windowID, false);
    if (!runningApp(workspace_, pid)) return;
    workspace_.unhide(pid);
    workspace_.activate(pid);
    if (entry.hasElement) raise(accessibility_, entry.windowID);
}

void TaskbarThumbnailsPanel::closeWindow(int index) {
    if (index < 0 || index >= entries_.size()) return;
    const auto entry = entries_[index];
    const qint64 pid = currentPid_;
    if (!entry.hasElement) return; // no close button is offered on such cards
    if (auto* ax = accessibility_) ax->close(entry.windowID);
    std::weak_ptr<int> alive = alive_;
    const QRectF old = frame_;
    scheduler_.after(0.3, [this, alive, pid, old] {
        if (alive.expired() || !isOpen() || currentPid_ != pid) return;
        if (!thumbnails_.windowEntries(pid).isEmpty()) {
            // Rebuilt in place: the same centre and bottom edge.
            show(IconHover{pid, QRectF(old.center().x(), old.bottom() + 8, 0, 0)}, false);
            return;
        }
        workspace_.terminate(pid);
        dismiss(false, false);
    });
}

void TaskbarThumbnailsPanel::dismiss(bool restore, bool animated) {
    cancelShow();
    cancel(hideTimer_);
    cancel(peekTimer_);
    cancel(refreshTimer_);
    if (imageObserver_) {
        if (auto* server = windowServer_) server->removeImageObserver(*imageObserver_);
        imageObserver_.reset();
    }
    if (clickMonitor_) {
        if (auto* pointer = pointer_) pointer->removeMonitor(*clickMonitor_);
        clickMonitor_.reset();
    }
    if (QWidget* panel = panel_.data()) {
        panel_ = nullptr;
        if (animated) {
            auto* fade = new QPropertyAnimation(panel, "windowOpacity", panel);
            fade->setDuration(150);
            fade->setEndValue(0.0);
            fade->setEasingCurve(QEasingCurve::InCubic);
            QObject::connect(fade, &QPropertyAnimation::finished, panel, &QWidget::close);
            fade->start(QAbstractAnimation::DeleteWhenStopped);
        } else {
            panel->close();
        }
    }
    cards_.clear();
    entries_.clear();
    currentPid_ = 0;
    hoveredCardIndex_.reset();
    endPeek(restore);
}

void TaskbarThumbnailsPanel::endPeek(bool restore) {
    if (restore && peeked_) {
        if (peekedAppPrevWindow_) raise(accessibility_, *peekedAppPrevWindow_);
        if (peekRestore_ && runningApp(workspace_, peekRestore_->pid)) {
            workspace_.activate(peekRestore_->pid);
            if (peekRestore_->window) raise(accessibility_, *peekRestore_->window);
        }
    }
    peeked_ = false;
    peekRestore_.reset();
    peekedAppPrevWindow_.reset();
}

void TaskbarThumbnailsPanel::captureAll() {
    if (!permissions_.screenCapturePreflight()) {
        log("Tovrika thumbs: capture skipped — no ScreenCapture grant");
        return;
    }
    auto* server = windowServer_;
    if (!server) return;
    QHash<WindowNumber, int> byNumber;
    QHash<QString, int> byTitle;
    for (int i = 0; i < entries_.size(); ++i) {
        if (!byNumber.contains(entries_[i].windowID)) byNumber.insert(entries_[i].windowID, i);
        if (!entries_[i].title.isEmpty() && !byTitle.contains(entries_[i].title))
            byTitle.insert(entries_[i].title, i);
    }
    auto& thumbnails = thumbnails_;
    lastCaptureAt_ = scheduler_.now();
    const QString bundleID =
        runningApp(workspace_, currentPid_).value_or(RunningApplication()).bundleIdentifier;
    QList<QPointer<ThumbnailCard>> cards;
    for (ThumbnailCard* c : cards_)
        cards.append(c);
    for (const WindowInfo& w : server->windowList(false)) {
        if (w.ownerPid != currentPid_) continue;
        int index = byNumber.value(w.number, -1);
        if (index < 0 && !w.name.isEmpty()) index = byTitle.value(w.name, -1);
        if (index < 0 || index >= cards.size() || !thumbnails.needsImage(w.number)) continue;
        thumbnails.reading(w.number);
        std::weak_ptr<int> alive = alive_;
        server->windowImage(w.number, [this, alive, w, bundleID, card = cards[index]](const QImage& image) {
            if (alive.expired()) return;
            const QImage thumbnail = TaskbarThumbnails::thumbnailFor(image, w.bounds.size());
            if (thumbnail.isNull()) return;
            thumbnails_.remember(thumbnail, w.number, bundleID, w.name);
            if (card) card->setImage(thumbnail);
        });
    }
}

void TaskbarThumbnailsPanel::imageChanged(WindowNumber number) {
    if (!isOpen() || refreshTimer_) return;
    if (std::none_of(entries_.begin(), entries_.end(), [&](const auto& e) { return e.windowID == number; }))
        return;
    const double wait = std::max(0.0, lastCaptureAt_ + refreshInterval - scheduler_.now());
    std::weak_ptr<int> alive = alive_;
    refreshTimer_ = scheduler_.after(wait, [this, alive] {
        if (alive.expired()) return;
        refreshTimer_.reset();
        captureAll();
    });
}

void TaskbarThumbnailsPanel::installClickMonitors() {
    auto* pointer = pointer_;
    if (!pointer) return;
    std::weak_ptr<int> alive = alive_;
    clickMonitor_ = pointer->addMonitor([this, alive](const PointerEvent& e) {
        if (alive.expired() || e.type != PointerEvent::Type::down || e.button > 1) return;
        // Clicks on the panel itself are the cards' own.
        if (frame_.contains(e.location) && isOpen()) return;
        scheduler_.async([this, alive] {
            if (!alive.expired()) dismiss(false, false);
        });
    });
}

} // namespace tovrika
