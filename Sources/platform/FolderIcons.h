#pragma once
// Custom folder icons where the desktop's file manager keeps them.
#include <QString>
#include <optional>

namespace tovrika::platform {

class FolderIcons {
public:
    virtual ~FolderIcons() = default;
    // The folder's custom icon as a file address ("file:///..."), or nothing when it has none or
    // it cannot be read.
    virtual std::optional<QString> customIcon(const QString& folder) const = 0;
    // Shows the image at `iconUri` as the folder's icon. False (with the reason in `error`) when
    // it could not be stored.
    virtual bool setCustomIcon(const QString& folder, const QString& iconUri, QString* error = nullptr) = 0;
    // Gives the folder its standard icon back.
    virtual bool clearCustomIcon(const QString& folder) = 0;
};

} // namespace tovrika::platform
