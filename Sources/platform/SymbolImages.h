#pragma once
// Symbol images by their system names, drawn from SVG icons compiled into the program.
#include <QString>
#include <QStringList>

namespace tovrika::platform {

struct SymbolImages {
    SymbolImages() = delete;
    // The icon's resource path (for QIcon or QSvgRenderer), or a null string for a name we do not have.
    static QString path(const QString& name);
    static QStringList names();
};

} // namespace tovrika::platform
