#pragma once
// Installed applications that a test lists folder by folder.
#include "platform/Applications.h"
#include <QMap>

namespace tovrika::platform::sim {

class SimApplications : public Applications {
public:
    // Adds `app` to `folder` (appended to the folders when new); its reference defaults to
    // "<folder>/<id>.desktop".
    InstalledApplication& add(const QString& folder, InstalledApplication app);

    QStringList folders() const override { return folders_; }
    QList<InstalledApplication> entriesIn(const QString& folder, const QString& locale) const override;
    std::optional<InstalledApplication> describe(const QString& reference,
                                                 const QString& locale) const override;
    QString locate(const QStringList& fileNames) const override;

private:
    QStringList folders_;
    QMap<QString, QList<InstalledApplication>> entries_;
};

} // namespace tovrika::platform::sim
