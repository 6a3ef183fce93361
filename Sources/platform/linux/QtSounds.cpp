#include "platform/linux/QtSounds.h"
#include "platform/Log.h"
#include "platform/Services.h"

#include <QFileInfo>
#include <QSoundEffect>
#include <QUrl>

namespace tovrika::platform::linux_backend {

QtSounds::QtSounds(QString folder) : folder_(std::move(folder)) {}

QtSounds::~QtSounds() {
    qDeleteAll(effects_);
}

QSoundEffect* QtSounds::effect(const QString& name) {
    if (auto it = effects_.constFind(name); it != effects_.constEnd()) return *it;
    // Names come from the program itself, but a path separator must never leave the folder.
    QSoundEffect* made = nullptr;
    const QFileInfo file(folder_ + "/" + name + ".wav");
    if (!name.isEmpty() && !name.contains('/') && file.isFile()) {
        made = new QSoundEffect;
        made->setSource(QUrl::fromLocalFile(file.absoluteFilePath()));
    } else {
        logToService("Tovrika: no sound named " + name);
    }
    effects_.insert(name, made);
    return made;
}

void QtSounds::play(const QString& name) {
    // A play before the file has loaded is kept and starts once it has.
    if (QSoundEffect* e = effect(name)) e->play();
}

} // namespace tovrika::platform::linux_backend
