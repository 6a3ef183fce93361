#pragma once
// The unit converter's tables and arithmetic: 23 categories of units, each unit's size in its
// category's base unit, the titles the pop-ups show and the conversion of a typed number.
#include <QHash>
#include <QList>
#include <QString>
#include <optional>

namespace tovrika {

struct Unit {
    QString symbol;
    double factor = 0; // size of one unit in the category's base unit; 0 for temperatures
};

struct UnitCategory {
    QString key;   // English title, the lookup key of the translation
    QString title; // as shown
    QList<Unit> units;
};

// What the converter shows for one input.
struct UnitConversion {
    QString result; // the number, or the notice for text that is not a number
    QString si;     // "SI: <value> <base symbol>", or empty
    bool readable = true;
};

class UnitConverter {
public:
    UnitConverter() = delete;

    // Built once per process, with titles and names in the language of that moment.
    static const QList<UnitCategory>& unitCategories();
    static const QHash<QString, QString>& unitNames();
    static const QHash<QString, QHash<QString, QString>>& unitNamesByCategory();

    // "nm — nanometre"; the symbol alone when it has no name.
    static QString unitTitle(const QString& symbol, const QString& category);
    static double convertTemp(double x, const QString& from, const QString& to);
    // The whole text as a C number ("," read as "."): sign, digits, fraction, exponent, inf, nan
    // or a hexadecimal float; nullopt for anything else, blanks included.
    static std::optional<double> readNumber(const QString& text);
    // Converts the typed text between two units (indices into unitCategories()). Empty text
    // shows nothing; text that is not a number shows notReadableText.
    static UnitConversion convert(int category, int from, int to, const QString& text);

    static constexpr const char* temperatureKey = "Temperature";
    static constexpr const char* notReadableText = "Not a number";
};

} // namespace tovrika
