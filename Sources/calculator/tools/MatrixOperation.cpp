#include "calculator/tools/MatrixOperation.h"

#include "calculator/engine/MatrixMath.h"

#include <QCoreApplication>
#include <QLocale>
#include <cmath>

namespace tovrika {

namespace {

const QString warn = QStringLiteral("⚠ ");

MatrixOutcome failure(const MatrixError& e) {
    return {warn + e.message(), true};
}

MatrixOutcome matrixText(const MatrixResult<Matrix>& r) {
    if (!r) return failure(r.error());
    return {MatrixMath::format(*r), false};
}

MatrixOutcome valueText(const QString& prefix, const MatrixResult<double>& r, const QString& suffix = {}) {
    if (!r) return failure(r.error());
    return {prefix + MatrixMath::trim(*r) + suffix, false};
}

} // namespace

QString MatrixOperation::title(int tag) {
    switch (tag) {
    case 1:
        return QStringLiteral("A + B");
    case 2:
        return QStringLiteral("A − B");
    case 3:
        return QStringLiteral("A × B");
    case 4:
        return QStringLiteral("Aᵀ");
    case 5:
        return QStringLiteral("det A");
    case 6:
        return QStringLiteral("A⁻¹");
    case 7:
        return QCoreApplication::translate("MatrixMode", "rank A");
    case 8:
        return QCoreApplication::translate("MatrixMode", "trace A");
    case 9:
        return QStringLiteral("k · A");
    case 10:
        return QStringLiteral("A · B");
    case 11:
        return QStringLiteral("A × B (vec)");
    case 12:
        return QStringLiteral("|A|");
    case 13:
        return QStringLiteral("∠(A,B)");
    default:
        return {};
    }
}

bool MatrixOperation::readsB(int tag) {
    return tag == 1 || tag == 2 || tag == 3 || tag == 10 || tag == 11 || tag == 13;
}

bool MatrixOperation::readScalar(const QString& text, double& out) {
    QString t = text;
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    if (t.isEmpty() || t.front().isSpace() || t.back().isSpace()) return false;
    bool ok = false;
    const double v = QLocale::c().toDouble(t, &ok);
    if (!ok || !std::isfinite(v)) return false;
    out = v;
    return true;
}

MatrixOutcome MatrixOperation::run(int tag, const QString& aText, const QString& bText,
                                   const QString& kText) {
    const auto a = MatrixMath::parse(aText);
    if (!a) return failure(a.error());
    Matrix b;
    if (readsB(tag)) {
        const auto parsedB = MatrixMath::parse(bText);
        if (!parsedB) return failure(parsedB.error());
        b = *parsedB;
    }
    switch (tag) {
    case 1:
        return matrixText(MatrixMath::add(*a, b, 1));
    case 2:
        return matrixText(MatrixMath::add(*a, b, -1));
    case 3:
        return matrixText(MatrixMath::multiply(*a, b));
    case 4:
        return {MatrixMath::format(MatrixMath::transpose(*a)), false};
    case 5:
        return valueText(QStringLiteral("det A = "), MatrixMath::determinant(*a));
    case 6:
        return matrixText(MatrixMath::inverse(*a));
    case 7:
        return {QStringLiteral("rank A = ") + QString::number(MatrixMath::rank(*a)), false};
    case 8:
        return valueText(QStringLiteral("tr A = "), MatrixMath::trace(*a));
    case 9: {
        // An unreadable k is reported: scaling by 1 instead would show A as if it were the answer.
        double k = 0;
        if (!readScalar(kText, k))
            return {warn + QCoreApplication::translate("MatrixMode", "k is not a number: %1").arg(kText),
                    true};
        return {MatrixMath::format(MatrixMath::scale(*a, k)), false};
    }
    case 10:
        return valueText(QStringLiteral("A · B = "), MatrixMath::dot(*a, b));
    case 11:
        return matrixText(MatrixMath::cross(*a, b));
    case 12:
        return valueText(QStringLiteral("|A| = "), MatrixMath::norm(*a));
    case 13:
        return valueText(QStringLiteral("∠(A,B) = "), MatrixMath::angle(*a, b), QStringLiteral("°"));
    default:
        return {};
    }
}

} // namespace tovrika
