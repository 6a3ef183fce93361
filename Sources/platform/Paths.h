#pragma once
#include <QIODevice>
#include <QString>
#include <QStringList>

class QFile;

namespace tovrika::platform {

// Where the suite keeps its files. Everything goes through QStandardPaths, so tests redirect it to
// a temporary home.
struct Paths {
    static QString applicationSupport(); // ~/.local/share/Tovrika
    static QString applicationData();    // ~/.local/share/<program name>
    static QStringList dataFolders();    // $XDG_DATA_HOME, then $XDG_DATA_DIRS
    static QString documents();          // ~/Documents
    static QString desktop();            // ~/Desktop
    static QString downloads();          // ~/Downloads
    static QString pictures();           // ~/Pictures
    static QString movies();             // ~/Videos
    static QString music();              // ~/Music
    static QString preferences();        // ~/.config/Tovrika/Preferences
    static QString caches();             // ~/.cache/Tovrika
    // Per-user runtime files ($XDG_RUNTIME_DIR/Tovrika); under the cache folder when the session
    // has no runtime folder. Never a fixed name in a shared folder.
    static QString runtime();
    static QString userApplications(); // ~/.local/share/applications (desktop entries)
    // The first installed desktop entry with this id (a file name such as "org.example.App.desktop")
    // in the user's and the system's application folders; empty when none is installed.
    static QString installedDesktopEntry(const QString& id);
    static QString trash();     // ~/.local/share/Trash/files, the desktop's trash, made or not
    static QString autostart(); // ~/.config/autostart
    static QString temporary(); // $TMPDIR or /tmp
    static QString home();
    // The full path of a program found in $PATH; empty when there is none.
    static QString findExecutable(const QString& program);
    static QString recordings(); // ~/Documents/Ostrevan Files, the capture tools' tree
    // Creates the folder when missing; returns the path.
    static QString ensure(const QString& folder);

    // Stores of user content (clipboard history, preferences, recordings, logs) are for this
    // account only: folders 0700, files 0600, whatever the umask.
    //
    // Creates the missing folders owner-only and sets `folder` itself to 0700. Empty when it
    // cannot be made, or is a link or another account's folder (a shared temporary directory).
    static QString ensurePrivate(const QString& folder);
    // Opens `file` (its name set), creating it 0600 when missing; an existing file is set to 0600.
    static bool openPrivate(QFile& file, QIODevice::OpenMode mode);
    // Replaces `path` atomically with `bytes` as a 0600 file.
    static bool writePrivate(const QString& path, const QByteArray& bytes);
    // Sets what an older version left open to owner-only: `path` and the folders below it 0700,
    // files 0600. Links are neither followed nor changed. Gives the number of entries changed.
    static int tightenPrivate(const QString& path);
    // The stores the start-up pass tightens.
    static QStringList privateStores();
};

} // namespace tovrika::platform
