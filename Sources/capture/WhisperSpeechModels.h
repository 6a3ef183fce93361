#pragma once
// The speech-model store as the settings window sees it, on the dictation's model manager.
#include "settings/SpeechModels.h"

namespace tovrika {

class WhisperSpeechModels : public SpeechModels {
public:
    QList<ModelInfo> models() override;
    bool isAvailable(const QString& name) override;
    bool isDownloading() override;
    void download(const QString& name, Progress progress, Completion completion) override;
    void cancelDownload() override;
    bool deleteModel(const QString& name) override;
    void restartForModelChange() override;
};

} // namespace tovrika
