#pragma once
// The speech-model store as the settings window sees it, on the dictation's model manager.
#include "api/SpeechModels.h"

namespace tovrika {

class SpeechModelManager;
class TranscriptionServer;

class DictationSpeechModels : public SpeechModels {
public:
    DictationSpeechModels(SpeechModelManager& models, TranscriptionServer& server)
        : models_(models), server_(server) {}
    QList<ModelInfo> models() override;
    bool isAvailable(const QString& name) override;
    bool isDownloading() override;
    void download(const QString& name, Progress progress, Completion completion) override;
    void cancelDownload() override;
    bool deleteModel(const QString& name) override;
    void restartForModelChange() override;

private:
    SpeechModelManager& models_;
    TranscriptionServer& server_;
};

} // namespace tovrika
