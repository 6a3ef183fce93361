#include "dictation/DictationProvider.h"
#include "dictation/DictationSpeechModels.h"

namespace tovrika {

DictationProvider::DictationProvider(Settings& settings, const DictationServices& services,
                                     Dictation::RecorderFactory recorders, Dictation::Typer typer,
                                     std::shared_ptr<DictationStatusPanel> panel)
    : server_(settings, services.scheduler, services.processes,
              [this, bundle = services.bundle] {
                  return TranscriptionServer::bundlePaths(bundle, models_.activeModelDir());
              }),
      models_(settings, services.scheduler, services.defaults, services.bundle,
              [this] { server_.restartForModelChange(); }),
      dictation_(
          services,
          [this](const QString& path, std::function<void(const QString&)> done) {
              server_.transcribe(path, std::move(done));
          },
          std::move(recorders), std::move(typer), std::move(panel)),
      speechModels_(std::make_shared<DictationSpeechModels>(models_, server_)) {}

DictationProvider::~DictationProvider() = default;

} // namespace tovrika
