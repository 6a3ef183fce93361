#pragma once
// The desktop's file manager: show items selected in their folders, open folders, show properties.
#include <QStringList>

namespace tovrika::platform {

class FileManager {
public:
    virtual ~FileManager() = default;
    virtual bool reveal(const QStringList& paths) = 0;
    virtual bool showFolder(const QString& path) = 0;
    virtual bool showItemProperties(const QStringList& paths) = 0;
};

} // namespace tovrika::platform
