// The built-ins against values computed once by SciPy/NumPy (tools/make_reference.py): special
// functions and distributions, integrals, derivatives, roots, and linear algebra on random
// well-conditioned matrices.
#include "calculator/engine/ScriptEvaluator.h"

#include "calculator/engine/QStringPrinter.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace tovrika;

namespace {

struct Reference {
    const char* line;
    std::vector<double> values;
    double tolerance; // relative, against max(|reference|, 1e-3); results carry ten digits
    bool unordered;   // eigenvalues and roots come in the solver's order
};

const Reference references[] = {
#include "NumericsReference.inc"
};

std::vector<double> resultNumbers(const QString& text) {
    const qsizetype at = text.lastIndexOf(QStringLiteral(" = "));
    std::vector<double> out;
    if (at < 0) return out;
    static const QRegularExpression number(QStringLiteral("-?\\d+\\.?\\d*(?:e[-+]?\\d+)?"));
    auto matches = number.globalMatch(text.mid(at + 3));
    while (matches.hasNext())
        out.push_back(matches.next().captured().toDouble());
    return out;
}

} // namespace

TEST(NumericsReference, AgreesWithSciPy) {
    for (const auto& r : references) {
        ScriptEvaluator ev;
        const QString out = ev.run(QString::fromUtf8(r.line));
        auto got = resultNumbers(out);
        ASSERT_EQ(got.size(), r.values.size()) << r.line << " gave " << out.toStdString();
        if (r.unordered) std::sort(got.begin(), got.end());
        for (std::size_t i = 0; i < got.size(); ++i) {
            const double allowed = r.tolerance * std::max(std::fabs(r.values[i]), 1e-3);
            EXPECT_NEAR(got[i], r.values[i], allowed) << r.line << " gave " << out.toStdString();
        }
    }
}
