#pragma once
// Local dictation: records until the speaker falls silent, hands the file to the speech helper,
// puts the text on the pasteboard and types it when a text field had the focus.
#include "api/LevelRecorder.h"
#include "dictation/DictationFeedback.h"
#include "dictation/DictationServices.h"
#include "platform/Scheduler.h"

#include <QString>
#include <functional>
#include <memory>

namespace tovrika {

class Dictation {
public:
    using RecorderFactory = std::function<std::unique_ptr<LevelRecorder>()>;
    using Transcriber = std::function<void(const QString& path, std::function<void(const QString&)> done)>;
    using Typer = std::function<void(const QString& text)>;

    static constexpr double speakDb = -35;
    static constexpr int silenceMs = 1500, maxMs = 60000, stepMs = 100;
    // How long the panel says why a dictation did not start.
    static constexpr double messageSeconds = 2;

    // `typer` types the text into the focused field; the recogniser and the recorders are the
    // provider's (tests give their own). `panel` shows the status line; none without a view layer.
    // Of `services` it keeps the scheduler, permissions, accessibility, pasteboard, screens and sounds.
    Dictation(const DictationServices& services, Transcriber transcriber, RecorderFactory recorders,
              Typer typer, std::shared_ptr<DictationStatusPanel> panel = nullptr);
    ~Dictation();

    void toggle();
    bool isRecording() const { return recorder_ != nullptr; }
    bool isBusy() const { return busy_; }

    // The text as it is pasted: trimmed, with a full stop unless it ends a sentence already.
    // Empty for white space only.
    static QString finishText(const QString& recognised);

    void setRecorderFactory(RecorderFactory f) { recorderFactory_ = std::move(f); }
    void setTranscriber(Transcriber t) { transcriber_ = std::move(t); }

private:
    void beginRecording();
    void tick();
    void stopAndTranscribe();
    void handleResult(const QString& text, const QString& file, bool startedInTextField);

    platform::Scheduler& scheduler_;
    platform::Permissions& permissions_;
    platform::Accessibility* accessibility_;
    platform::Pasteboard* pasteboard_;
    std::unique_ptr<LevelRecorder> recorder_;
    QString fileURL_;
    platform::TimerId vadTimer_ = 0;
    bool busy_ = false;
    bool startedInTextField_ = false;
    bool spoke_ = false;
    int silentMs_ = 0;
    int elapsedMs_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    RecorderFactory recorderFactory_;
    Transcriber transcriber_;
    Typer typer_;
    DictationHUD hud_;
};

} // namespace tovrika
