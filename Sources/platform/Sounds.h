#pragma once
#include <QString>
#include <vector>

namespace tovrika::platform {

// Named system sounds ("Pop", ...) and synthesised ones.
class Sounds {
public:
    virtual ~Sounds() = default;
    virtual void play(const QString& name) = 0;
    // Plays mono samples (full scale ±1) at `sampleRate`, at once; false when there is no output to
    // play them on.
    virtual bool playSamples(const std::vector<float>& samples, int sampleRate) = 0;
};

} // namespace tovrika::platform
