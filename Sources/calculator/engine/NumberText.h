#pragma once
// A real number as the console prints it: whole numbers without a point, others with ten
// significant digits, NaN and the infinities by name.
#include <QString>

namespace tovrika {

QString formatNumber(double v);

} // namespace tovrika
