#include "ColorPrinters.h"
#include "calculator/color/ColorCatalog.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <gtest/gtest.h>

using namespace tovrika;

namespace {

using Entries = QList<ColorCatalog::Entry>;

QByteArray fixture(const QString& name) {
    QFile f(QStringLiteral(TOVRIKA_COLOR_FIXTURES) + "/" + name);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

QJsonObject manifest() {
    return QJsonDocument::fromJson(fixture("manifest.json")).object();
}

Entries read(const QString& reader, QByteArrayView data) {
    return reader == "acb" ? ColorCatalog::parseACB(data) : ColorCatalog::parseASE(data);
}

std::array<double, 4> numbers(const QJsonValue& v) {
    std::array<double, 4> out{};
    const QJsonArray a = v.toArray();
    for (qsizetype i = 0; i < a.size() && i < 4; ++i)
        out[size_t(i)] = a[i].toDouble();
    return out;
}

// The entry the manifest expects, in the colour space it names.
ColorCatalog::Entry expectedEntry(const QJsonObject& o) {
    const QString name = o.value("name").toString();
    if (o.contains("rgb")) {
        const auto v = numbers(o.value("rgb"));
        return {name, Color::rgb(v[0], v[1], v[2])};
    }
    if (o.contains("cmyk")) {
        const auto v = numbers(o.value("cmyk"));
        return {name, Color::cmyk(v[0], v[1], v[2], v[3])};
    }
    if (o.contains("gray")) return {name, Color::gray(numbers(o.value("gray"))[0])};
    const auto v = numbers(o.value("lab"));
    return {name, ColorCatalog::labToColor(v[0], v[1], v[2])};
}

void expectSameEntries(const Entries& got, const Entries& expected, const std::string& where) {
    ASSERT_EQ(got.size(), expected.size()) << where;
    for (qsizetype i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].name, expected[i].name) << where << " entry " << i;
        EXPECT_EQ(got[i].color.space(), expected[i].color.space()) << where << " entry " << i;
        for (size_t k = 0; k < 4; ++k)
            EXPECT_NEAR(got[i].color.components()[k], expected[i].color.components()[k], 1e-12)
                << where << " entry " << i << " component " << k;
        EXPECT_EQ(got[i].color.alpha(), 1);
    }
}

} // namespace

// Every fixture the script wrote gives the entries the manifest lists.
TEST(ColorBookFixtures, EveryFileGivesItsEntries) {
    const QJsonObject files = manifest();
    ASSERT_GE(files.size(), 20);
    for (auto it = files.begin(); it != files.end(); ++it) {
        const QJsonObject f = it.value().toObject();
        Entries expected;
        for (const QJsonValue& e : f.value("entries").toArray())
            expected.append(expectedEntry(e.toObject()));
        const QByteArray data = fixture(it.key());
        ASSERT_FALSE(data.isEmpty()) << it.key().toStdString();
        expectSameEntries(read(f.value("reader").toString(), data), expected, it.key().toStdString());
    }
}

// Each fixture cut at every length: a cut inside the header gives nothing, a later cut the entries
// whose records were complete before it.
TEST(ColorBookFixtures, FilesCutAnywhereGiveTheEntriesCompletedBeforeTheCut) {
    const QJsonObject files = manifest();
    for (auto it = files.begin(); it != files.end(); ++it) {
        const QJsonObject f = it.value().toObject();
        const QString reader = f.value("reader").toString();
        const QByteArray data = fixture(it.key());
        const Entries whole = read(reader, data);
        const qsizetype headerEnd = f.value("headerEnd").toInteger();
        QList<qsizetype> ends;
        for (const QJsonValue& e : f.value("ends").toArray())
            ends.append(e.toInteger());
        for (qsizetype n = 0; n < data.size(); ++n) {
            // A copy of its own, so that a read past the cut would be a read past the buffer.
            const QByteArray cut(data.constData(), n);
            const Entries got = read(reader, cut);
            const auto complete =
                std::count_if(ends.begin(), ends.end(), [n](qsizetype e) { return e <= n; });
            const qsizetype want = n < headerEnd ? 0 : complete;
            ASSERT_EQ(got.size(), want) << it.key().toStdString() << " cut at " << n;
            for (qsizetype i = 0; i < got.size(); ++i)
                EXPECT_EQ(got[i], whole[i]) << it.key().toStdString() << " cut at " << n;
        }
    }
}

