#pragma once
#include "platform/Scheduler.h"

#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>

namespace tovrika {

// A transient message centred on the main screen; it fades in and out by itself and never takes
// focus or clicks. The composition root makes one and hands it to whoever shows messages.
// A short message stands on one line of the 320 by 80 panel for a second. A longer one, such as
// the reason something did not happen, is never cut: it wraps, the panel grows downwards from the
// same centre, and it stays long enough to be read.
class HUDOverlay {
public:
    explicit HUDOverlay(platform::Scheduler& scheduler) : scheduler_(scheduler) {}
    HUDOverlay(const HUDOverlay&) = delete;
    HUDOverlay& operator=(const HUDOverlay&) = delete;
    // Any thread; the window work always runs on the main queue, even from the main thread.
    void show(const QString& message);
    // The message window now on screen, or null.
    QWidget* window() const { return window_; }

    static constexpr int width = 320;
    static constexpr int height = 80;
    static constexpr int margin = 16;
    static constexpr double shortHoldSeconds = 1.0;

    // How long a wrapped message of this many characters stays before it fades: reading time at
    // about twelve characters a second, between 3 and 12 seconds.
    static double holdSeconds(qsizetype characters);

private:
    void present(const QString& message);
    platform::Scheduler& scheduler_;
    QPointer<QWidget> window_;
    // Queued work holds the overlay weakly: it may be gone before the work runs.
    std::shared_ptr<HUDOverlay*> self_ = std::make_shared<HUDOverlay*>(this);
};

} // namespace tovrika
