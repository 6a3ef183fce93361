#pragma once
// The colour books the colour mode offers: two built into the program, the books of other
// applications found in the usual book folders, and the books the user imported. Also the readers
// of the book files (binary book, swatch exchange, text and JSON) and the nearest-colour search.
// Stateless apart from the built-in books, which are made once per process.
#include "calculator/color/Color.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace tovrika {

struct ColorCatalog {
    ColorCatalog() = delete;

    struct Entry {
        QString name;
        Color color;
        bool operator==(const Entry&) const = default;
    };

    struct Book {
        QString title;
        QList<Entry> entries;
    };

    // Book files are read whole; real ones are far smaller than this, and a larger file in a book
    // folder (or chosen by mistake) is left out rather than read into memory.
    static constexpr qint64 bookFileLimit = 8 * 1024 * 1024;

    // The whole catalogue, read afresh at each call: the CSS book, the Material book, the books
    // of the book folders, then the imported books.
    static QList<Book> books();
    static QList<Book> systemColorBooks();
    static QList<Book> importedBooks();
    // Reads a book file the user chose and copies it into importDir(); nothing when the file
    // cannot be read or gives no colours.
    static std::optional<Book> importBook(const QString& path);

    static QString importDir();
    static QStringList colorBookSearchPaths();

    static QString cssTitle();
    static QString materialTitle();
    static const QList<Entry>& cssBook();
    static const QList<Entry>& materialBook();

    // Exactly six hexadecimal digits, one optional leading "#", blanks and tabs around them.
    static std::optional<Color> color(const QString& hex);
    // The entry of the smallest weighted RGB distance; the first of equals.
    static std::optional<Entry> nearest(const Color& color, const QList<Entry>& entries);

    // The readers never fail: a file they do not understand gives no entries, a file cut short
    // the entries completed before the cut.
    static QList<Entry> parseACB(QByteArrayView data);
    static QList<Entry> parseASE(QByteArrayView data);
    static QList<Entry> parse(const QString& text);
    // CIELAB relative to D50 to sRGB (Bradford-adapted); out-of-gamut components are clipped.
    static Color labToColor(double L, double a, double b);
};

} // namespace tovrika
