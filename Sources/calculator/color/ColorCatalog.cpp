#include "calculator/color/ColorCatalog.h"
#include "calculator/color/ColorText.h"
#include "platform/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

namespace tovrika {

namespace {

struct Row {
    const char* name;
    const char* hex;
};

// The named colours of CSS Color Level 4 without transparent and the seven "grey" spellings.
const Row cssRows[] = {
    {"aliceblue", "F0F8FF"},
    {"antiquewhite", "FAEBD7"},
    {"aqua", "00FFFF"},
    {"aquamarine", "7FFFD4"},
    {"azure", "F0FFFF"},
    {"beige", "F5F5DC"},
    {"bisque", "FFE4C4"},
    {"black", "000000"},
    {"blanchedalmond", "FFEBCD"},
    {"blue", "0000FF"},
    {"blueviolet", "8A2BE2"},
    {"brown", "A52A2A"},
    {"burlywood", "DEB887"},
    {"cadetblue", "5F9EA0"},
    {"chartreuse", "7FFF00"},
    {"chocolate", "D2691E"},
    {"coral", "FF7F50"},
    {"cornflowerblue", "6495ED"},
    {"cornsilk", "FFF8DC"},
    {"crimson", "DC143C"},
    {"cyan", "00FFFF"},
    {"darkblue", "00008B"},
    {"darkcyan", "008B8B"},
    {"darkgoldenrod", "B8860B"},
    {"darkgray", "A9A9A9"},
    {"darkgreen", "006400"},
    {"darkkhaki", "BDB76B"},
    {"darkmagenta", "8B008B"},
    {"darkolivegreen", "556B2F"},
    {"darkorange", "FF8C00"},
    {"darkorchid", "9932CC"},
    {"darkred", "8B0000"},
    {"darksalmon", "E9967A"},
    {"darkseagreen", "8FBC8F"},
    {"darkslateblue", "483D8B"},
    {"darkslategray", "2F4F4F"},
    {"darkturquoise", "00CED1"},
    {"darkviolet", "9400D3"},
    {"deeppink", "FF1493"},
    {"deepskyblue", "00BFFF"},
    {"dimgray", "696969"},
    {"dodgerblue", "1E90FF"},
    {"firebrick", "B22222"},
    {"floralwhite", "FFFAF0"},
    {"forestgreen", "228B22"},
    {"fuchsia", "FF00FF"},
    {"gainsboro", "DCDCDC"},
    {"ghostwhite", "F8F8FF"},
    {"gold", "FFD700"},
    {"goldenrod", "DAA520"},
    {"gray", "808080"},
    {"green", "008000"},
    {"greenyellow", "ADFF2F"},
    {"honeydew", "F0FFF0"},
    {"hotpink", "FF69B4"},
    {"indianred", "CD5C5C"},
    {"indigo", "4B0082"},
    {"ivory", "FFFFF0"},
    {"khaki", "F0E68C"},
    {"lavender", "E6E6FA"},
    {"lavenderblush", "FFF0F5"},
    {"lawngreen", "7CFC00"},
    {"lemonchiffon", "FFFACD"},
    {"lightblue", "ADD8E6"},
    {"lightcoral", "F08080"},
    {"lightcyan", "E0FFFF"},
    {"lightgoldenrodyellow", "FAFAD2"},
    {"lightgray", "D3D3D3"},
    {"lightgreen", "90EE90"},
    {"lightpink", "FFB6C1"},
    {"lightsalmon", "FFA07A"},
    {"lightseagreen", "20B2AA"},
    {"lightskyblue", "87CEFA"},
    {"lightslategray", "778899"},
    {"lightsteelblue", "B0C4DE"},
    {"lightyellow", "FFFFE0"},
    {"lime", "00FF00"},
    {"limegreen", "32CD32"},
    {"linen", "FAF0E6"},
    {"magenta", "FF00FF"},
    {"maroon", "800000"},
    {"mediumaquamarine", "66CDAA"},
    {"mediumblue", "0000CD"},
    {"mediumorchid", "BA55D3"},
    {"mediumpurple", "9370DB"},
    {"mediumseagreen", "3CB371"},
    {"mediumslateblue", "7B68EE"},
    {"mediumspringgreen", "00FA9A"},
    {"mediumturquoise", "48D1CC"},
    {"mediumvioletred", "C71585"},
    {"midnightblue", "191970"},
    {"mintcream", "F5FFFA"},
    {"mistyrose", "FFE4E1"},
    {"moccasin", "FFE4B5"},
    {"navajowhite", "FFDEAD"},
    {"navy", "000080"},
    {"oldlace", "FDF5E6"},
    {"olive", "808000"},
    {"olivedrab", "6B8E23"},
    {"orange", "FFA500"},
    {"orangered", "FF4500"},
    {"orchid", "DA70D6"},
    {"palegoldenrod", "EEE8AA"},
    {"palegreen", "98FB98"},
    {"paleturquoise", "AFEEEE"},
    {"palevioletred", "DB7093"},
    {"papayawhip", "FFEFD5"},
    {"peachpuff", "FFDAB9"},
    {"peru", "CD853F"},
    {"pink", "FFC0CB"},
    {"plum", "DDA0DD"},
    {"powderblue", "B0E0E6"},
    {"purple", "800080"},
    {"rebeccapurple", "663399"},
    {"red", "FF0000"},
    {"rosybrown", "BC8F8F"},
    {"royalblue", "4169E1"},
    {"saddlebrown", "8B4513"},
    {"salmon", "FA8072"},
    {"sandybrown", "F4A460"},
    {"seagreen", "2E8B57"},
    {"seashell", "FFF5EE"},
    {"sienna", "A0522D"},
    {"silver", "C0C0C0"},
    {"skyblue", "87CEEB"},
    {"slateblue", "6A5ACD"},
    {"slategray", "708090"},
    {"snow", "FFFAFA"},
    {"springgreen", "00FF7F"},
    {"steelblue", "4682B4"},
    {"tan", "D2B48C"},
    {"teal", "008080"},
    {"thistle", "D8BFD8"},
    {"tomato", "FF6347"},
    {"turquoise", "40E0D0"},
    {"violet", "EE82EE"},
    {"wheat", "F5DEB3"},
    {"white", "FFFFFF"},
    {"whitesmoke", "F5F5F5"},
    {"yellow", "FFFF00"},
    {"yellowgreen", "9ACD32"},
};

// Shades 300, 500 and 700 of the 19 hues of the material palette.
const Row materialRows[] = {
    {"Red 300", "E57373"},         {"Red 500", "F44336"},         {"Red 700", "D32F2F"},
    {"Pink 300", "F06292"},        {"Pink 500", "E91E63"},        {"Pink 700", "C2185B"},
    {"Purple 300", "BA68C8"},      {"Purple 500", "9C27B0"},      {"Purple 700", "7B1FA2"},
    {"Deep Purple 300", "9575CD"}, {"Deep Purple 500", "673AB7"}, {"Deep Purple 700", "512DA8"},
    {"Indigo 300", "7986CB"},      {"Indigo 500", "3F51B5"},      {"Indigo 700", "303F9F"},
    {"Blue 300", "64B5F6"},        {"Blue 500", "2196F3"},        {"Blue 700", "1976D2"},
    {"Light Blue 300", "4FC3F7"},  {"Light Blue 500", "03A9F4"},  {"Light Blue 700", "0288D1"},
    {"Cyan 300", "4DD0E1"},        {"Cyan 500", "00BCD4"},        {"Cyan 700", "0097A7"},
    {"Teal 300", "4DB6AC"},        {"Teal 500", "009688"},        {"Teal 700", "00796B"},
    {"Green 300", "81C784"},       {"Green 500", "4CAF50"},       {"Green 700", "388E3C"},
    {"Light Green 300", "AED581"}, {"Light Green 500", "8BC34A"}, {"Light Green 700", "689F38"},
    {"Lime 300", "DCE775"},        {"Lime 500", "CDDC39"},        {"Lime 700", "AFB42B"},
    {"Yellow 300", "FFF176"},      {"Yellow 500", "FFEB3B"},      {"Yellow 700", "FBC02D"},
    {"Amber 300", "FFD54F"},       {"Amber 500", "FFC107"},       {"Amber 700", "FFA000"},
    {"Orange 300", "FFB74D"},      {"Orange 500", "FF9800"},      {"Orange 700", "F57C00"},
    {"Deep Orange 300", "FF8A65"}, {"Deep Orange 500", "FF5722"}, {"Deep Orange 700", "E64A19"},
    {"Brown 300", "A1887F"},       {"Brown 500", "795548"},       {"Brown 700", "5D4037"},
    {"Grey 300", "E0E0E0"},        {"Grey 500", "9E9E9E"},        {"Grey 700", "616161"},
    {"Blue Grey 300", "90A4AE"},   {"Blue Grey 500", "607D8B"},   {"Blue Grey 700", "455A64"},
};

template <size_t N> QList<ColorCatalog::Entry> bookOf(const Row (&rows)[N]) {
    QList<ColorCatalog::Entry> out;
    for (const Row& row : rows)
        if (const auto c = ColorCatalog::color(QString::fromLatin1(row.hex)))
            out.append({QString::fromLatin1(row.name), *c});
    return out;
}

// The extension and the name without it, of a file's last path component (".acb" alone is a name).
QString extensionOf(const QString& fileName) {
    const qsizetype dot = fileName.lastIndexOf(u'.');
    return dot > 0 ? fileName.mid(dot + 1) : QString();
}

QString titleOf(const QString& fileName) {
    const qsizetype dot = fileName.lastIndexOf(u'.');
    return dot > 0 ? fileName.left(dot) : fileName;
}

struct BookFile {
    QList<ColorCatalog::Entry> entries;
    QByteArray bytes; // what to write for a copy: the file's bytes, or its text in UTF-8
};

// Reads one book file by its extension: binary books by their readers, any other file as text when
// `textBooks` (else it is no book). Nothing for what cannot be read: a folder, a device or pipe, a
// file over the size limit, a text that is not UTF-8.
std::optional<BookFile> readBookFile(const QString& path, bool textBooks) {
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > ColorCatalog::bookFileLimit) return std::nullopt;
    const QString ext = extensionOf(info.fileName()).toLower();
    const bool acb = ext == QLatin1String("acb"), ase = ext == QLatin1String("ase");
    if (!acb && !ase && !textBooks) return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    BookFile out;
    out.bytes = file.read(ColorCatalog::bookFileLimit + 1);
    if (out.bytes.size() > ColorCatalog::bookFileLimit || file.error() != QFileDevice::NoError)
        return std::nullopt;
    if (acb) {
        out.entries = ColorCatalog::parseACB(out.bytes);
    } else if (ase) {
        out.entries = ColorCatalog::parseASE(out.bytes);
    } else {
        QStringDecoder utf8(QStringConverter::Utf8);
        const QString text = utf8.decode(out.bytes);
        if (utf8.hasError()) return std::nullopt;
        out.entries = ColorCatalog::parse(text);
        out.bytes = text.toUtf8();
    }
    return out;
}

QList<ColorCatalog::Book> booksIn(const QStringList& folders, bool textBooks) {
    QList<ColorCatalog::Book> out;
    for (const QString& folder : folders) {
        const QDir dir(folder);
        const QStringList names = dir.entryList(
            QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        for (const QString& name : names) {
            const auto book = readBookFile(dir.filePath(name), textBooks);
            if (book && !book->entries.isEmpty()) out.append({titleOf(name), book->entries});
        }
    }
    sortByCodePoints(out, [](const ColorCatalog::Book& b) { return b.title; });
    return out;
}

} // namespace

QString ColorCatalog::cssTitle() {
    return QCoreApplication::translate("ColorCatalog", "Web colors (CSS)");
}

QString ColorCatalog::materialTitle() {
    return QCoreApplication::translate("ColorCatalog", "Material Design");
}

const QList<ColorCatalog::Entry>& ColorCatalog::cssBook() {
    static const QList<Entry> book = bookOf(cssRows);
    return book;
}

const QList<ColorCatalog::Entry>& ColorCatalog::materialBook() {
    static const QList<Entry> book = bookOf(materialRows);
    return book;
}

QList<ColorCatalog::Book> ColorCatalog::books() {
    QList<Book> out{{cssTitle(), cssBook()}, {materialTitle(), materialBook()}};
    out += systemColorBooks();
    out += importedBooks();
    return out;
}

QString ColorCatalog::importDir() {
    return platform::Paths::ensure(platform::Paths::applicationSupport() + "/ColorBooks");
}

// Where other applications keep their colour books, in the places Linux has for them: the user's
// and the system's data folders (in that order), then the applications' own folders.
QStringList ColorCatalog::colorBookSearchPaths() {
    QStringList out;
    for (const QString& data : platform::Paths::dataFolders())
        out.append(data + "/Adobe/Color/Books");
    for (const QString& apps : {platform::Paths::home() + "/Applications", QStringLiteral("/opt")}) {
        const QDir dir(apps);
        for (const QString& name :
             dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name))
            if (name.startsWith(QLatin1String("Adobe Photoshop")))
                out.append(dir.filePath(name) + "/Presets/Color Books");
    }
    return out;
}

