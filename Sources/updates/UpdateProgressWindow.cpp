#include "updates/UpdateProgressWindow.h"
#include "updates/UpdateFeed.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace tovrika {

namespace {
constexpr int kBarSteps = 1000;
}

UpdateProgressWindow::UpdateProgressWindow(const QString& version, std::function<void()> onCancel)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint),
      bar_(new QProgressBar(this)), label_(new QLabel(this)),
      cancelButton_(new QPushButton(tr("Cancel"), this)), onCancel_(std::move(onCancel)) {
    setWindowTitle(tr("Software Update"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFixedSize(380, 120);

    QFont font = label_->font();
    font.setPointSizeF(13);
    label_->setFont(font);
    label_->setText(tr("Downloading %1 %2…").arg(UpdateFeed::productName(), version));
    bar_->setRange(0, kBarSteps);
    bar_->setValue(0);
    bar_->setTextVisible(false);
    connect(cancelButton_, &QPushButton::clicked, this, &UpdateProgressWindow::cancelClicked);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 18, 20, 12);
    layout->setSpacing(14);
    layout->addWidget(label_);
    layout->addWidget(bar_);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    buttons->addWidget(cancelButton_);
    layout->addLayout(buttons);
    layout->addStretch();

    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void UpdateProgressWindow::setFraction(double fraction) {
    if (bar_->maximum() == 0) return;
    bar_->setValue(int(std::clamp(fraction, 0.0, 1.0) * kBarSteps));
}

void UpdateProgressWindow::setInstalling() {
    label_->setText(tr("Opening the installer…"));
    bar_->setRange(0, 0);
    cancelButton_->setEnabled(false);
}

void UpdateProgressWindow::closeEvent(QCloseEvent* event) {
    event->ignore();
}

void UpdateProgressWindow::cancelClicked() {
    if (onCancel_) onCancel_();
}

} // namespace tovrika
