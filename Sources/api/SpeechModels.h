#pragma once
// What the settings window needs of the speech-model store: the catalogue, which models are on
// disk, one download at a time with its progress, and the speech helper's restart after a change
// of model. The dictation provider owns the real store and the composition root hands it to the
// settings window; tests hand in a double.
#include <QList>
#include <QString>
#include <functional>

namespace tovrika {

class SpeechModels {
public:
    // The model that ships inside the program and is always present: an English-only recogniser,
    // not one of the downloadable models.
    static constexpr const char* bundledModel = "english";

    struct ModelInfo {
        QString name; // the value stored under dictationModel
        qint64 approxBytes = 0;
    };
    // Fraction done (kept below 1 while running) and bytes done.
    using Progress = std::function<void(double fraction, qint64 bytes)>;
    using Completion = std::function<void(bool ok)>;

    virtual ~SpeechModels() = default;
    // The catalogue, in the order the model popup shows it.
    virtual QList<ModelInfo> models() = 0;
    virtual bool isAvailable(const QString& name) = 0;
    virtual bool isDownloading() = 0;
    // Both callbacks arrive on the main queue; the completion exactly once.
    virtual void download(const QString& name, Progress progress, Completion completion) = 0;
    // Ends a running download; its completion reports failure.
    virtual void cancelDownload() = 0;
    // Removes a downloaded model from disk; the bundled one cannot be removed.
    virtual bool deleteModel(const QString& name) = 0;
    // Restarts the speech helper so that it runs the newly chosen model.
    virtual void restartForModelChange() = 0;
};

} // namespace tovrika
