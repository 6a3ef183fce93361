#pragma once
// The window of dictation: its one-line status panel, made by the program and handed to the
// dictation provider.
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
    double widthFor(const QString& text) override;
    void show(const QString& text, const QRectF& frame) override;
    void hide() override;
    QWidget* window() const { return panel_; }

private:
    void build();
    QPointer<QWidget> panel_; // made at first use, by a show or a measure
    QLabel* label_ = nullptr;
};

} // namespace tovrika
