#pragma once
// The sound cues and the one-line status panel of dictation.
#include "platform/Scheduler.h"

#include <QRectF>
#include <QString>
#include <memory>
#include <vector>

namespace tovrika {
namespace platform {
class Screens;
class Sounds;
} // namespace platform

struct Tone {
    double freq;
    double ms;
};

struct DictationTones {
    DictationTones() = delete;
    static constexpr int sampleRate = 44100;
    static const std::vector<Tone>& startCue();
    static const std::vector<Tone>& recognizingCue();
    static const std::vector<Tone>& doneCue();
    // The cue's samples: each tone with its envelope, then 30 ms of silence. Empty for no tones.
    static std::vector<float> buffer(const std::vector<Tone>& tones);
};

// Shows the panel; the view layer makes it and the program hands it to dictation.
class DictationStatusPanel {
public:
    static constexpr double width = 260, height = 44, inset = 24;
    virtual ~DictationStatusPanel() = default;
    // The width that shows `text` whole; the panel is never narrower than `width`.
    virtual double widthFor(const QString& text) {
        (void)text;
        return width;
    }
    virtual void show(const QString& text, const QRectF& frame) = 0;
    virtual void hide() = 0;
};

// One dictation's cues and status panel. Cues and panel changes run queued on the main loop;
// those still queued when this goes do nothing.
class DictationHUD {
public:
    // Without a panel (no view layer) only the cues sound. Without screens the panel goes in the
    // corner of a 1280 x 800 area; without sounds no cue sounds.
    DictationHUD(platform::Scheduler& scheduler, platform::Screens* screens, platform::Sounds* sounds,
                 std::shared_ptr<DictationStatusPanel> panel = nullptr);
    ~DictationHUD();
    DictationHUD(const DictationHUD&) = delete;
    DictationHUD& operator=(const DictationHUD&) = delete;

    // The panel's frame, Qt global coordinates: 24 points inside the bottom-right corner of the
    // usable area (the screen less the taskbar and docks). A text wider than the panel widens it
    // to the left, never past the usable area's inset on that side.
    static QRectF frameIn(const QRectF& usableTopLeft, double textWidth = DictationStatusPanel::width);
    void show(const QString& text);
    void hide();
    // Plays the cue, or the named system sound when the samples cannot be played.
    void play(const std::vector<Tone>& tones, const QString& fallback);

private:
    struct State;
    platform::Scheduler& scheduler_;
    platform::Screens* screens_;
    platform::Sounds* sounds_;
    std::shared_ptr<State> state_;
};

} // namespace tovrika
