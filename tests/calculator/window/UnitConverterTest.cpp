// The unit converter's tables against GNU units, and its conversions of typed text.
#include "calculator/window/UnitConverter.h"

#include <QSet>
#include <algorithm>
#include <clocale>
#include <cmath>
#include <gtest/gtest.h>
#include <map>

using namespace tovrika;

namespace {

struct ReferenceUnit {
    const char* category;
    const char* symbol;
    const char* name;
    const char* gnuExpression;
    double size;
};

const ReferenceUnit reference[] = {
#include "calculator/window/UnitReference.inc"
};

struct ReferenceTemperature {
    double value;
    const char* from;
    const char* to;
    double converted;
};

const ReferenceTemperature referenceTemperatures[] = {
#define TOVRIKA_UNIT_TEMPERATURES
#include "calculator/window/UnitReference.inc"
#undef TOVRIKA_UNIT_TEMPERATURES
};

int categoryIndex(const QString& key) {
    const auto& cats = UnitConverter::unitCategories();
    for (int i = 0; i < cats.size(); ++i)
        if (cats[i].key == key) return i;
    return -1;
}

int unitIndex(int category, const QString& symbol) {
    const auto& units = UnitConverter::unitCategories().at(category).units;
    for (int i = 0; i < units.size(); ++i)
        if (units[i].symbol == symbol) return i;
    return -1;
}

UnitConversion convert(const char* category, const char* from, const char* to, const QString& text) {
    const int c = categoryIndex(QString::fromUtf8(category));
    const int a = unitIndex(c, QString::fromUtf8(from));
    const int b = unitIndex(c, QString::fromUtf8(to));
    EXPECT_GE(a, 0) << from;
    EXPECT_GE(b, 0) << to;
    return UnitConverter::convert(c, a, b, text);
}

} // namespace

TEST(UnitConverterTables, CountsAndSharedSymbols) {
    const auto& cats = UnitConverter::unitCategories();
    ASSERT_EQ(cats.size(), 23);
    EXPECT_EQ(cats.front().key, "Length");
    EXPECT_EQ(cats.back().key, "Temperature");
    int units = 0;
    QSet<QString> symbols;
    for (const UnitCategory& c : cats) {
        units += int(c.units.size());
        for (const Unit& u : c.units)
            symbols.insert(u.symbol);
    }
    EXPECT_EQ(units, 160);
    EXPECT_EQ(symbols.size(), 158);
    EXPECT_EQ(UnitConverter::unitNames().size(), 158);
    // The two symbols used twice: the common map keeps the first category's name.
    EXPECT_EQ(UnitConverter::unitNames().value("h"), "hour");
    EXPECT_EQ(UnitConverter::unitNames().value("rad"), "radian");
    const auto& byCategory = UnitConverter::unitNamesByCategory();
    EXPECT_EQ(byCategory.size(), 2);
    EXPECT_EQ(byCategory.value("Action"), (QHash<QString, QString>{{"h", "Planck constant"}}));
    EXPECT_EQ(byCategory.value("Absorbed dose"), (QHash<QString, QString>{{"rad", "rad (absorbed dose)"}}));
    // Every category but Temperature has its base unit (factor exactly 1).
    for (const UnitCategory& c : cats) {
        if (c.key == "Temperature") continue;
        EXPECT_TRUE(std::any_of(c.units.begin(), c.units.end(), [](const Unit& u) { return u.factor == 1; }))
            << c.key.toStdString();
    }
}

TEST(UnitConverterTables, Titles) {
    EXPECT_EQ(UnitConverter::unitTitle("nm", "Length"), "nm — nanometre");
    EXPECT_EQ(UnitConverter::unitTitle("h", "Action"), "h — Planck constant");
    EXPECT_EQ(UnitConverter::unitTitle("h", "Time"), "h — hour");
    EXPECT_EQ(UnitConverter::unitTitle("rad", "Absorbed dose"), "rad — rad (absorbed dose)");
    EXPECT_EQ(UnitConverter::unitTitle("rad", "Angle"), "rad — radian");
    EXPECT_EQ(UnitConverter::unitTitle("parsnip", "Length"), "parsnip");
}

