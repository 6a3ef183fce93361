#pragma once
// XDG desktop entries: the fields we use and the Exec line turned into an argument list, so a
// launch never goes through a shell.
#include <QString>
#include <QStringList>
#include <optional>

class QFile;

namespace tovrika::platform::linux_backend {

struct DesktopEntry {
    QString path;
    QString id; // the file name without ".desktop", which stands in for the bundle identifier
    QString name;
    QString exec;
    QString icon;
    QString startupWmClass;
    QString tryExec;
    bool noDisplay = false;
    bool hidden = false;

    static std::optional<DesktopEntry> read(const QString& path);
    // A desktop entry is a few kilobytes; a larger file is skipped with a log line.
    static constexpr qint64 maxBytes = 1024 * 1024;
    // False, with the log line, for a file over `maxBytes`.
    static bool withinSizeLimit(const QFile& file);

    // The command line for these files or addresses; nullopt for a malformed Exec field.
    std::optional<QStringList> arguments(const QStringList& filesOrUrls = {}) const;
    // The program name of the Exec line (its first word), empty when it has none.
    QString program() const;
};

// Splits an Exec value into words by its quoting rules, before field codes are expanded.
std::optional<QStringList> splitExec(const QString& exec);

// The applications folders in XDG order (user first).
QStringList applicationFolders();

// Every visible application entry, the user's entries hiding system ones with the same id.
QList<DesktopEntry> installedDesktopEntries();

} // namespace tovrika::platform::linux_backend
