#include "capture/WhisperSpeechModels.h"
#include "capture/WhisperModelManager.h"
#include "capture/WhisperServer.h"

namespace tovrika {

QList<SpeechModels::ModelInfo> WhisperSpeechModels::models() {
    QList<ModelInfo> out;
    for (const auto& m : WhisperModelManager::models())
        out.append({m.name, m.approxBytes});
    return out;
}

bool WhisperSpeechModels::isAvailable(const QString& name) {
    return WhisperModelManager::shared().isAvailable(name);
}

bool WhisperSpeechModels::isDownloading() {
    return WhisperModelManager::shared().isDownloading();
}

void WhisperSpeechModels::download(const QString& name, Progress progress, Completion completion) {
    WhisperModelManager::shared().download(name, std::move(progress), std::move(completion));
}

void WhisperSpeechModels::cancelDownload() {
    WhisperModelManager::shared().cancel();
}

bool WhisperSpeechModels::deleteModel(const QString& name) {
    return WhisperModelManager::shared().remove(name);
}

void WhisperSpeechModels::restartForModelChange() {
    WhisperServer::shared().restartForModelChange();
}

} // namespace tovrika