// Categories, symbols, names and sizes as GNU units gives them (tools/make_unit_reference.py,
// which looks each unit up by its English name). Where the table keeps a different value on
// purpose, the difference is listed here with its reason and its size.
TEST(UnitConverterTables, MatchGnuUnits) {
    struct Difference {
        double relative; // |ours - GNU units| / GNU units, at most
        const char* reason;
    };
    const std::map<std::string, Difference> differences = {
        {"Length/R☉", {5e-4, "IAU 2015 nominal solar radius 695700 km; GNU units keeps the older 696000 km"}},
        {"Length/a₀", {1e-12, "CODATA 2018 value as published; GNU units derives it from α and R∞"}},
        {"Length/pc", {1e-11, "IAU 2015: 648000/π au exactly; GNU units divides by tan(1″)"}},
        {"Length/kpc", {1e-11, "as pc"}},
        {"Length/Mpc", {1e-11, "as pc"}},
        {"Mass/mₑ", {1e-11, "CODATA 2018 value as published; GNU units derives it from mₑ/u"}},
        {"Energy/Ry", {1e-13, "CODATA 2018 value as published; GNU units takes half the hartree"}},
    };
    const auto& cats = UnitConverter::unitCategories();
    std::vector<std::pair<QString, Unit>> ours;
    for (const UnitCategory& c : cats)
        if (c.key != "Temperature")
            for (const Unit& u : c.units)
                ours.emplace_back(c.key, u);
    ASSERT_EQ(ours.size(), std::size(reference));
    size_t listedSeen = 0;
    for (size_t i = 0; i < ours.size(); ++i) {
        const ReferenceUnit& ref = reference[i];
        const auto& [category, unit] = ours[i];
        SCOPED_TRACE(std::string(ref.category) + "/" + ref.symbol + " (" + ref.gnuExpression + ")");
        EXPECT_EQ(category, QString::fromUtf8(ref.category));
        EXPECT_EQ(unit.symbol, QString::fromUtf8(ref.symbol));
        EXPECT_EQ(UnitConverter::unitTitle(unit.symbol, category),
                  QString::fromUtf8(ref.symbol) + " — " + QString::fromUtf8(ref.name));
        const double relative = std::abs(unit.factor - ref.size) / ref.size;
        const auto listed = differences.find(std::string(ref.category) + "/" + ref.symbol);
        if (listed == differences.end()) {
            // GNU units prints 15 significant digits.
            EXPECT_LE(relative, 1e-14) << unit.factor << " vs " << ref.size;
        } else {
            ++listedSeen;
            EXPECT_GT(relative, 1e-14) << "listed but equal: " << listed->second.reason;
            EXPECT_LE(relative, listed->second.relative) << listed->second.reason;
        }
    }
    EXPECT_EQ(listedSeen, differences.size());
}

TEST(UnitConverterTables, TemperaturesMatchGnuUnits) {
    for (const ReferenceTemperature& t : referenceTemperatures) {
        SCOPED_TRACE(std::to_string(t.value) + " " + t.from + " -> " + t.to);
        EXPECT_NEAR(UnitConverter::convertTemp(t.value, QString::fromUtf8(t.from), QString::fromUtf8(t.to)),
                    t.converted, 1e-9);
    }
}

TEST(UnitConverterRead, Numbers) {
    const std::vector<std::pair<QString, std::optional<double>>> cases = {
        {"1,5", 1.5},
        {"1,000", 1}, // the comma is the decimal point
        {"-2.5e3", -2500},
        {"+5", 5},
        {".5", 0.5},
        {"0x10", 16},
        {"1e400", HUGE_VAL},
        {"1,000.5", std::nullopt},
        {"1 000", std::nullopt},
        {" 5", std::nullopt},
        {"5 ", std::nullopt},
        {QString::fromUtf8("\u22125"), std::nullopt}, // minus sign U+2212
        {"1e", std::nullopt},
        {"abc", std::nullopt},
        {"", std::nullopt},
        {QString::fromUtf8("５"), std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text.toStdString());
        const auto got = UnitConverter::readNumber(text);
        ASSERT_EQ(got.has_value(), expected.has_value());
        if (expected) {
            EXPECT_EQ(*got, *expected);
        }
    }
    EXPECT_TRUE(std::isnan(*UnitConverter::readNumber("nan")));
}

