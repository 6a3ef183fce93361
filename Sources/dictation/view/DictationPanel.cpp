#include "dictation/view/DictationPanel.h"

#include <QHBoxLayout>
#include <QLabel>

namespace tovrika {

DictationPanelWindow::DictationPanelWindow() = default;

DictationPanelWindow::~DictationPanelWindow() {
    delete panel_;
}

namespace {
constexpr int padding = 12; // on each side of the text
} // namespace

void DictationPanelWindow::build() {
    panel_ = new QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                                      Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput |
                                      Qt::X11BypassWindowManagerHint);
    panel_->setAttribute(Qt::WA_ShowWithoutActivating);
    panel_->setAttribute(Qt::WA_TranslucentBackground);
    panel_->setObjectName("DictationPanel");
    panel_->setFixedSize(int(width), int(height));
    auto* layout = new QHBoxLayout(panel_);
    layout->setContentsMargins(0, 0, 0, 0);
    label_ = new QLabel(panel_);
    label_->setAlignment(Qt::AlignCenter);
    label_->setStyleSheet("QLabel { background: rgba(30, 30, 30, 215); color: white; border-radius: 10px;"
                          " font-size: 14pt; font-weight: 500; padding: 0 " +
                          QString::number(padding) + "px; }");
    layout->addWidget(label_);
    label_->ensurePolished();
}

double DictationPanelWindow::widthFor(const QString& text) {
    if (!panel_) build();
    // A little to spare: the measure and the drawing may round apart.
    return label_->fontMetrics().horizontalAdvance(text) + 2 * padding + 4;
}

void DictationPanelWindow::show(const QString& text, const QRectF& frame) {
    if (!panel_) build();
    label_->setText(text);
    panel_->setFixedSize(frame.size().toSize());
    panel_->move(frame.topLeft().toPoint());
    panel_->show();
    panel_->raise();
}

void DictationPanelWindow::hide() {
    if (panel_) panel_->hide();
}

} // namespace tovrika
