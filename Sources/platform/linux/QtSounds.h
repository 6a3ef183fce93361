#pragma once
#include "platform/Sounds.h"

#include <QHash>
#include <QString>
#include <memory>

class QSoundEffect;

namespace tovrika::platform::linux_backend {

class ServerPlayback;

// Named system sounds from "<name>.wav" files in one folder (the bundle's Resources/sounds) and
// synthesised samples, played through Qt Multimedia on the session's sound server. Qt's audio
// engine connects to the server once, at its first use, and never sees a server that starts later:
// while it has no output, sounds go to the sound server directly, connected to afresh at each
// play. An unknown name plays nothing.
class QtSounds : public Sounds {
public:
    explicit QtSounds(QString folder);
    ~QtSounds() override;
    void play(const QString& name) override;
    bool playSamples(const std::vector<float>& samples, int sampleRate) override;
    // The file of a sound's name; empty when none of that name is shipped.
    QString soundFile(const QString& name);
    // The effect that plays the file of a name, made at its first play.
    QSoundEffect* effect(const QString& name, const QString& path);

private:
    struct Sink;
    QString folder_;
    QHash<QString, QString> files_;
    QHash<QString, QSoundEffect*> effects_; // loaded once, kept for the next play
    std::unique_ptr<Sink> sink_;            // the samples playing through Qt
    std::unique_ptr<ServerPlayback> server_;
};

} // namespace tovrika::platform::linux_backend