TEST(ColorBookACB, ReadsTheThreeColourSpaces) {
    const Entries rgb = ColorCatalog::parseACB(fixture("rgb.acb"));
    ASSERT_EQ(rgb.size(), 3);
    EXPECT_EQ(rgb[0].name, "Ochre Field");
    EXPECT_EQ(hexString(rgb[0].color), "#CC7722");
    EXPECT_EQ(rgb[1].name, QString::fromUtf8("Röd – ✓"));
    EXPECT_EQ(rgb[2].name, QString::fromUtf8("🎨 Palette")) << "a name outside the basic plane";

    const Entries cmyk = ColorCatalog::parseACB(fixture("cmyk.acb"));
    ASSERT_EQ(cmyk.size(), 3);
    EXPECT_EQ(cmyk[0].color, Color::cmyk(0, 0, 0, 0)) << "255 is no ink";
    EXPECT_EQ(hexString(cmyk[0].color), "#FFFFFF");
    EXPECT_EQ(cmyk[1].color, Color::cmyk(1, 1, 1, 1)) << "0 is full ink";
    EXPECT_EQ(hexString(cmyk[1].color), "#000000");

    const Entries lab = ColorCatalog::parseACB(fixture("lab.acb"));
    ASSERT_EQ(lab.size(), 4);
    EXPECT_EQ(hexString(lab[0].color), "#FFFFFF") << "bytes 255, 128, 128: L 100, a 0, b 0";
    EXPECT_EQ(hexString(lab[1].color), "#000000");
}

TEST(ColorBookACB, SpacesOtherThanRGBCMYKAndLabGiveNothing) {
    EXPECT_TRUE(ColorCatalog::parseACB(fixture("hsb.acb")).isEmpty());
    EXPECT_TRUE(ColorCatalog::parseACB(fixture("greyscale.acb")).isEmpty());
    QByteArray other = fixture("rgb.acb");
    ASSERT_EQ(ColorCatalog::parseACB(other).size(), 3);
    const qsizetype spaceAt = manifest().value("rgb.acb").toObject().value("headerEnd").toInteger() - 2;
    for (int space : {1, 3, 7 + 256, 0xFFFF}) {
        other[spaceAt] = char(space >> 8);
        other[spaceAt + 1] = char(space & 0xFF);
        EXPECT_TRUE(ColorCatalog::parseACB(other).isEmpty()) << space;
    }
}

TEST(ColorBookACB, NamelessRecordsAreListedByTheirTrimmedCode) {
    const Entries e = ColorCatalog::parseACB(fixture("codes.acb"));
    ASSERT_EQ(e.size(), 4);
    EXPECT_EQ(e[0].name, "AB12");
    EXPECT_EQ(e[1].name, "X9");
    EXPECT_EQ(e[2].name, "") << "a code that is not ASCII is empty";
    EXPECT_EQ(e[3].name, "  Spaced name ") << "names are taken as read";
}

TEST(ColorBookACB, ACutInTheFifthRecordGivesFour) {
    const QByteArray five = fixture("five.acb");
    ASSERT_EQ(ColorCatalog::parseACB(five).size(), 5);
    const auto ends = manifest().value("five.acb").toObject().value("ends").toArray();
    const qsizetype middleOfFifth = (ends[3].toInteger() + ends[4].toInteger()) / 2;
    EXPECT_EQ(ColorCatalog::parseACB(five.left(middleOfFifth)).size(), 4);
}

TEST(ColorBookACB, SignatureAndLength) {
    const QByteArray rgb = fixture("rgb.acb");
    QByteArray wrong = rgb;
    wrong[3] = 'C';
    EXPECT_TRUE(ColorCatalog::parseACB(wrong).isEmpty());
    EXPECT_TRUE(ColorCatalog::parseACB(QByteArray("8BCB")).isEmpty());
    EXPECT_TRUE(ColorCatalog::parseACB(QByteArray(20, '\0').replace(0, 4, "8BCB")).isEmpty());
    EXPECT_TRUE(ColorCatalog::parseACB(fixture("models.ase")).isEmpty());
    EXPECT_TRUE(ColorCatalog::parseASE(rgb).isEmpty());
    EXPECT_TRUE(ColorCatalog::parseACB({}).isEmpty());
}

