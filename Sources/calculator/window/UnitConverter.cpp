#include "calculator/window/UnitConverter.h"
#include "calculator/window/KeypadCalculator.h"

#include <QCoreApplication>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>
#include <numbers>

namespace tovrika {

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("UnitConverter", text);
}

struct UnitRow {
    const char* symbol;
    const char* name;
    double factor;
};

struct CategoryRow {
    const char* title;
    std::initializer_list<UnitRow> units;
};

// Units with an exact definition carry their exact size (to the nearest double), so a
// conversion between exactly related units comes out exact.
constexpr double foot = 0.3048;
constexpr double inch = 0.0254;
constexpr double pound = 0.45359237;
constexpr double poundForce = pound * 9.80665;
constexpr double electronvolt = 1.602176634e-19;
constexpr double lightSpeed = 299792458;
constexpr double planck = 6.62607015e-34;
constexpr double usGallon = 231 * inch * inch * inch;

const std::initializer_list<CategoryRow>& table() {
    static const std::initializer_list<CategoryRow> rows = {
        {QT_TRANSLATE_NOOP("UnitConverter", "Length"),
         {{"nm", QT_TRANSLATE_NOOP("UnitConverter", "nanometre"), 1e-9},
          {"µm", QT_TRANSLATE_NOOP("UnitConverter", "micrometre"), 1e-6},
          {"mm", QT_TRANSLATE_NOOP("UnitConverter", "millimetre"), 0.001},
          {"cm", QT_TRANSLATE_NOOP("UnitConverter", "centimetre"), 0.01},
          {"m", QT_TRANSLATE_NOOP("UnitConverter", "metre"), 1},
          {"km", QT_TRANSLATE_NOOP("UnitConverter", "kilometre"), 1000},
          {"inch", QT_TRANSLATE_NOOP("UnitConverter", "inch"), inch},
          {"ft", QT_TRANSLATE_NOOP("UnitConverter", "foot"), foot},
          {"yd", QT_TRANSLATE_NOOP("UnitConverter", "yard"), 0.9144},
          {"mile", QT_TRANSLATE_NOOP("UnitConverter", "mile"), 1609.344},
          {"n.mile", QT_TRANSLATE_NOOP("UnitConverter", "nautical mile"), 1852},
          {"ls", QT_TRANSLATE_NOOP("UnitConverter", "light second"), lightSpeed},
          {"au", QT_TRANSLATE_NOOP("UnitConverter", "astronomical unit"), 149597870700},
          {"ly", QT_TRANSLATE_NOOP("UnitConverter", "light year"), 9460730472580800},
          {"pc", QT_TRANSLATE_NOOP("UnitConverter", "parsec"), 3.085677581491367e16},
          {"kpc", QT_TRANSLATE_NOOP("UnitConverter", "kiloparsec"), 3.085677581491367e19},
          {"Mpc", QT_TRANSLATE_NOOP("UnitConverter", "megaparsec"), 3.085677581491367e22},
          {"R☉", QT_TRANSLATE_NOOP("UnitConverter", "solar radius"), 695700000},
          {"Å", QT_TRANSLATE_NOOP("UnitConverter", "angstrom"), 1e-10},
          {"pm", QT_TRANSLATE_NOOP("UnitConverter", "picometre"), 1e-12},
          {"fm", QT_TRANSLATE_NOOP("UnitConverter", "femtometre (fermi)"), 1e-15},
          {"a₀", QT_TRANSLATE_NOOP("UnitConverter", "Bohr radius"), 5.29177210903e-11}}},
        {QT_TRANSLATE_NOOP("UnitConverter", "Mass"),
         {{"µg", QT_TRANSLATE_NOOP("UnitConverter", "microgram"), 1e-9},
          {"mg", QT_TRANSLATE_NOOP("UnitConverter", "milligram"), 1e-6},
          {"g", QT_TRANSLATE_NOOP("UnitConverter", "gram"), 0.001},
          {"kg", QT_TRANSLATE_NOOP("UnitConverter", "kilogram"), 1},
          {"t", QT_TRANSLATE_NOOP("UnitConverter", "tonne"), 1000},
          {"oz", QT_TRANSLATE_NOOP("UnitConverter", "ounce"), pound / 16},
          {"lb", QT_TRANSLATE_NOOP("UnitConverter", "pound"), pound},
          {"ct", QT_TRANSLATE_NOOP("UnitConverter", "carat"), 0.0002},
          {"u", QT_TRANSLATE_NOOP("UnitConverter", "atomic mass unit"), 1.6605390666e-27},
          {"mₑ", QT_TRANSLATE_NOOP("UnitConverter", "electron mass"), 9.1093837015e-31},
          {"MeV/c²", QT_TRANSLATE_NOOP("UnitConverter", "mass as MeV/c²"),
           1e6 * electronvolt / (lightSpeed * lightSpeed)}}},
        {QT_TRANSLATE_NOOP("UnitConverter", "Area"),
         {{"mm²", QT_TRANSLATE_NOOP("UnitConverter", "square millimetre"), 1e-6},
          {"cm²", QT_TRANSLATE_NOOP("UnitConverter", "square centimetre"), 0.0001},
          {"m²", QT_TRANSLATE_NOOP("UnitConverter", "square metre"), 1},
          {"ha", QT_TRANSLATE_NOOP("UnitConverter", "hectare"), 10000},
          {"km²", QT_TRANSLATE_NOOP("UnitConverter", "square kilometre"), 1000000},
          {"ft²", QT_TRANSLATE_NOOP("UnitConverter", "square foot"), 0.09290304},
          {"acre", QT_TRANSLATE_NOOP("UnitConverter", "acre"), 4046.8564224}}},
        {QT_TRANSLATE_NOOP("UnitConverter", "Volume"),
         {{"ml", QT_TRANSLATE_NOOP("UnitConverter", "millilitre"), 1e-6},
          {"l", QT_TRANSLATE_NOOP("UnitConverter", "litre"), 0.001},
          {"m³", QT_TRANSLATE_NOOP("UnitConverter", "cubic metre"), 1},
          {"cm³", QT_TRANSLATE_NOOP("UnitConverter", "cubic centimetre"), 1e-6},
          {"gal", QT_TRANSLATE_NOOP("UnitConverter", "US gallon"), usGallon},
          // The 240 ml cup, not the US customary cup (a sixteenth of the gallon, about 236.6 ml).
          {"cup", QT_TRANSLATE_NOOP("UnitConverter", "cup"), 0.00024}}},
        {QT_TRANSLATE_NOOP("UnitConverter", "Speed"),
         {{"m/s", QT_TRANSLATE_NOOP("UnitConverter", "metres per second"), 1},
          {"km/h", QT_TRANSLATE_NOOP("UnitConverter", "kilometres per hour"), 1000.0 / 3600},
          {"mph", QT_TRANSLATE_NOOP("UnitConverter", "miles per hour"), 0.44704},
          {"knot", QT_TRANSLATE_NOOP("UnitConverter", "knot"), 1852.0 / 3600},
          {"ft/s", QT_TRANSLATE_NOOP("UnitConverter", "feet per second"), foot}}},
        {QT_TRANSLATE_NOOP("UnitConverter", "Force"),
         {{"N", QT_TRANSLATE_NOOP("UnitConverter", "newton"), 1},
          {"kN", QT_TRANSLATE_NOOP("UnitConverter", "kilonewton"), 1000},
          {"dyn", QT_TRANSLATE_NOOP("UnitConverter", "dyne"), 1e-5},
          {"kgf", QT_TRANSLATE_NOOP("UnitConverter", "kilogram-force"), 9.80665},
          {"lbf", QT_TRANSLATE_NOOP("UnitConverter", "pound-force"), poundForce}}},
        {QT_TRANSLATE_NOOP("UnitConverter", "Pressure"),
         {{"Pa", QT_TRANSLATE_NOOP("UnitConverter", "pascal"), 1},
          {"hPa", QT_TRANSLATE_NOOP("UnitConverter", "hectopascal"), 100},
          {"kPa", QT_TRANSLATE_NOOP("UnitConverter", "kilopascal"), 1000},
          {"MPa", QT_TRANSLATE_NOOP("UnitConverter", "megapascal"), 1000000},
          {"bar", QT_TRANSLATE_NOOP("UnitConverter", "bar"), 100000},
          {"atm", QT_TRANSLATE_NOOP("UnitConverter", "standard atmosphere"), 101325},
          // The conventional millimetre of mercury: 13.5951 g/cm³ under standard gravity.
          {"mmHg", QT_TRANSLATE_NOOP("UnitConverter", "millimetre of mercury"), 133.322387415},
          {"psi", QT_TRANSLATE_NOOP("UnitConverter", "pounds per square inch"), poundForce / (inch * inch)}}},
        {QT_TRANSLATE_NOOP("UnitConverter", "Energy"),
         {{"J", QT_TRANSLATE_NOOP("UnitConverter", "joule"), 1},
          {"kJ", QT_TRANSLATE_NOOP("UnitConverter", "kilojoule"), 1000},
          {"MJ", QT_TRANSLATE_NOOP("UnitConverter", "megajoule"), 1000000},
          {"cal", QT_TRANSLATE_NOOP("UnitConverter", "calorie"), 4.184},
          {"kcal", QT_TRANSLATE_NOOP("UnitConverter", "kilocalorie"), 4184},
          {"Wh", QT_TRANSLATE_NOOP("UnitConverter", "watt-hour"), 3600},
          {"kWh", QT_TRANSLATE_NOOP("UnitConverter", "kilowatt-hour"), 3600000},
          {"eV", QT_TRANSLATE_NOOP("UnitConverter", "electronvolt"), electronvolt},
          // The International Table BTU.
          {"BTU", QT_TRANSLATE_NOOP("UnitConverter", "British thermal unit"), 1055.05585262},
          {"meV", QT_TRANSLATE_NOOP("UnitConverter", "millielectronvolt"), 1.602176634e-22},
          {"keV", QT_TRANSLATE_NOOP("UnitConverter", "kiloelectronvolt"), 1.602176634e-16},
          {"MeV", QT_TRANSLATE_NOOP("UnitConverter", "megaelectronvolt"), 1.602176634e-13},
          {"GeV", QT_TRANSLATE_NOOP("UnitConverter", "gigaelectronvolt"), 1.602176634e-10},
          {"Ha", QT_TRANSLATE_NOOP("UnitConverter", "hartree (atomic unit of energy)"), 4.3597447222071e-18},
          {"Ry", QT_TRANSLATE_NOOP("UnitConverter", "rydberg"), 2.1798723611035e-18},
          {"erg", QT_TRANSLATE_NOOP("UnitConverter", "erg"), 1e-7}}},
        {QT_TRANSLATE_NOOP("UnitConverter", "Power"),
         {{"W", QT_TRANSLATE_NOOP("UnitConverter", "watt"), 1},
          {"kW", QT_TRANSLATE_NOOP("UnitConverter", "kilowatt"), 1000},
          {"MW", QT_TRANSLATE_NOOP("UnitConverter", "megawatt"), 1000000},
          // 550 foot-pounds-force per second.
          {"hp", QT_TRANSLATE_NOOP("UnitConverter", "horsepower (mechanical)"), 550 * foot * poundForce},
          {"PS", QT_TRANSLATE_NOOP("UnitConverter", "metric horsepower"), 735.49875}}},
        {QT_TRANSLATE_NOOP("UnitConverter", "Frequency"),
         {{"Hz", QT_TRANSLATE_NOOP("UnitConverter", "hertz"), 1},
          {"kHz", QT_TRANSLATE_NOOP("UnitConverter", "kilohertz"), 1000},
          {"MHz", QT_TRANSLATE_NOOP("UnitConverter", "megahertz"), 1000000},
          {"GHz", QT_TRANSLATE_NOOP("UnitConverter", "gigahertz"), 1000000000},
          {"rpm", QT_TRANSLATE_NOOP("UnitConverter", "revolutions per minute"), 1.0 / 60}}},
        {QT_TRANSLATE_NOOP("UnitConverter", "Time"),
         {{"as", QT_TRANSLATE_NOOP("UnitConverter", "attosecond"), 1e-18},
          {"fs", QT_TRANSLATE_NOOP("UnitConverter", "femtosecond"), 1e-15},
          {"ps", QT_TRANSLATE_NOOP("UnitConverter", "picosecond"), 1e-12},
          {"ns", QT_TRANSLATE_NOOP("UnitConverter", "nanosecond"), 1e-9},
          {"µs", QT_TRANSLATE_NOOP("UnitConverter", "microsecond"), 1e-6},
          {"ms", QT_TRANSLATE_NOOP("UnitConverter", "millisecond"), 0.001},
          {"s", QT_TRANSLATE_NOOP("UnitConverter", "second"), 1},
          {"min", QT_TRANSLATE_NOOP("UnitConverter", "minute"), 60},
          {"h", QT_TRANSLATE_NOOP("UnitConverter", "hour"), 3600},
          {"day", QT_TRANSLATE_NOOP("UnitConverter", "day"), 86400},
          {"week", QT_TRANSLATE_NOOP("UnitConverter", "week"), 604800}}},
        {QT_TRANSLATE_NOOP("UnitConverter", "Angle"),
         {{"rad", QT_TRANSLATE_NOOP("UnitConverter", "radian"), 1},
          {"°", QT_TRANSLATE_NOOP("UnitConverter", "degree"), std::numbers::pi / 180},
          {"grad", QT_TRANSLATE_NOOP("UnitConverter", "gradian"), std::numbers::pi / 200},
          {"′", QT_TRANSLATE_NOOP("UnitConverter", "arcminute"), std::numbers::pi / 10800},
          {"″", QT_TRANSLATE_NOOP("UnitConverter", "arcsecond"), std::numbers::pi / 648000},
          {"turn", QT_TRANSLATE_NOOP("UnitConverter", "full turn"), 2 * std::numbers::pi}}},
        {QT_TRANSLATE_NOOP("UnitConverter", "Electric current"),
         {{"µA", QT_TRANSLATE_NOOP("UnitConverter", "microampere"), 1e-6},
          {"mA", QT_TRANSLATE_NOOP("UnitConverter", "milliampere"), 0.001},
          {"A", QT_TRANSLATE_NOOP("UnitConverter", "ampere"), 1},
          {"kA", QT_TRANSLATE_NOOP("UnitConverter", "kiloampere"), 1000}}},
        {QT_TRANSLATE_NOOP("UnitConverter", "Voltage"),
         {{"µV", QT_TRANSLATE_NOOP("UnitConverter", "microvolt"), 1e-6},
          {"mV", QT_TRANSLATE_NOOP("UnitConverter", "millivolt"), 0.001},
          {"V", QT_TRANSLATE_NOOP("UnitConverter", "volt"), 1},
          {"kV", QT_TRANSLATE_NOOP("UnitConverter", "kilovolt"), 1000}}},
        {QT_TRANSLATE_NOOP("UnitConverter", "Resistance"),
         {{"mΩ", QT_TRANSLATE_NOOP("UnitConverter", "milliohm"), 0.001},
          {"Ω", QT_TRANSLATE_NOOP("UnitConverter", "ohm"), 1},
          {"kΩ", QT_TRANSLATE_NOOP("UnitConverter", "kiloohm"), 1000},
          {"MΩ", QT_TRANSLATE_NOOP("UnitConverter", "megaohm"), 1000000}}},
        {QT_TRANSLATE_NOOP("UnitConverter", "Data"),
         {{"bit", QT_TRANSLATE_NOOP("UnitConverter", "bit"), 0.125},
          {"B", QT_TRANSLATE_NOOP("UnitConverter", "byte"), 1},
          {"KB", QT_TRANSLATE_NOOP("UnitConverter", "kibibyte (1024 B)"), 1024},
          {"MB", QT_TRANSLATE_NOOP("UnitConverter", "mebibyte (1024 KB)"), 1048576},
          {"GB", QT_TRANSLATE_NOOP("UnitConverter", "gibibyte (1024 MB)"), 1073741824},
          {"TB", QT_TRANSLATE_NOOP("UnitConverter", "tebibyte (1024 GB)"), 1099511627776}}},
        {QT_TRANSLATE_NOOP("UnitConverter", "Radioactivity"),
         {{"Bq", QT_TRANSLATE_NOOP("UnitConverter", "becquerel"), 1},
          {"kBq", QT_TRANSLATE_NOOP("UnitConverter", "kilobecquerel"), 1000},
          {"MBq", QT_TRANSLATE_NOOP("UnitConverter", "megabecquerel"), 1000000},
          {"GBq", QT_TRANSLATE_NOOP("UnitConverter", "gigabecquerel"), 1000000000},
          {"µCi", QT_TRANSLATE_NOOP("UnitConverter", "microcurie"), 37000},
          {"mCi", QT_TRANSLATE_NOOP("UnitConverter", "millicurie"), 37000000},
          {"Ci", QT_TRANSLATE_NOOP("UnitConverter", "curie"), 37000000000},
          {"Rd", QT_TRANSLATE_NOOP("UnitConverter", "rutherford"), 1000000}}},
        {QT_TRANSLATE_NOOP("UnitConverter", "Absorbed dose"),
         {{"µGy", QT_TRANSLATE_NOOP("UnitConverter", "microgray"), 1e-6},
          {"mGy", QT_TRANSLATE_NOOP("UnitConverter", "milligray"), 0.001},
          {"Gy", QT_TRANSLATE_NOOP("UnitConverter", "gray"), 1},
          {"rad", QT_TRANSLATE_NOOP("UnitConverter", "rad (absorbed dose)"), 0.01},
          {"erg/g", QT_TRANSLATE_NOOP("UnitConverter", "erg per gram"), 0.0001}}},
        {QT_TRANSLATE_NOOP("UnitConverter", "Equivalent dose"),
         {{"µSv", QT_TRANSLATE_NOOP("UnitConverter", "microsievert"), 1e-6},
          {"mSv", QT_TRANSLATE_NOOP("UnitConverter", "millisievert"), 0.001},
          {"Sv", QT_TRANSLATE_NOOP("UnitConverter", "sievert"), 1},
          {"mrem", QT_TRANSLATE_NOOP("UnitConverter", "millirem"), 1e-5},
          {"rem", QT_TRANSLATE_NOOP("UnitConverter", "rem"), 0.01}}},
        {QT_TRANSLATE_NOOP("UnitConverter", "Exposure"),
         {{"C/kg", QT_TRANSLATE_NOOP("UnitConverter", "coulomb per kilogram"), 1},
          {"mR", QT_TRANSLATE_NOOP("UnitConverter", "milliroentgen"), 2.58e-7},
          {"R", QT_TRANSLATE_NOOP("UnitConverter", "roentgen"), 0.000258}}},
        {QT_TRANSLATE_NOOP("UnitConverter", "Action"),
         {{"J·s", QT_TRANSLATE_NOOP("UnitConverter", "joule-second"), 1},
          {"erg·s", QT_TRANSLATE_NOOP("UnitConverter", "erg-second"), 1e-7},
          {"ħ", QT_TRANSLATE_NOOP("UnitConverter", "reduced Planck constant"),
           planck / (2 * std::numbers::pi)},
          {"h", QT_TRANSLATE_NOOP("UnitConverter", "Planck constant"), planck},
          {"eV·s", QT_TRANSLATE_NOOP("UnitConverter", "electronvolt-second"), electronvolt}}},
        {QT_TRANSLATE_NOOP("UnitConverter", "Magnetic flux density"),
         {{"nT", QT_TRANSLATE_NOOP("UnitConverter", "nanotesla"), 1e-9},
          {"µT", QT_TRANSLATE_NOOP("UnitConverter", "microtesla"), 1e-6},
          {"mT", QT_TRANSLATE_NOOP("UnitConverter", "millitesla"), 0.001},
          {"T", QT_TRANSLATE_NOOP("UnitConverter", "tesla"), 1},
          {"G", QT_TRANSLATE_NOOP("UnitConverter", "gauss"), 0.0001},
          {"kG", QT_TRANSLATE_NOOP("UnitConverter", "kilogauss"), 0.1}}},
        {QT_TRANSLATE_NOOP("UnitConverter", "Temperature"),
         {{"°C", QT_TRANSLATE_NOOP("UnitConverter", "degree Celsius"), 0},
          {"°F", QT_TRANSLATE_NOOP("UnitConverter", "degree Fahrenheit"), 0},
          {"K", QT_TRANSLATE_NOOP("UnitConverter", "kelvin"), 0}}},
    };
    return rows;
}

