#include "dictation/DictationFeedback.h"
#include "platform/Log.h"
#include "platform/Scheduler.h"
#include "platform/Screens.h"
#include "platform/Sounds.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tovrika {

const std::vector<Tone>& DictationTones::startCue() {
    static const std::vector<Tone> cue = {{523.25, 90}, {783.99, 110}};
    return cue;
}
const std::vector<Tone>& DictationTones::recognizingCue() {
    static const std::vector<Tone> cue = {{440, 150}};
    return cue;
}
const std::vector<Tone>& DictationTones::doneCue() {
    static const std::vector<Tone> cue = {{659.25, 80}, {880, 80}, {1108.73, 130}};
    return cue;
}

std::vector<float> DictationTones::buffer(const std::vector<Tone>& tones) {
    double totalMs = 0;
    for (const Tone& t : tones)
        totalMs += t.ms + 30;
    const auto frames = static_cast<std::size_t>(totalMs * sampleRate / 1000);
    std::vector<float> out(frames, 0.0f);
    std::size_t p = 0;
    for (const Tone& t : tones) {
        const auto n = static_cast<std::size_t>(t.ms * sampleRate / 1000);
        for (std::size_t j = 0; j < n && p + j < frames; ++j) {
            const double e =
                j <= 528 ? 0.09 * double(j) / 529 : 0.09 * std::exp(-3.0 * double(j - 529) / double(n - 529));
            out[p + j] = float(std::sin(2 * std::numbers::pi * t.freq * double(j) / sampleRate) * e);
        }
        p += n + 1323;
    }
    return out;
}

// The panel; queued work reaches it weakly.
struct DictationHUD::State {
    std::shared_ptr<DictationStatusPanel> panel;
};

DictationHUD::DictationHUD(platform::Scheduler& scheduler, platform::Screens* screens,
                           platform::Sounds* sounds, std::shared_ptr<DictationStatusPanel> panel)
    : scheduler_(scheduler), screens_(screens), sounds_(sounds), state_(std::make_shared<State>()) {
    state_->panel = std::move(panel);
}

DictationHUD::~DictationHUD() = default;

void DictationHUD::play(const std::vector<Tone>& tones, const QString& fallback) {
    scheduler_.async([weak = std::weak_ptr<State>(state_), sounds = sounds_, tones, fallback] {
        if (!weak.lock() || !sounds) return;
        const std::vector<float> samples = DictationTones::buffer(tones);
        if (samples.empty()) {
            sounds->play(fallback);
            return;
        }
        if (sounds->playSamples(samples, DictationTones::sampleRate)) return;
        platform::log("Tovrika dictation tones: engine start failed: no audio output");
        sounds->play(fallback);
    });
}

QRectF DictationHUD::frameIn(const QRectF& usable, double textWidth) {
    using P = DictationStatusPanel;
    const double w = std::max(P::width, std::min(textWidth, usable.width() - 2 * P::inset));
    return {usable.right() - w - P::inset, usable.bottom() - P::height - P::inset, w, P::height};
}

void DictationHUD::show(const QString& text) {
    scheduler_.async([weak = std::weak_ptr<State>(state_), screens = screens_, text] {
        const std::shared_ptr<State> state = weak.lock();
        DictationStatusPanel* panel = state ? state->panel.get() : nullptr;
        if (!panel) return;
        QRectF usable(0, 0, 1280, 800);
        if (screens)
            if (const auto main = screens->primary()) usable = main->visibleFrame;
        panel->show(text, frameIn(usable, panel->widthFor(text)));
    });
}

void DictationHUD::hide() {
    scheduler_.async([weak = std::weak_ptr<State>(state_)] {
        if (const std::shared_ptr<State> state = weak.lock(); state && state->panel) state->panel->hide();
    });
}

} // namespace tovrika
