#pragma once
// The icon the desktop shows for a file or folder: a folder's own custom icon, else the icon
// theme's icon for its type, else a plain drawn one. No thumbnails are made.
#include "api/FileManagerNames.h"

#include <QImage>
#include <QString>

namespace tovrika {

namespace platform {
class FolderIcons;
}

struct WorkspaceIcons {
    // The icon of `path`, `side` pixels square; a folder's own icon comes from `folderIcons`
    // (none: the theme's).
    static QImage iconFor(platform::FolderIcons* folderIcons, const QString& path, int side);
    // The drawn stand-in: a folder or a page.
    static QImage drawnIcon(bool folder, int side);
};

} // namespace tovrika
