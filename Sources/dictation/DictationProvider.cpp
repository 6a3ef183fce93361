#include "dictation/DictationProvider.h"
#include "dictation/DictationSpeechModels.h"

namespace tovrika {

DictationProvider::DictationProvider(Settings& settings, Dictation::RecorderFactory recorders,
                                     Dictation::Typer typer, std::shared_ptr<DictationStatusPanel> panel)
    : server_(settings, [this] { return TranscriptionServer::bundlePaths(models_.activeModelDir()); }),
      models_(settings, [this] { server_.restartForModelChange(); }),
      dictation_(
          [this](const QString& path, std::function<void(const QString&)> done) {
              server_.transcribe(path, std::move(done));
          },
          std::move(recorders), std::move(typer), std::move(panel)),
      speechModels_(std::make_shared<DictationSpeechModels>(models_, server_)) {}

DictationProvider::~DictationProvider() = default;

} // namespace tovrika
