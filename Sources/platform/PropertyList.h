#pragma once
// Reading and writing property-list files (XML or binary) through libplist.
#include <QByteArray>
#include <QString>
#include <QVariant>
#include <optional>

namespace tovrika::platform {

struct PropertyList {
    // Parses XML or binary plist data. nullopt when the data is not a property list.
    static std::optional<QVariant> parse(const QByteArray& data);
    static std::optional<QVariant> readFile(const QString& path);
    static QByteArray toXml(const QVariant& root);
    static QByteArray toBinary(const QVariant& root);
    // Writes atomically (temporary file, then rename). False when the file cannot be written.
    static bool writeFile(const QString& path, const QVariant& root, bool binary = false);
};

} // namespace tovrika::platform
