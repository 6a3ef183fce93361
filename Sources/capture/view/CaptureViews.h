#pragma once
// The windows of dictation and capture: the dictation status panel and the area selection
// overlay of screenshots. installCaptureViews() puts both into the service registry.
#include "capture/CaptureSetup.h"
#include "capture/DictationFeedback.h"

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

void installCaptureViews();

} // namespace tovrika