struct Tables {
    QList<UnitCategory> categories;
    QHash<QString, QString> names;
    QHash<QString, QHash<QString, QString>> namesByCategory;
};

// A symbol that two categories share keeps its first category's name in the common map; the
// later category's name goes to that category's own map.
const Tables& tables() {
    static const Tables t = [] {
        Tables out;
        for (const CategoryRow& row : table()) {
            UnitCategory category{QString::fromUtf8(row.title), tr(row.title), {}};
            for (const UnitRow& u : row.units) {
                const QString symbol = QString::fromUtf8(u.symbol);
                category.units.append({symbol, u.factor});
                if (out.names.contains(symbol))
                    out.namesByCategory[category.title][symbol] = tr(u.name);
                else
                    out.names.insert(symbol, tr(u.name));
            }
            out.categories.append(category);
        }
        return out;
    }();
    return t;
}

locale_t cLocale() {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return c;
}

} // namespace

const QList<UnitCategory>& UnitConverter::unitCategories() {
    return tables().categories;
}
const QHash<QString, QString>& UnitConverter::unitNames() {
    return tables().names;
}
const QHash<QString, QHash<QString, QString>>& UnitConverter::unitNamesByCategory() {
    return tables().namesByCategory;
}

QString UnitConverter::unitTitle(const QString& symbol, const QString& category) {
    QString name = unitNamesByCategory().value(category).value(symbol);
    if (name.isEmpty()) name = unitNames().value(symbol);
    return name.isEmpty() ? symbol : symbol + QStringLiteral(" — ") + name;
}

