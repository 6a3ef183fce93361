#include "calculator/color/ColorCatalog.h"
#include "ColorPrinters.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdlib>
#include <gtest/gtest.h>

using namespace tovrika;

namespace {

QByteArray fixture(const QString& name) {
    QFile f(QStringLiteral(TOVRIKA_COLOR_FIXTURES) + "/" + name);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

QStringList titles(const QList<ColorCatalog::Book>& books) {
    QStringList out;
    for (const auto& b : books)
        out << b.title;
    return out;
}

QString hexOf(const QString& text) {
    const auto c = ColorCatalog::color(text);
    return c ? hexString(*c) : QStringLiteral("none");
}

// The book folders live in the test's home: the user's data folder, two system data folders
// (XDG_DATA_DIRS) and the applications folder; each test starts with them empty.
class ColorCatalogFolders : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(systemA.isValid() && systemB.isValid());
        savedDataDirs = qgetenv("XDG_DATA_DIRS");
        qputenv("XDG_DATA_DIRS", (systemA.path() + ":" + systemB.path()).toUtf8());
        userData = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        apps = platform::Paths::home() + "/Applications";
        QDir(userData + "/Adobe").removeRecursively();
        QDir(apps).removeRecursively();
        QDir(ColorCatalog::importDir()).removeRecursively();
    }
    void TearDown() override { qputenv("XDG_DATA_DIRS", savedDataDirs); }

    QString userBooks() const { return userData + "/Adobe/Color/Books"; }
    QString systemBooks(const QTemporaryDir& d) const { return d.path() + "/Adobe/Color/Books"; }

    QTemporaryDir systemA, systemB, outside;
    QByteArray savedDataDirs;
    QString userData, apps;
};

} // namespace

TEST(ColorCatalogHex, SixDigitsOnly) {
    const std::pair<const char*, const char*> cases[] = {
        {"3385E6", "#3385E6"}, {"#3385e6", "#3385E6"}, {" \t#3385E6\t ", "#3385E6"}, {"ffffff", "#FFFFFF"},
        {"#abc", "none"},      {"ABCDE", "none"},      {"#3385E6FF", "none"},        {"##3385E6", "none"},
        {"0x3385E6", "none"},  {"3385E6\n", "none"},   {"\n3385E6", "none"},         {"#33 85E6", "none"},
        {"", "none"},          {"#", "none"},          {"3385G6", "none"},
    };
    for (const auto& [text, hex] : cases)
        EXPECT_EQ(hexOf(QString::fromUtf8(text)), hex) << text;
    EXPECT_EQ(ColorCatalog::color("#102030")->space(), Color::Space::RGB);
}

TEST(ColorCatalogNearest, WeightedDistanceFirstOfEquals) {
    const auto c = [](const char* hex) { return *ColorCatalog::color(QString::fromLatin1(hex)); };
    const QList<ColorCatalog::Entry> book = {
        {"black", c("000000")},     {"red", c("FF0000")},   {"crimson", c("DC143C")},
        {"again red", c("FF0000")}, {"white", c("FFFFFF")},
    };
    EXPECT_EQ(ColorCatalog::nearest(c("FF0000"), book)->name, "red") << "distance 0, the earlier of two";
    EXPECT_EQ(ColorCatalog::nearest(c("E0103A"), book)->name, "crimson");
    EXPECT_EQ(ColorCatalog::nearest(c("202020"), book)->name, "black");
    EXPECT_EQ(ColorCatalog::nearest(c("F0F0F0"), book)->name, "white");
    EXPECT_FALSE(ColorCatalog::nearest(c("FF0000"), {}));

    // The weights: green counts 4, red 2 to 3 and blue 3 to 2 with the mean red. From grey 808080,
    // a step of 20 in green is farther than the same step in red or blue.
    const ColorCatalog::Entry greenStep{"green step", c("809480")}, redStep{"red step", c("948080")},
        blueStep{"blue step", c("808094")};
    EXPECT_EQ(ColorCatalog::nearest(c("808080"), {greenStep, redStep})->name, "red step");
    EXPECT_EQ(ColorCatalog::nearest(c("808080"), {greenStep, blueStep})->name, "blue step");
    const QList<ColorCatalog::Entry> dark = {{"red step", c("140000")}, {"blue step", c("000014")}};
    EXPECT_EQ(ColorCatalog::nearest(c("000000"), dark)->name, "red step")
        << "dark: red weighs 2, blue almost 3";

    // Entries of other spaces are compared by their RGB form.
    const QList<ColorCatalog::Entry> mixed = {{"ink", Color::cmyk(0, 1, 1, 0)}, {"grey", Color::gray(0.5)}};
    EXPECT_EQ(ColorCatalog::nearest(c("FE0101"), mixed)->name, "ink");
    EXPECT_EQ(ColorCatalog::nearest(Color::cmyk(0, 0, 0, 0.5), mixed)->name, "grey");
}

