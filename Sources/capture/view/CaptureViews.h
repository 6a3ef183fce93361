#pragma once
// The windows of capture: the area selection overlay of screenshots, the screen-video toolbar.
// captureViews() makes them for the capture provider.
#include "capture/CaptureSetup.h"
#include "capture/ScreenVideoCapture.h"

#include <QPointer>
#include <QWidget>

namespace tovrika {

// A full-screen overlay over a still image of the screen; the user drags out an area, Escape or
// a click without dragging cancels.
class AreaSelectionOverlay : public AreaPicker {
public:
    void pick(Done done) override;
};

// The screen-video toolbar: the entire screen, a window picked with the pointer, or an area. Escape
// or its close button cancels.
class ScreenVideoToolbar : public ScreenVideoTargetPicker {
public:
    // Without a window server the window choice picks nothing.
    ScreenVideoToolbar(platform::Processes& processes, platform::WindowServer* windows)
        : processes_(processes), windows_(windows) {}
    ~ScreenVideoToolbar() override;
    void pick(Done done) override;
    // Seen by tests: the toolbar, then the window-picking overlay while it is up.
    QWidget* toolbar() const { return toolbar_; }
    QWidget* windowOverlay() const { return overlay_; }

private:
    void pickWindow(Done done);
    platform::Processes& processes_;
    platform::WindowServer* windows_;
    QPointer<QWidget> toolbar_;
    QPointer<QWidget> overlay_;
};

CapturePickers captureViews(platform::Processes& processes, platform::WindowServer* windows);

} // namespace tovrika
