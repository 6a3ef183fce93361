#pragma once
#include "platform/Sounds.h"

#include <QStringList>

namespace tovrika::platform::sim {

// Records the sounds played.
class SimSounds : public Sounds {
public:
    void play(const QString& name) override { played.append(name); }
    QStringList played;
};

} // namespace tovrika::platform::sim
