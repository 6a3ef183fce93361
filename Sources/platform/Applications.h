#pragma once
// The installed applications as the system lists them: one entry per application with its name in
// the user's language, its icon, its program and categories, and whether it asks to stay out of
// menus. `reference` is where the system keeps the entry; callers keep and compare it but never
// read it themselves.
#include <QString>
#include <QStringList>
#include <optional>

namespace tovrika::platform {

struct InstalledApplication {
    QString reference;
    QString id;         // the entry's id, unique among the folders (the user's entry hides the system's)
    QString name;       // in the locale asked for, the untranslated name where the entry has none
    QString icon;       // a theme icon name or an absolute picture file
    QString executable; // the program the entry starts; empty when it has none
    QStringList categories;
    bool application = false; // an application entry (not a link or a folder entry)
    bool hidden = false;      // kept out of menus (NoDisplay) or deleted by the user (Hidden)
};

class Applications {
public:
    virtual ~Applications() = default;
    // The folders that hold the entries, the user's first.
    virtual QStringList folders() const = 0;
    // Every entry directly in `folder`, ordered by file name; unreadable ones are left out.
    // Safe to call off the main thread.
    virtual QList<InstalledApplication> entriesIn(const QString& folder, const QString& locale) const = 0;
    // The entry at `reference`; nothing when it is none.
    virtual std::optional<InstalledApplication> describe(const QString& reference,
                                                         const QString& locale) const = 0;
    // The reference of the first entry file name of `fileNames` found in the folders; empty when none.
    virtual QString locate(const QStringList& fileNames) const = 0;
};

} // namespace tovrika::platform
