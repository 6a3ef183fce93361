#pragma once
// Dictation's side of the seam: it owns the speech helper's client, the model store and the
// dictation itself, and hands the capture provider its two actions.
#include "api/DictationActions.h"
#include "api/SpeechModels.h"
#include "dictation/Dictation.h"
#include "dictation/DictationServices.h"
#include "dictation/SpeechModelManager.h"
#include "dictation/TranscriptionServer.h"

#include <memory>

namespace tovrika {

class Settings;

class DictationProvider : public DictationActions {
public:
    // `recorders` makes a recorder of the microphone for each dictation; `typer` types the text
    // into the focused field; `panel` is the view layer's status panel (none without one).
    DictationProvider(Settings& settings, const DictationServices& services,
                      Dictation::RecorderFactory recorders, Dictation::Typer typer,
                      std::shared_ptr<DictationStatusPanel> panel = nullptr);
    ~DictationProvider() override;

    void toggleDictation() override { dictation_.toggle(); }
    void scheduleSpeechIdleShutdown() override { server_.scheduleIdleShutdown(); }

    TranscriptionServer& server() { return server_; }
    SpeechModelManager& models() { return models_; }
    Dictation& dictation() { return dictation_; }
    // The model store for the settings window.
    std::shared_ptr<SpeechModels> speechModels() const { return speechModels_; }

private:
    TranscriptionServer server_;
    SpeechModelManager models_;
    Dictation dictation_;
    std::shared_ptr<SpeechModels> speechModels_;
};

} // namespace tovrika
