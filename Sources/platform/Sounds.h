#pragma once
#include <QString>

namespace tovrika::platform {

// Named system sounds ("Pop", ...).
class Sounds {
public:
    virtual ~Sounds() = default;
    virtual void play(const QString& name) = 0;
};

} // namespace tovrika::platform
