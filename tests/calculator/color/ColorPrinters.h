#pragma once
// Shows texts, colours and book entries readably in assertion messages.
#include "calculator/color/ColorCatalog.h"

#include <QString>
#include <QStringList>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

inline void PrintTo(const QStringList& list, std::ostream* os) {
    *os << '[' << list.join(QStringLiteral(", ")).toStdString() << ']';
}

namespace tovrika {

inline void PrintTo(const Color& c, std::ostream* os) {
    static const char* spaces[] = {"rgb", "cmyk", "gray"};
    *os << spaces[int(c.space())] << '(' << c.components()[0] << ", " << c.components()[1] << ", "
        << c.components()[2] << ", " << c.components()[3] << "; " << c.alpha() << ')';
}

inline void PrintTo(const ColorCatalog::Entry& e, std::ostream* os) {
    *os << '"' << e.name.toStdString() << "\" ";
    PrintTo(e.color, os);
}

} // namespace tovrika
