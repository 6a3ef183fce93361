#pragma once
// Folder icons in GIO's file metadata ("metadata::custom-icon", a file address), which the common
// Linux file managers show. The metadata store is the session's gvfsd-metadata daemon.
#include "platform/FolderIcons.h"

namespace tovrika::platform::linux_backend {

class GioFolderIcons : public FolderIcons {
public:
    static constexpr const char* attribute = "metadata::custom-icon";
    std::optional<QString> customIcon(const QString& folder) const override;
    bool setCustomIcon(const QString& folder, const QString& iconUri, QString* error = nullptr) override;
    bool clearCustomIcon(const QString& folder) override;
};

} // namespace tovrika::platform::linux_backend
