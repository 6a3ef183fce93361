#include "settings/DictationModelRow.h"
#include "api/SpeechModels.h"
#include "app/Settings.h"
#include "platform/Services.h"
#include "settings/SettingsShared.h"
#include "settings/SettingsWidgets.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

namespace tovrika {

using settings_detail::localized;

QString DictationModelRow::modelItemTitle(const QString& name, qint64 approxBytes) {
    const double mb = double(approxBytes) / 1000000.0;
    const QString size = mb >= 1000 ? QString::asprintf("~%.1f ", mb / 1000) + localized("GB")
                                    : QString::asprintf("~%.0f ", mb) + localized("MB");
    QString title = name + "  (" + size + ")";
    if (name == QLatin1String(SpeechModels::bundledModel))
        title += QStringLiteral("  — ") + localized("bundled");
    return title;
}

void DictationModelRow::addTo(QVBoxLayout* stack) {
    stack->addWidget(makeRow());
    auto* status = new QLabel;
    status->setObjectName("modelStatus");
    QFont font = status->font();
    font.setPointSize(9);
    status->setFont(font);
    QPalette palette = status->palette();
    palette.setColor(QPalette::WindowText, palette.color(QPalette::PlaceholderText));
    status->setPalette(palette);
    status_ = status;
    stack->addWidget(status);
    auto* progress = new QProgressBar;
    progress->setRange(0, 100);
    progress->setFixedWidth(360);
    progress->setTextVisible(false);
    progress->hide();
    progress_ = progress;
    stack->addWidget(progress);
}

QWidget* DictationModelRow::makeRow() {
    QHBoxLayout* row = settings_ui::rowStack();
    row->addWidget(settings_ui::rowLabel(QT_TRANSLATE_NOOP("SettingsWindow", "Model:")));
    auto* popup = new QComboBox;
    popup->setObjectName("modelPopup");
    names_.clear();
    if (SpeechModels* models = models_)
        for (const SpeechModels::ModelInfo& info : models->models()) {
            popup->addItem(modelItemTitle(info.name, info.approxBytes));
            names_.append(info.name);
        }
    // Without a model store there is nothing to choose or download.
    popup->setEnabled(!names_.isEmpty());
    QObject::connect(popup, &QComboBox::activated, this, [this](int index) { modelPopupChanged(index); });
    popup_ = popup;
    row->addWidget(popup);
    auto* download = settings_ui::pushButton(QT_TRANSLATE_NOOP("SettingsWindow", "Download"), this,
                                             [this] { downloadModel(); });
    download->setObjectName("downloadModel");
    downloadButton_ = download;
    row->addWidget(download);
    return settings_ui::wrapRow(row);
}

void DictationModelRow::updateModelUI() {
    if (!popup_) return;
    const QString name = settings_.dictationModel();
    const int index = int(names_.indexOf(name));
    if (index >= 0) popup_->setCurrentIndex(index);
    SpeechModels* models = models_;
    if (models && models->isDownloading()) return;
    if (progress_) progress_->hide();
    QString status;
    bool missing = false;
    if (name == QLatin1String(SpeechModels::bundledModel)) {
        status = localized("Model “%1”: bundled ✓");
    } else if (models && models->isAvailable(name)) {
        status = localized("Model “%1”: downloaded ✓");
    } else {
        status = localized("Model “%1”: not downloaded");
        missing = true;
    }
    if (status_) status_->setText(status.arg(name));
    if (downloadButton_) downloadButton_->setEnabled(missing && models);
}

void DictationModelRow::modelPopupChanged(int index) {
    if (index < 0 || index >= names_.size()) return;
    const QString name = names_[index];
    settings_.setDictationModel(name);
    updateModelUI();
    if (SpeechModels* models = models_; models && models->isAvailable(name)) models->restartForModelChange();
}

void DictationModelRow::downloadModel() {
    const QString name = settings_.dictationModel();
    SpeechModels* models = models_;
    if (!models || models->isAvailable(name) || models->isDownloading()) return;
    setDownloadingUI(true);
    QPointer<DictationModelRow> self(this);
    models->download(
        name,
        [self, name](double fraction, qint64) {
            if (!self) return;
            if (self->progress_) self->progress_->setValue(int(fraction * 100));
            if (self->status_)
                self->status_->setText(
                    localized("Downloading %1… %2%").arg(name).arg(int(std::floor(fraction * 100))));
        },
        [self](bool ok) {
            if (!self) return;
            self->setDownloadingUI(false);
            self->updateModelUI();
            if (ok) {
                if (SpeechModels* m = self->models_) m->restartForModelChange();
            } else if (self->status_) {
                self->status_->setText(localized("Model download failed"));
            }
        });
}

void DictationModelRow::setDownloadingUI(bool downloading) {
    if (popup_) popup_->setEnabled(!downloading && !names_.isEmpty());
    if (downloadButton_) downloadButton_->setEnabled(!downloading);
    if (progress_) {
        progress_->setVisible(downloading);
        if (downloading) progress_->setValue(0);
    }
}

} // namespace tovrika
