#pragma once
// The installed applications from the XDG desktop entries of the applications folders.
#include "platform/Applications.h"
#include <QHash>

namespace tovrika::platform::linux_backend {

class XdgApplications : public Applications {
public:
    // The system's applications folders, user first; tests pass their own.
    XdgApplications();
    explicit XdgApplications(QStringList folders);

    QStringList folders() const override { return folders_; }
    QList<InstalledApplication> entriesIn(const QString& folder, const QString& locale) const override;
    std::optional<InstalledApplication> describe(const QString& reference,
                                                 const QString& locale) const override;
    QString locate(const QStringList& fileNames) const override;

private:
    QStringList folders_;
};

// The keys of a desktop entry's main group as written, the first of a repeated key winning; empty
// when the file cannot be read or is over the size limit.
QHash<QString, QString> desktopEntryGroup(const QString& path);
// `key` in the best match for the locale (lang_COUNTRY@MODIFIER, lang_COUNTRY, lang@MODIFIER,
// lang), else the untranslated value.
QString localizedKey(const QHash<QString, QString>& group, const QString& key, const QString& locale);

} // namespace tovrika::platform::linux_backend
