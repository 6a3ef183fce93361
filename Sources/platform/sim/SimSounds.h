#pragma once
#include "platform/Sounds.h"

#include <QStringList>

namespace tovrika::platform::sim {

// Records the sounds played. Synthesised samples play only while `output` is on.
class SimSounds : public Sounds {
public:
    void play(const QString& name) override { played.append(name); }
    bool playSamples(const std::vector<float>& samples, int) override {
        if (output) playedSamples.push_back(samples.size());
        return output;
    }
    QStringList played;
    std::vector<std::size_t> playedSamples;
    bool output = false;
};

} // namespace tovrika::platform::sim