// The CSS book against Debian's list of the CSS named colours (tools/make_color_book_references.py).
// The one difference: the outside list also has the seven keywords spelled with "grey", which
// the book leaves out (it keeps their "gray" spellings, of the same value).
TEST(ColorCatalogBuiltIn, CssBookIsTheCssNamedColours) {
    struct Row {
        const char* name;
        int r, g, b;
    };
    const Row rows[] = {
#include "CssNamedColors.inc"
    };
    const QStringList greySpellings = {"darkgrey",  "darkslategrey",  "dimgrey",  "grey",
                                       "lightgrey", "lightslategrey", "slategrey"};
    QList<ColorCatalog::Entry> expected;
    QMap<QString, QString> greys;
    for (const Row& r : rows) {
        const Color c = Color::rgb(r.r / 255.0, r.g / 255.0, r.b / 255.0);
        const QString name = QString::fromLatin1(r.name);
        if (greySpellings.contains(name))
            greys.insert(QString(name).replace("grey", "gray"), hexString(c));
        else
            expected.append({name, c});
    }
    ASSERT_EQ(std::size(rows), 148u);
    ASSERT_EQ(greys.size(), 7);
    EXPECT_EQ(ColorCatalog::cssBook(), expected);
    EXPECT_EQ(ColorCatalog::cssBook().size(), 141);
    for (const auto& e : ColorCatalog::cssBook()) {
        if (greys.contains(e.name)) {
            EXPECT_EQ(hexString(e.color), greys.value(e.name)) << e.name.toStdString();
        }
    }
    EXPECT_EQ(ColorCatalog::cssBook().first().name, "aliceblue");
    EXPECT_EQ(ColorCatalog::cssBook().last().name, "yellowgreen");
}

// The Material book against the published palette (npm material-colors,
// tools/make_color_book_references.py). The book takes shades 300, 500 and 700 of the 19 hues;
// the outside list also has the other shades (50 to 900 and the accents A100 to A700), black,
// white and the text and icon opacities, which the book leaves out. Its hue keys are written
// with hyphens ("deep-purple"); the book names them in words ("Deep Purple 500").
TEST(ColorCatalogBuiltIn, MaterialBookIsThePublishedPalette) {
    struct Row {
        const char* hue;
        const char* shade;
        const char* value;
    };
    const Row rows[] = {
#include "MaterialPalette.inc"
    };
    QList<ColorCatalog::Entry> expected;
    QStringList hues;
    for (const Row& r : rows) {
        const QString shade = QString::fromLatin1(r.shade);
        if (shade != "300" && shade != "500" && shade != "700") continue;
        QStringList words = QString::fromLatin1(r.hue).split('-');
        for (QString& w : words)
            w[0] = w[0].toUpper();
        const QString hue = words.join(' ');
        if (!hues.contains(hue)) hues << hue;
        expected.append({hue + " " + shade, *ColorCatalog::color(QString::fromLatin1(r.value))});
    }
    EXPECT_EQ(hues.size(), 19);
    EXPECT_EQ(ColorCatalog::materialBook(), expected);
    EXPECT_EQ(ColorCatalog::materialBook().size(), 57);
    EXPECT_EQ(ColorCatalog::materialBook()[10].name, "Deep Purple 500");
}

