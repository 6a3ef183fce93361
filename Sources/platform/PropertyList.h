#pragma once
// Reading and writing property-list files (XML or binary) through libplist.
#include <QByteArray>
#include <QString>
#include <QVariant>
#include <optional>

namespace tovrika::platform {

struct PropertyList {
    // Data larger or nested deeper than this is refused before libplist sees it: its reader and
    // its free recurse, so a deep file would overflow the stack.
    static constexpr qsizetype maxBytes = 32 * 1024 * 1024;
    static constexpr int maxDepth = 256;

    // Parses XML or binary plist data. nullopt when the data is not a property list or is out of
    // bounds; `why` then says what was out of bounds, when that was the reason.
    static std::optional<QVariant> parse(const QByteArray& data, QString* why = nullptr);
    static std::optional<QVariant> readFile(const QString& path, QString* why = nullptr);
    static QByteArray toXml(const QVariant& root);
    static QByteArray toBinary(const QVariant& root);
    // Writes atomically (temporary file, then rename). False when the file cannot be written.
    static bool writeFile(const QString& path, const QVariant& root, bool binary = false);
};

} // namespace tovrika::platform
