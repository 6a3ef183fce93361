#pragma once
// Whether an application is a file manager, from its name: the file-manager watcher and
// paste-to-file ask.
#include <QString>
#include <QStringList>

namespace tovrika {

// Names a file-manager application as the user knows it (lower-cased application or bundle name).
inline bool isFileManagerName(const QString& candidate) {
    static const QStringList keywords = {"finder",      "commander", "forklift", "marta",
                                         "mucommander", "nautilus",  "dolphin",  "thunar",
                                         "nemo",        "caja",      "pcmanfm"};
    // GNOME's file manager calls itself just "Files".
    if (candidate == "files") return true;
    for (const QString& k : keywords)
        if (candidate.contains(k)) return true;
    return false;
}

} // namespace tovrika
