#pragma once
// The windows of dictation and capture: the dictation status panel and the area selection
// overlay of screenshots, the screen-video toolbar. installCaptureViews() puts them into the
// service registry.
#include "capture/CaptureSetup.h"
#include "capture/ScreenVideoCapture.h"
#include "dictation/DictationFeedback.h"

#include <QPointer>
#include <QWidget>

class QLabel;

namespace tovrika {

// A borderless, click-through, always-on-top panel that never takes the focus.
class DictationPanelWindow : public DictationStatusPanel {
public:
    DictationPanelWindow();
    ~DictationPanelWindow() override;
    void show(const QString& text, const QRectF& frame) override;
    void hide() override;
    QWidget* window() const { return panel_; }

private:
    void build();
    QPointer<QWidget> panel_;
    QLabel* label_ = nullptr;
};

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
    ~ScreenVideoToolbar() override;
    void pick(Done done) override;
    // Seen by tests: the toolbar, then the window-picking overlay while it is up.
    QWidget* toolbar() const { return toolbar_; }
    QWidget* windowOverlay() const { return overlay_; }

private:
    void pickWindow(Done done);
    QPointer<QWidget> toolbar_;
    QPointer<QWidget> overlay_;
};

void installCaptureViews();

} // namespace tovrika
