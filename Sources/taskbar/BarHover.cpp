#include "taskbar/BarHover.h"
#include "api/WindowActions.h"
#include "platform/GlobalPointer.h"
#include "platform/Screens.h"
#include "taskbar/TaskbarModel.h"
#include "taskbar/TaskbarStage.h"
#include "taskbar/WindowGuard.h"

#include <QCoreApplication>
#include <QMouseEvent>

namespace tovrika {

namespace {

// The pointer over the program's own windows (the bar, the previews). A pointer that is placed
// rather than moved by a device (warped by a tool or a remote session) makes no device motion, all
// that the global monitor sees on X11, while the window under it still gets its move. Leaving a
// window reports where the pointer went, as no move of ours follows it.
class LocalPointerMonitor : public QObject {
public:
    LocalPointerMonitor(std::function<void(const QPointF&)> moved, std::function<void()> shown,
                        platform::GlobalPointer* pointer)
        : moved_(std::move(moved)), shown_(std::move(shown)), pointer_(pointer) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // A popup may open under a shown tooltip without a move: from a click, a key or a timer.
        if (event->type() == QEvent::Show) shown_();
        // Each move reaches the window first, then its widgets: the window's copy counts once.
        if (!watched->isWindowType()) return false;
        if (event->type() == QEvent::MouseMove)
            moved_(static_cast<QMouseEvent*>(event)->globalPosition());
        else if (event->type() == QEvent::Leave)
            if (auto* pointer = pointer_) moved_(pointer->cursorPosition());
        return false;
    }

private:
    std::function<void(const QPointF&)> moved_;
    std::function<void()> shown_;
    platform::GlobalPointer* pointer_;
};

} // namespace

void BarHover::start() {
    // One monitor sees the pointer over every program, this one included.
    if (auto* pointer = pointer_)
        monitors_.append(pointer->addMonitor([this](const platform::PointerEvent& e) {
            if (e.type == platform::PointerEvent::Type::moved) mouseMoved(e.location);
            // Windows move and open under the pointer's hand; the full-screen rule watches it too.
            if (e.type != platform::PointerEvent::Type::down) guard_.windowsMayHaveChanged();
        }));
    if (auto* app = QCoreApplication::instance()) {
        // The pointer over the bar and leaving it is all the auto-hide rule needs while the bar shows.
        localMonitor_ = std::make_unique<LocalPointerMonitor>(
            [this](const QPointF& at) {
                mouseMoved(at);
                guard_.windowsMayHaveChanged();
            },
            [this] { popupMayHaveOpened(); }, pointer_);
        app->installEventFilter(localMonitor_.get());
    }
}

void BarHover::stop() {
    if (auto* pointer = pointer_)
        for (auto token : monitors_)
            pointer->removeMonitor(token);
    monitors_.clear();
    localMonitor_.reset();
    dismissTooltip();
}

void BarHover::mouseMoved(const QPointF& global) {
    if (!bar_.isRunning()) return;
    TaskbarView* view_ = bar_.view();
    if (view_ && view_->isShown()) view_->applyHover(global);
    updateTooltip(global);
    // The window previews follow the application button under the pointer.
    std::optional<std::pair<qint64, QRectF>> button;
    bool overBar = false;
    if (view_ && view_->isShown()) {
        overBar = view_->frame().contains(global);
        for (const auto& b : view_->appButtonRects())
            if (b.second.contains(global)) button = b;
    }
    if (auto* previews = bar_.peers().previews) previews->previewMouseMoved(global, button, overBar);
}

void BarHover::updateTooltip(const QPointF& global) {
    TaskbarView* view_ = bar_.view();
    if (!view_ || !view_->isShown() || !view_->frame().contains(global)) {
        dismissTooltip();
        return;
    }
    const std::optional<QString> text = view_->tooltipAt(global);
    if (!text || text->isEmpty() || view_->popupOpen()) {
        dismissTooltip();
        return;
    }
    if (text == tipText_) return; // the wait or the shown tooltip goes on
    dismissTooltip();
    tipText_ = text;
    tipTimer_ = scheduler_.after(0.45, [this, t = *text] {
        tipTimer_.reset();
        showTooltip(t);
    });
}

void BarHover::dismissTooltip() {
    if (tipTimer_) scheduler_.cancel(*tipTimer_);
    tipTimer_.reset();
    if (tipShown_ && bar_.view()) bar_.view()->hideTooltip();
    tipShown_ = false;
    tipText_.reset();
}

void BarHover::popupMayHaveOpened() {
    if (!tipTimer_ && !tipShown_) return;
    if (TaskbarView* view = bar_.view(); view && view->popupOpen()) dismissTooltip();
}

void BarHover::showTooltip(const QString& text) {
    TaskbarView* view_ = bar_.view();
    if (!tipText_ || *tipText_ != text || !view_) return;
    if (view_->popupOpen()) {
        dismissTooltip();
        return;
    }
    auto* screens = screens_;
    if (!screens) return;
    const QPointF mouse = pointer_->cursorPosition();
    std::optional<platform::Screen> screen = screens->screenContaining(mouse);
    if (!screen) screen = screens->primary();
    if (!screen) return;
    view_->showTooltip(
        text, taskbar::tooltipFrame(mouse, view_->tooltipTextSize(text), screen->frame, bar_.height()));
    tipShown_ = true;
}

} // namespace tovrika
