#pragma once
#include <QString>

namespace tovrika::platform {

// Where the suite keeps its files. Everything goes through QStandardPaths, so tests redirect it to
// a temporary home.
struct Paths {
    static QString applicationSupport(); // ~/.local/share/Tovrika
    static QString documents();          // ~/Documents
    static QString desktop();            // ~/Desktop
    static QString downloads();          // ~/Downloads
    static QString pictures();           // ~/Pictures
    static QString movies();             // ~/Videos
    static QString preferences();        // ~/.config/Tovrika/Preferences
    static QString caches();             // ~/.cache/Tovrika
    // Per-user runtime files ($XDG_RUNTIME_DIR/Tovrika); under the cache folder when the session
    // has no runtime folder. Never a fixed name in a shared folder.
    static QString runtime();
    static QString userApplications(); // ~/.local/share/applications (desktop entries)
    static QString autostart();        // ~/.config/autostart
    static QString temporary();        // $TMPDIR or /tmp
    static QString home();
    // Creates the folder when missing; returns the path.
    static QString ensure(const QString& folder);
};

} // namespace tovrika::platform