TEST(ColorBookASE, GroupsAreTransparentAndTheFourModelsRead) {
    const Entries e = ColorCatalog::parseASE(fixture("models.ase"));
    ASSERT_EQ(e.size(), 6);
    EXPECT_EQ(e[0].name, "Sky");
    // 0.9 in single precision is a little under 0.9, so blue is 229.49… and rounds to E5.
    EXPECT_EQ(hexString(e[0].color), "#3385E5");
    EXPECT_EQ(e[1].color.space(), Color::Space::CMYK);
    EXPECT_EQ(e[2].name, "Lab grey");
    EXPECT_EQ(hexString(e[2].color), "#777777") << "L 50 on the neutral axis";
    EXPECT_EQ(e[3].color, Color::gray(0.5));
    EXPECT_EQ(e[4].name, QString::fromUtf8("Grün 🌿")) << "the colour after the group's end";
}

TEST(ColorBookASE, EntriesWithoutNameOrWithAnUnknownModelAreLeftOut) {
    const Entries e = ColorCatalog::parseASE(fixture("skipping.ase"));
    QStringList names;
    for (const auto& entry : e)
        names << entry.name;
    EXPECT_EQ(names, (QStringList{"Padded", "No terminator", "Zeros"}));
}

TEST(ColorBookASE, SignatureLengthAndBlockCount) {
    EXPECT_TRUE(ColorCatalog::parseASE(fixture("count-zero.ase")).isEmpty());
    EXPECT_EQ(ColorCatalog::parseASE(fixture("count-more.ase")).size(), 2);
    EXPECT_TRUE(ColorCatalog::parseASE(QByteArray("ASEF\0\1\0\0\0\0\0\1", 12)).isEmpty()) << "12 bytes";
    QByteArray wrong = fixture("models.ase");
    wrong[0] = 'a';
    EXPECT_TRUE(ColorCatalog::parseASE(wrong).isEmpty());
}

TEST(ColorBookText, LinesTable) {
    struct Case {
        const char* text;
        QStringList expected; // "name=#RRGGBB"
    };
    const Case cases[] = {
        {"Red,#FF0000", {"Red=#FF0000"}},
        {"Red;FF0000", {"Red=#FF0000"}},
        {"Red\t#ff0000", {"Red=#FF0000"}},
        {"FF0000,Red", {"Red=#FF0000"}},
        {"#FF0000,Red", {}}, // a hash sign and more than 7 characters: a comment
        {"#FF0000", {}},     // one piece
        {"Red,#F00", {}},    // the books take six digits only
        {"Red,#FF0000,extra,#00FF00", {"Red=#FF0000"}},
        {"  Deep sea ,\t 003366  ", {"Deep sea=#003366"}},
        {"name,hex\nRed,#FF0000\nNAME,VALUE", {"Red=#FF0000"}},
        {"Blue,#0000FF\r\nGreen;00FF00\rGrey\t808080\vWhite,FFFFFF\fBlack,000000",
         {"Blue=#0000FF", "Green=#00FF00", "Grey=#808080", "White=#FFFFFF", "Black=#000000"}},
        {"A,#010101\u0085B,#020202\u2028C,#030303\u2029D,#040404",
         {"A=#010101", "B=#020202", "C=#030303", "D=#040404"}},
        {"Red,,#FF0000", {"Red=#FF0000"}}, // empty pieces are dropped
        {"Red, ,#FF0000", {}},             // a blank piece is not empty before it is trimmed
        {"Both,#111111 and more", {}},
        {"#123456,#654321", {}}, // a comment too
        {"Not a colour,nothing", {}},
        {"\n\n  \n", {}},
        {"", {}},
        {"[not json\nRed,#FF0000", {"Red=#FF0000"}}, // begins with "[" but is no JSON: read by lines
        {"{ broken\nBlue;0000FF", {"Blue=#0000FF"}},
    };
    for (const Case& c : cases) {
        QStringList got;
        for (const auto& e : ColorCatalog::parse(QString::fromUtf8(c.text)))
            got << e.name + "=" + hexString(e.color);
        EXPECT_EQ(got, c.expected) << c.text;
    }
}

