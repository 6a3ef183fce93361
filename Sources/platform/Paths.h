#pragma once
#include <QString>

namespace tovrika::platform {

// Where the suite keeps its files. Everything goes through QStandardPaths, so tests redirect it to
// a temporary home.
struct Paths {
    static QString applicationSupport();   // ~/.local/share/Tovrika
    static QString documents();            // ~/Documents
    static QString preferences();          // ~/.config/Tovrika/Preferences
    static QString temporary();            // $TMPDIR or /tmp
    static QString home();
    // Creates the folder when missing; returns the path.
    static QString ensure(const QString& folder);
};

} // namespace tovrika::platform
