#include "platform/SymbolImages.h"

#include <QDir>
#include <QFile>

namespace tovrika::platform {

namespace {
const QString kFolder = QStringLiteral(":/symbols/");
}

QString SymbolImages::path(const QString& name) {
    // Names are dotted words; anything else cannot name one of our files.
    if (name.isEmpty() || name.contains('/') || name.startsWith('.')) return {};
    const QString p = kFolder + name + QStringLiteral(".svg");
    return QFile::exists(p) ? p : QString();
}

QStringList SymbolImages::names() {
    QStringList out;
    for (const QString& file : QDir(kFolder).entryList({"*.svg"}, QDir::Files, QDir::Name))
        out << file.chopped(4);
    return out;
}

} // namespace tovrika::platform
