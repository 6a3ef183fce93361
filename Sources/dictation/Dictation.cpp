#include "dictation/Dictation.h"
#include "dictation/DictationFeedback.h"
#include "platform/Accessibility.h"
#include "platform/Log.h"
#include "platform/Pasteboard.h"
#include "platform/Paths.h"
#include "platform/Permissions.h"
#include "platform/Scheduler.h"

#include <QCoreApplication>
#include <QFile>
#include <QUuid>

namespace tovrika {

Dictation::Dictation(const DictationServices& services, Transcriber transcriber, RecorderFactory recorders,
                     Typer typer, std::shared_ptr<DictationStatusPanel> panel)
    : scheduler_(services.scheduler), permissions_(services.permissions),
      accessibility_(services.accessibility), pasteboard_(services.pasteboard),
      recorderFactory_(std::move(recorders)), transcriber_(std::move(transcriber)), typer_(std::move(typer)),
      hud_(services.scheduler, services.screens, services.sounds, std::move(panel)) {}

Dictation::~Dictation() {
    *alive_ = false;
    if (vadTimer_) scheduler_.cancel(vadTimer_);
    if (recorder_) recorder_->stop();
}

QString Dictation::finishText(const QString& recognised) {
    QString text = recognised.trimmed();
    if (text.isEmpty()) return text;
    const QChar last = text.back();
    if (last != '.' && last != '!' && last != '?' && last != QChar(0x2026)) text += '.';
    return text;
}

void Dictation::toggle() {
    if (recorder_) {
        stopAndTranscribe();
        return;
    }
    if (busy_) return;
    if (!permissions_.microphoneAuthorized()) {
        platform::log("Tovrika dictation: microphone access denied");
        return;
    }
    beginRecording();
}

void Dictation::beginRecording() {
    startedInTextField_ = accessibility_ && accessibility_->focusedElementIsEditable().value_or(false);
    const QString file = platform::Paths::temporary() + "/tovrika-dict-" +
                         QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + ".m4a";
    std::unique_ptr<LevelRecorder> recorder = recorderFactory_ ? recorderFactory_() : nullptr;
    if (!recorder) {
        platform::log("Tovrika dictation: recorder init failed: no recorder");
        hud_.hide();
        return;
    }
    hud_.play(DictationTones::startCue(), "Tink");
    hud_.show(QCoreApplication::translate("Dictation", "🎙 Speak…"));
    QString error;
    if (!recorder->start(file, &error)) {
        platform::logOnce("Tovrika dictation: record() failed: " + error,
                          "Tovrika dictation: record() returned false: " + error);
        // The panel says why nothing is heard, then goes.
        hud_.show(error == QLatin1String(LevelRecorder::noInputDevice)
                      ? QCoreApplication::translate("Dictation", "🎙 No microphone is connected")
                      : QCoreApplication::translate("Dictation", "🎙 Recording could not start"));
        scheduler_.after(messageSeconds, [this, alive = alive_] {
            if (*alive && !recorder_) hud_.hide();
        });
        return;
    }
    recorder_ = std::move(recorder);
    fileURL_ = file;
    spoke_ = false;
    silentMs_ = 0;
    elapsedMs_ = 0;
    vadTimer_ = scheduler_.repeating(stepMs / 1000.0, [this, alive = alive_] {
        if (*alive) tick();
    });
}

void Dictation::tick() {
    if (!recorder_) return;
    const double power = recorder_->averagePower();
    elapsedMs_ += stepMs;
    // Exactly the threshold, and a level that is not a number, count as silence.
    if (power > speakDb) {
        spoke_ = true;
        silentMs_ = 0;
    } else if (spoke_) {
        silentMs_ += stepMs;
        if (silentMs_ >= silenceMs) {
            stopAndTranscribe();
            return;
        }
    }
    if (elapsedMs_ >= maxMs) stopAndTranscribe();
}

void Dictation::stopAndTranscribe() {
    if (!recorder_ || fileURL_.isEmpty()) return;
    scheduler_.cancel(vadTimer_);
    vadTimer_ = 0;
    std::unique_ptr<LevelRecorder> recorder = std::move(recorder_);
    QString error;
    if (!recorder->stop(&error)) platform::log("Tovrika dictation: recording not saved: " + error);
    const QString file = fileURL_;
    fileURL_.clear();
    busy_ = true;
    hud_.play(DictationTones::recognizingCue(), "Pop");
    hud_.show(QCoreApplication::translate("Dictation", "⏳ Recognizing…"));
    const bool inTextField = startedInTextField_;
    if (!transcriber_) {
        handleResult(QString(), file, inTextField);
        return;
    }
    transcriber_(file, [this, alive = alive_, file, inTextField](const QString& text) {
        if (*alive) handleResult(text, file, inTextField);
    });
}

void Dictation::handleResult(const QString& recognised, const QString& file, bool startedInTextField) {
    const QString text = finishText(recognised);
    if (!text.isEmpty()) {
        if (pasteboard_) {
            pasteboard_->clearContents();
            pasteboard_->setString(text);
        }
        if (startedInTextField && typer_) typer_(text + " ");
    }
    QFile::remove(file);
    if (!text.isEmpty()) {
        hud_.play(DictationTones::doneCue(), "Glass");
        if (startedInTextField) {
            hud_.hide();
        } else {
            hud_.show(QCoreApplication::translate("Dictation", "📋 Copied to clipboard"));
            scheduler_.after(1.4, [this, alive = alive_] {
                if (*alive) hud_.hide();
            });
        }
    } else {
        hud_.hide();
    }
    busy_ = false;
}

} // namespace tovrika
