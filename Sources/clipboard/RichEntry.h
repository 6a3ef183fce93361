#pragma once
#include <QImage>
#include <QSize>
#include <QString>

namespace tovrika {

// One entry of the rich clipboard history: a text, an image or a file.
struct RichEntry {
    enum class Kind { text, image, file };
    Kind kind = Kind::text;
    QString text;     // text entries
    QString filePath; // file entries
    // Image entries: the pixels, loaded on first use when the entry came from the store, and
    // their size, known at once.
    QImage image;
    QSize imageSize;
    // A random UUID in its 36-character form; an image's PNG file is named after it.
    QString id;

    static RichEntry makeText(const QString& text);
    static RichEntry makeFile(const QString& path);
    static RichEntry makeImage(const QImage& image);
    static QString newId();
};

} // namespace tovrika
