#pragma once
#include "platform/Sounds.h"

#include <QHash>
#include <QString>

class QSoundEffect;

namespace tovrika::platform::linux_backend {

// Named system sounds from "<name>.wav" files in one folder (the bundle's Resources/sounds),
// played through Qt Multimedia on the session's sound server. An unknown name plays nothing.
class QtSounds : public Sounds {
public:
    explicit QtSounds(QString folder);
    ~QtSounds() override;
    void play(const QString& name) override;
    // The effect a name plays through; null when no file of that name is shipped.
    QSoundEffect* effect(const QString& name);

private:
    QString folder_;
    QHash<QString, QSoundEffect*> effects_; // loaded once, kept for the next play
};

} // namespace tovrika::platform::linux_backend
