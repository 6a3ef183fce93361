#pragma once
#include "platform/FolderIcons.h"

#include <QMap>
#include <QSet>
#include <QStringList>

namespace tovrika::platform::sim {

// Folder icons in memory: folder path to icon address.
class SimFolderIcons : public FolderIcons {
public:
    std::optional<QString> customIcon(const QString& folder) const override {
        if (!icons.contains(folder)) return std::nullopt;
        return icons.value(folder);
    }
    bool setCustomIcon(const QString& folder, const QString& iconUri, QString* error) override {
        if (refuse.contains(folder)) {
            if (error) *error = "refused";
            return false;
        }
        icons.insert(folder, iconUri);
        sets << folder;
        return true;
    }
    bool clearCustomIcon(const QString& folder) override {
        icons.remove(folder);
        clears << folder;
        return true;
    }

    QMap<QString, QString> icons;
    QSet<QString> refuse; // folders whose icon cannot be set
    QStringList sets;     // every successful set, in order
    QStringList clears;
};

} // namespace tovrika::platform::sim