TEST_F(ColorCatalogFolders, BooksBeginWithTheBuiltInOnesWhenNothingIsInstalled) {
    const auto books = ColorCatalog::books();
    ASSERT_EQ(books.size(), 2);
    EXPECT_EQ(books[0].title, "Web colors (CSS)");
    EXPECT_EQ(books[0].entries, ColorCatalog::cssBook());
    EXPECT_EQ(books[1].title, "Material Design");
    EXPECT_EQ(books[1].entries.size(), 57);
}

TEST_F(ColorCatalogFolders, SearchPathsInOrder) {
    writeFile(apps + "/Adobe Photoshop 2024/readme", "x");
    writeFile(apps + "/Adobe Photoshop Elements", "a file, still listed");
    writeFile(apps + "/Adobe Illustrator/readme", "x");
    const QStringList paths = ColorCatalog::colorBookSearchPaths();
    const QStringList mine = {
        userBooks(),
        systemBooks(systemA),
        systemBooks(systemB),
        apps + "/Adobe Photoshop 2024/Presets/Color Books",
        apps + "/Adobe Photoshop Elements/Presets/Color Books",
    };
    ASSERT_GE(paths.size(), mine.size());
    EXPECT_EQ(paths.mid(0, mine.size()), mine);
    for (const QString& p : paths.mid(mine.size()))
        EXPECT_TRUE(p.startsWith("/opt/Adobe Photoshop")) << p.toStdString();
}

