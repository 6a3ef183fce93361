#pragma once
// Palette files of the colour memory: a JSON array of "#RRGGBB" texts, or a Markdown list.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

namespace tovrika {

struct ColorPalette {
    ColorPalette() = delete;
    // A palette is a few dozen colours; a larger file is no palette and is not read into memory.
    static constexpr qint64 fileLimit = 1024 * 1024;

    static QString jsonText(const QStringList& memory);
    static QString markdownText(const QStringList& memory, const QDateTime& now);
    static bool isMarkdownPath(const QString& path);
    static QString proposedFileName(const QDateTime& now);

    // The file as UTF-8 text; nothing when it cannot be read, is larger than fileLimit or is not
    // UTF-8.
    static std::optional<QString> readFile(const QString& path);
    // The colours of a palette text as #RRGGBB, each once, in the order found: from a JSON array
    // of strings, else every "#RRGGBB" in the text. Only the first ColorMemory::limit are kept,
    // since no more can be loaded.
    static QStringList parse(const QString& text);
};

} // namespace tovrika