QList<ColorCatalog::Book> ColorCatalog::systemColorBooks() {
    return booksIn(colorBookSearchPaths(), false);
}

QList<ColorCatalog::Book> ColorCatalog::importedBooks() {
    return booksIn({importDir()}, true);
}

std::optional<ColorCatalog::Book> ColorCatalog::importBook(const QString& path) {
    const auto book = readBookFile(path, true);
    if (!book || book->entries.isEmpty()) return std::nullopt;
    const QString name = QFileInfo(path).fileName();
    QSaveFile copy(QDir(importDir()).filePath(name));
    if (copy.open(QIODevice::WriteOnly)) {
        copy.write(book->bytes);
        copy.commit(); // a failed copy still gives the book for this session
    }
    return Book{titleOf(name), book->entries};
}

std::optional<Color> ColorCatalog::color(const QString& hex) {
    QString s = trimBlanks(hex).toUpper();
    if (s.startsWith(u'#')) s.remove(0, 1);
    if (s.size() != 6) return std::nullopt;
    for (QChar ch : s)
        if (!((ch >= u'0' && ch <= u'9') || (ch >= u'A' && ch <= u'F'))) return std::nullopt;
    const uint v = s.toUInt(nullptr, 16);
    return Color::rgb(((v >> 16) & 0xFF) / 255.0, ((v >> 8) & 0xFF) / 255.0, (v & 0xFF) / 255.0);
}

std::optional<ColorCatalog::Entry> ColorCatalog::nearest(const Color& color, const QList<Entry>& entries) {
    const Color target = color.toRGB();
    const double r1 = target.red() * 255, g1 = target.green() * 255, b1 = target.blue() * 255;
    std::optional<Entry> best;
    double bestDistance = 0;
    for (const Entry& e : entries) {
        const Color c = e.color.toRGB();
        const double r2 = c.red() * 255, g2 = c.green() * 255, b2 = c.blue() * 255;
        const double rMean = (r1 + r2) / 2, dr = r1 - r2, dg = g1 - g2, db = b1 - b2;
        const double d = (2 + rMean / 256) * dr * dr + 4 * dg * dg + (2 + (255 - rMean) / 256) * db * db;
        if (!best || bestDistance > d) {
            best = e;
            bestDistance = d;
        }
    }
    return best;
}

} // namespace tovrika