TEST_F(ColorCatalogFolders, SystemBooksAreTheBinaryBooksOfAllFoldersSortedByTitle) {
    writeFile(userBooks() + "/beta.acb", fixture("rgb.acb"));
    writeFile(userBooks() + "/Zed.ase", fixture("models.ase"));
    writeFile(userBooks() + "/alpha.ACB", fixture("cmyk.acb")); // the extension in any case
    writeFile(userBooks() + "/Broken.acb", fixture("hsb.acb")); // no entries: left out
    writeFile(userBooks() + "/notes.txt", "Red,#FF0000");       // text is no book here
    writeFile(userBooks() + "/list.json", R"([{"name":"a","hex":"#000000"}])");
    writeFile(userBooks() + "/folder.acb/inside.acb", fixture("rgb.acb")); // a folder, not read
    writeFile(systemBooks(systemA) + "/beta.acb", fixture("lab.acb"));     // the same title again
    writeFile(systemBooks(systemB) + "/Alpha.ase", fixture("count-more.ase"));
    writeFile(apps + "/Adobe Photoshop 2024/Presets/Color Books/photo.acb", fixture("five.acb"));
    writeFile(apps + "/Adobe Photoshop 2024/Presets/Color Books/a.b.acb", fixture("codes.acb"));

    const auto books = ColorCatalog::systemColorBooks();
    EXPECT_EQ(titles(books), (QStringList{"Alpha", "Zed", "a.b", "alpha", "beta", "beta", "photo"}));
    ASSERT_EQ(books.size(), 7);
    EXPECT_EQ(books[4].entries, ColorCatalog::parseACB(fixture("rgb.acb"))) << "equal titles in folder order";
    EXPECT_EQ(books[5].entries, ColorCatalog::parseACB(fixture("lab.acb")));
    EXPECT_EQ(titles(ColorCatalog::books()).mid(2), titles(books));
}

TEST_F(ColorCatalogFolders, ImportedBooksReadEveryOtherFileAsText) {
    const QString dir = ColorCatalog::importDir();
    EXPECT_TRUE(QFileInfo(dir).isDir());
    writeFile(dir + "/web.csv", "name,hex\nRed,#FF0000\nGreen,#00FF00\n");
    writeFile(dir + "/plain", "Blue;0000FF");
    writeFile(dir + "/list.json", R"([{"name":"Sky","color":"#3385E6"}])");
    writeFile(dir + "/book.acb", fixture("rgb.acb"));
    writeFile(dir + "/nothing.txt", "no colours here");
    writeFile(dir + "/latin1.txt", "R\xf6"
                                   "d,#FF0000"); // not UTF-8
    const auto books = ColorCatalog::importedBooks();
    EXPECT_EQ(titles(books), (QStringList{"book", "list", "plain", "web"}));
    ASSERT_EQ(books.size(), 4);
    EXPECT_EQ(books[3].entries.size(), 2);
    EXPECT_EQ(books[2].entries.first().name, "Blue");

    writeFile(userBooks() + "/system.acb", fixture("rgb.acb"));
    EXPECT_EQ(titles(ColorCatalog::books()),
              (QStringList{"Web colors (CSS)", "Material Design", "system", "book", "list", "plain", "web"}));
}

TEST_F(ColorCatalogFolders, ImportCopiesABookThatReads) {
    const QString dir = ColorCatalog::importDir();
    const QString source = outside.path() + "/Brand Colours.acb";
    writeFile(source, fixture("rgb.acb"));
    const auto book = ColorCatalog::importBook(source);
    ASSERT_TRUE(book);
    EXPECT_EQ(book->title, "Brand Colours");
    EXPECT_EQ(book->entries, ColorCatalog::parseACB(fixture("rgb.acb")));
    EXPECT_EQ(readFile(dir + "/Brand Colours.acb"), fixture("rgb.acb")) << "written back byte for byte";

    // Again under the same name: the copy is replaced.
    writeFile(source, fixture("cmyk.acb"));
    ASSERT_TRUE(ColorCatalog::importBook(source));
    EXPECT_EQ(readFile(dir + "/Brand Colours.acb"), fixture("cmyk.acb"));
    EXPECT_EQ(QDir(dir).entryList(QDir::Files), QStringList{"Brand Colours.acb"});

    // A text book is written as the text that was read.
    const QString text = outside.path() + "/web.colors.txt";
    writeFile(text, QString::fromUtf8("Röd,#FF0000\r\nBlå;0000FF").toUtf8());
    const auto textBook = ColorCatalog::importBook(text);
    ASSERT_TRUE(textBook);
    EXPECT_EQ(textBook->title, "web.colors");
    EXPECT_EQ(textBook->entries.size(), 2);
    EXPECT_EQ(readFile(dir + "/web.colors.txt"), QString::fromUtf8("Röd,#FF0000\r\nBlå;0000FF").toUtf8());
    EXPECT_EQ(titles(ColorCatalog::importedBooks()), (QStringList{"Brand Colours", "web.colors"}));
}

TEST_F(ColorCatalogFolders, ImportRefusesWhatGivesNoColours) {
    const QString dir = ColorCatalog::importDir();
    const auto refused = [&](const QString& name, const QByteArray& bytes) {
        const QString path = outside.path() + "/" + name;
        writeFile(path, bytes);
        return !ColorCatalog::importBook(path);
    };
    EXPECT_TRUE(refused("hsb.acb", fixture("hsb.acb")));
    EXPECT_TRUE(refused("rgb.ase", fixture("rgb.acb"))) << "the extension picks the reader";
    EXPECT_TRUE(refused("notes.txt", "nothing to see"));
    EXPECT_TRUE(refused("latin1.txt", "R\xf6"
                                      "d,#FF0000"));
    EXPECT_TRUE(refused("empty.acb", ""));
    QByteArray huge(ColorCatalog::bookFileLimit + 1, 'x');
    huge.replace(0, 11, "Red,#FF0000");
    EXPECT_TRUE(refused("huge.txt", huge)) << "over the size limit";
    EXPECT_FALSE(ColorCatalog::importBook(outside.path() + "/missing.acb"));
    QDir().mkpath(outside.path() + "/folder.txt");
    EXPECT_FALSE(ColorCatalog::importBook(outside.path() + "/folder.txt"));
    EXPECT_TRUE(QDir(dir).entryList(QDir::Files).isEmpty()) << "nothing was copied";
}
