#pragma once
// The General page's speech-model controls: the model popup, its download button, the status line
// and the download's progress bar, over the model store it is given.
#include <QComboBox>
#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QString>
#include <QStringList>

class QVBoxLayout;

namespace tovrika {

class Settings;
class SpeechModels;

class DictationModelRow : public QObject {
public:
    // `models` outlives the row; none (an edition without dictation): the row offers nothing.
    DictationModelRow(Settings& settings, SpeechModels* models) : settings_(settings), models_(models) {}

    static QString modelItemTitle(const QString& name, qint64 approxBytes);

    // Adds the row, the status line and the progress bar to `stack`.
    void addTo(QVBoxLayout* stack);
    void modelPopupChanged(int index);
    void downloadModel();
    void updateModelUI();
    void setDownloadingUI(bool downloading);

    QComboBox* modelPopup() const { return popup_; }
    QLabel* modelStatusLabel() const { return status_; }
    QPushButton* modelDownloadButton() const { return downloadButton_; }
    QProgressBar* modelProgress() const { return progress_; }

private:
    QWidget* makeRow();

    Settings& settings_;
    SpeechModels* models_;
    QPointer<QComboBox> popup_;
    QPointer<QLabel> status_;
    QPointer<QPushButton> downloadButton_;
    QPointer<QProgressBar> progress_;
    // The catalogue the popup was filled from.
    QStringList names_;
};

} // namespace tovrika