double UnitConverter::convertTemp(double x, const QString& from, const QString& to) {
    double c = x;
    if (from == QStringLiteral("°F"))
        c = (x - 32) * 5 / 9;
    else if (from == QStringLiteral("K"))
        c = x - 273.15;
    if (to == QStringLiteral("°F")) return c * 9 / 5 + 32;
    if (to == QStringLiteral("K")) return c + 273.15;
    return c;
}

std::optional<double> UnitConverter::readNumber(const QString& text) {
    QString s = text;
    s.replace(QLatin1Char(','), QLatin1Char('.'));
    if (s.isEmpty() || s.front().isSpace()) return std::nullopt;
    for (QChar c : s)
        if (c.unicode() > 0x7e) return std::nullopt;
    const QByteArray bytes = s.toLatin1();
    char* end = nullptr;
    const double value = strtod_l(bytes.constData(), &end, cLocale());
    if (end != bytes.constData() + bytes.size()) return std::nullopt;
    return value;
}

UnitConversion UnitConverter::convert(int category, int from, int to, const QString& text) {
    const UnitCategory& cat = unitCategories().at(category);
    const Unit& a = cat.units.at(from);
    const Unit& b = cat.units.at(to);
    if (text.isEmpty()) return {QString(), QString(), false};
    const auto value = readNumber(text);
    if (!value) return {tr(notReadableText), QString(), false};

    double result = 0;
    double reference = 0;
    QString referenceSymbol;
    if (cat.key == QLatin1String(temperatureKey)) {
        result = convertTemp(*value, a.symbol, b.symbol);
        reference = convertTemp(*value, a.symbol, QStringLiteral("K"));
        referenceSymbol = QStringLiteral("K");
    } else {
        const double base = *value * a.factor;
        result = base / b.factor;
        reference = base;
        for (const Unit& u : cat.units)
            if (u.factor == 1) {
                referenceSymbol = u.symbol;
                break;
            }
    }
    UnitConversion out;
    out.result = KeypadCalculator::trimmed(result);
    if (!referenceSymbol.isEmpty())
        out.si = tr("SI") + QStringLiteral(": ") + KeypadCalculator::trimmed(reference) + QLatin1Char(' ') +
                 referenceSymbol;
    return out;
}

} // namespace tovrika