TEST(UnitConverterConvert, Examples) {
    struct Case {
        const char* category;
        const char* from;
        const char* to;
        QString input;
        QString result;
        QString si;
    };
    const Case cases[] = {
        {"Length", "nm", "µm", "1", "0.001", "SI: 1e-09 m"}, // the first display
        {"Length", "m", "cm", "1,5", "150", "SI: 1.5 m"},
        {"Length", "m", "cm", "1,000", "100", "SI: 1 m"},
        {"Length", "km", "m", "1e3", "1000000", "SI: 1000000 m"},
        {"Length", "m", "nm", "1", "1000000000", "SI: 1 m"},
        {"Length", "ly", "m", "1", "9.460730473e+15", "SI: 9.460730473e+15 m"},
        {"Length", "m", "m", "2.50", "2.5", "SI: 2.5 m"},
        {"Length", "mile", "ft", "1", "5280", "SI: 1609.344 m"},
        {"Temperature", "°C", "°F", "100", "212", "SI: 373.15 K"},
        {"Temperature", "°F", "°C", "98.6", "37", "SI: 310.15 K"},
        {"Temperature", "K", "°F", "0", "-459.67", "SI: 0 K"},
        {"Temperature", "°C", "°F", "-40", "-40", "SI: 233.15 K"},
        {"Temperature", "°C", "°C", "21.5", "21.5", "SI: 294.65 K"},
        {"Data", "bit", "B", "1", "0.125", "SI: 0.125 B"},
        {"Angle", "°", "rad", "1", "0.01745329252", "SI: 0.01745329252 rad"},
        {"Length", "m", "cm", "inf", "inf", "SI: inf m"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " -> " + c.to + " " + c.input.toStdString());
        const UnitConversion r = convert(c.category, c.from, c.to, c.input);
        EXPECT_TRUE(r.readable);
        EXPECT_EQ(r.result, c.result);
        EXPECT_EQ(r.si, c.si);
    }
}

// Units with an exact definition convert exactly between each other (their rounded sizes gave
// 1 TB = 1023.999974 GB and 3.6 km/h = 1.0000008 m/s).
TEST(UnitConverterConvert, ExactlyDefinedUnits) {
    struct Case {
        const char* category;
        const char* from;
        const char* to;
        const char* input;
        const char* result;
    };
    const Case cases[] = {
        {"Data", "TB", "GB", "1", "1024"},
        {"Speed", "km/h", "m/s", "3.6", "1"},
        {"Speed", "knot", "km/h", "1", "1.852"},
        {"Mass", "lb", "oz", "1", "16"},
        {"Mass", "oz", "g", "1", "28.34952313"},
        {"Area", "acre", "ft²", "1", "43560"},
        {"Volume", "gal", "l", "1", "3.785411784"},
        {"Force", "lbf", "N", "1", "4.448221615"},
        {"Pressure", "psi", "Pa", "1", "6894.757293"},
        {"Pressure", "mmHg", "Pa", "1", "133.3223874"},
        {"Energy", "BTU", "J", "1", "1055.055853"},
        {"Power", "hp", "W", "1", "745.6998716"},
        {"Mass", "MeV/c²", "kg", "1", "1.782661922e-30"},
        {"Action", "h", "ħ", "1", "6.283185307"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
        EXPECT_EQ(convert(c.category, c.from, c.to, c.input).result, c.result);
    }
}

// The cup is 240 ml; the US customary cup (a sixteenth of the gallon) is another unit.
TEST(UnitConverterConvert, CupIsTwoHundredFortyMillilitres) {
    struct Case {
        const char* from;
        const char* to;
        const char* input;
        const char* result;
    };
    const Case cases[] = {
        {"cup", "ml", "1", "240"},     {"cup", "l", "25", "6"},           {"ml", "cup", "60", "0.25"},
        {"cup", "m³", "1", "0.00024"}, {"gal", "cup", "1", "15.7725491"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.input) + " " + c.from + " -> " + c.to);
        EXPECT_EQ(convert("Volume", c.from, c.to, c.input).result, c.result);
    }
}

// The process takes its locale from the environment (Qt sets it at start); a Russian one has
// the decimal comma, which must not reach the shown numbers. Skipped where the locale is missing.
TEST(UnitConverterConvert, NumbersAreLocaleFree) {
    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    if (!std::setlocale(LC_NUMERIC, "ru_RU.UTF-8")) GTEST_SKIP() << "no ru_RU.UTF-8 locale";
    const UnitConversion r = convert("Length", "nm", "µm", "1,5");
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(r.result, "0.0015");
    EXPECT_EQ(r.si, "SI: 1.5e-09 m");
}

// Text that is not a number says so instead of converting as 0; an empty field shows nothing.
TEST(UnitConverterConvert, UnreadableInput) {
    for (const QString& text : {QString("1 000"), QString("1,000.5"), QString::fromUtf8("\u22125"),
                                QString(" 5"), QString("5 "), QString("x")}) {
        SCOPED_TRACE(text.toStdString());
        const UnitConversion r = convert("Length", "m", "cm", text);
        EXPECT_FALSE(r.readable);
        EXPECT_EQ(r.result, "Not a number");
        EXPECT_EQ(r.si, "");
    }
    const UnitConversion empty = convert("Length", "m", "cm", "");
    EXPECT_FALSE(empty.readable);
    EXPECT_EQ(empty.result, "");
    EXPECT_EQ(empty.si, "");
}
