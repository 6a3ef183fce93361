#include "dictation/DictationSpeechModels.h"
#include "dictation/SpeechModelManager.h"
#include "dictation/TranscriptionServer.h"

namespace tovrika {

QList<SpeechModels::ModelInfo> DictationSpeechModels::models() {
    QList<ModelInfo> out;
    for (const auto& m : SpeechModelManager::models())
        out.append({m.name, m.approxBytes});
    return out;
}

bool DictationSpeechModels::isAvailable(const QString& name) {
    return models_.isAvailable(name);
}

bool DictationSpeechModels::isDownloading() {
    return models_.isDownloading();
}

void DictationSpeechModels::download(const QString& name, Progress progress, Completion completion) {
    models_.download(name, std::move(progress), std::move(completion));
}

void DictationSpeechModels::cancelDownload() {
    models_.cancel();
}

bool DictationSpeechModels::deleteModel(const QString& name) {
    return models_.remove(name);
}

void DictationSpeechModels::restartForModelChange() {
    server_.restartForModelChange();
}

} // namespace tovrika