TEST(ColorBookText, JsonTable) {
    struct Case {
        const char* text;
        QStringList expected;
    };
    const Case cases[] = {
        {R"([{"name": "Sky", "color": "#3385E6"}])", {"Sky=#3385E6"}},
        {R"([{"name": "Sky", "color": "#3385E6", "hex": 3368422}])", {}}, // "hex" is present, not a text
        {R"([{"name": "A", "hex": "010101", "color": "#020202"}, {"name": "B", "value": "030303"}])",
         {"A=#010101", "B=#030303"}},
        {R"([{"name": "A", "hex": "nonsense", "color": "#020202"}])", {}}, // the first present key decides
        {R"([{"name": "A", "hex": null, "color": "#020202"}])", {}},
        {R"([{"name": 5, "hex": "010101"}, {"hex": "020202"}, {"name": "C", "hex": "#030303"}])",
         {"C=#030303"}},
        {R"([{"name": "A", "hex": "010101"}, "B", {"name": "C", "hex": "030303"}])", {}}, // not all objects
        {R"(["#010101", "#020202"])", {}},
        {R"({"b": "#0000BB", "a": "#AA0000"})", {"a=#AA0000", "b=#0000BB"}},
        {R"({"b": "#0000BB", "a": "#AA0000", "c": "nonsense", "Z": "123456"})",
         {"Z=#123456", "a=#AA0000", "b=#0000BB"}},
        {R"({"b": "#0000BB", "a": 1})", {}}, // a member that is not a text
        {R"({})", {}},
        {R"([])", {}},
        {"  \n [{\"name\": \"Sky\", \"color\": \"3385e6\"}] \n", {"Sky=#3385E6"}},
    };
    for (const Case& c : cases) {
        QStringList got;
        for (const auto& e : ColorCatalog::parse(QString::fromUtf8(c.text)))
            got << e.name + "=" + hexString(e.color);
        EXPECT_EQ(got, c.expected) << c.text;
    }
}

TEST(ColorBookText, JsonObjectNamesSortByCodePoints) {
    // Upper case before lower case, and a name outside the basic plane after one near its end.
    const auto e = ColorCatalog::parse(
        QString::fromUtf8(R"({"😀": "000001", "ﬀ": "000002", "b": "000003", "B": "000004"})"));
    QStringList names;
    for (const auto& entry : e)
        names << entry.name;
    EXPECT_EQ(names, (QStringList{"B", "b", QString::fromUtf8("ﬀ"), QString::fromUtf8("😀")}));
}

// Lab to sRGB against Little CMS (transicc, tools/make_lab_reference.py). In gamut the two agree
// within a tenth of a channel step: they differ only in the rounding of the white point, the
// matrix and the Lab constants. Where a component is clipped the difference can reach half a
// step, because clipping happens at different points of the two pipelines.
TEST(ColorBookLab, AgreesWithLittleCMS) {
    struct Row {
        double L, a, b, R, G, B;
    };
    const Row rows[] = {
#include "LabReference.inc"
    };
    ASSERT_GT(std::size(rows), 1000u);
    for (const Row& r : rows) {
        const Color c = ColorCatalog::labToColor(r.L, r.a, r.b);
        const bool clipped = r.R <= 0 || r.R >= 255 || r.G <= 0 || r.G >= 255 || r.B <= 0 || r.B >= 255;
        const double tolerance = clipped ? 0.5 : 0.1;
        EXPECT_NEAR(c.red() * 255, r.R, tolerance) << r.L << " " << r.a << " " << r.b;
        EXPECT_NEAR(c.green() * 255, r.G, tolerance) << r.L << " " << r.a << " " << r.b;
        EXPECT_NEAR(c.blue() * 255, r.B, tolerance) << r.L << " " << r.a << " " << r.b;
    }
}

TEST(ColorBookLab, EndsAndOutOfGamut) {
    EXPECT_EQ(ColorCatalog::labToColor(0, 0, 0), Color::rgb(0, 0, 0));
    EXPECT_EQ(hexString(ColorCatalog::labToColor(100, 0, 0)), "#FFFFFF");
    const Color out = ColorCatalog::labToColor(50, 120, -120);
    EXPECT_EQ(out.green(), 0) << "a negative linear component is 0";
    EXPECT_DOUBLE_EQ(out.blue(), 1) << "a component over 1 is 1";
    const double nan = std::nan("");
    EXPECT_EQ(ColorCatalog::labToColor(nan, 0, 0), Color::rgb(0, 0, 0));
    EXPECT_EQ(ColorCatalog::labToColor(1e308, -1e308, 1e308).space(), Color::Space::RGB);
}
