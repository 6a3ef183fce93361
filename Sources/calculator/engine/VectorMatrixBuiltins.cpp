// Vectors and matrices: products, angles and lengths, determinants, inverses, ranks, traces,
// transposes, constant matrices, linear systems and eigenvalues.
#include "calculator/engine/BuiltinTable.h"
#include "calculator/engine/EigenSolver.h"
#include "calculator/engine/MatrixMath.h"

#include <cmath>

namespace tovrika {

namespace {

// The most cells zeros, ones, eye and linspace build, and the largest orders the iterative
// eigenvalue solvers take: a Jacobi rotation costs O(n), an unshifted QR step O(n³), and the QR
// iteration may run all its 1000 steps before it hands over to the shifted one.
constexpr double maxCells = 10000;
constexpr std::size_t maxJacobiOrder = 50;
constexpr std::size_t maxQrOrder = 30;

bool startsLiteral(const QString& text) {
    return text.trimmed().startsWith(QLatin1Char('['));
}

double det3(const std::vector<double>& m) {
    return m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) +
           m[2] * (m[3] * m[7] - m[4] * m[6]);
}

// The complex-pair note of eig and roots.
QString pairNote(int pairs) {
    return pairs >= 1 ? builtinText(" (%1 complex conjugate pairs not resolved)").arg(pairs) : QString();
}

QString fmt(double v) {
    return BuiltinContext::fmt(v);
}

QString text(const Matrix& m) {
    return BuiltinContext::matrixLiteralText(m);
}

std::vector<double> toVector(const QList<double>& xs, qsizetype from, qsizetype count) {
    return std::vector<double>(xs.cbegin() + from, xs.cbegin() + from + count);
}

// dot, cross and vangle of two vectors given as one number list.
BuiltinAnswer vectorPair(const BuiltinCall& c) {
    const auto xs = c.ctx.numbers(c.args);
    if (!xs || xs->size() < 2 || xs->size() % 2 != 0) return c.fail();
    const qsizetype n = xs->size() / 2;
    const auto a = toVector(*xs, 0, n), b = toVector(*xs, n, n);
    if (c.name == QLatin1String("cross")) {
        if (n != 3) return BuiltinAnswer::failure(builtinText("⚠ cross — three-dimensional vectors only"));
        const double c0 = a[1] * b[2] - a[2] * b[1], c1 = a[2] * b[0] - a[0] * b[2],
                     c2 = a[0] * b[1] - a[1] * b[0];
        return c.ctx.answer(QStringLiteral("cross = "), Matrix{{c0}, {c1}, {c2}},
                            std::sqrt(c0 * c0 + c1 * c1 + c2 * c2));
    }
    double dot = 0, aa = 0, bb = 0;
    for (qsizetype i = 0; i < n; ++i)
        dot += a[i] * b[i];
    if (c.name == QLatin1String("dot")) return c.ctx.answer(QStringLiteral("a*b = ") + fmt(dot), dot);
    for (double x : a)
        aa += x * x;
    for (double x : b)
        bb += x * x;
    if (!(aa > 0 && bb > 0)) return BuiltinAnswer::failure(builtinText("⚠ zero vector"));
    const double theta = std::acos(std::max(-1.0, std::min(1.0, dot / (std::sqrt(bb) * std::sqrt(aa)))));
    return c.ctx.answer(
        builtinText("angle = %1 rad = %2°").arg(fmt(theta), fmt(180 * theta / 3.141592653589793)), theta);
}

BuiltinAnswer vectorNorm(const BuiltinCall& c) {
    const auto xs = c.ctx.numbers(c.args);
    if (!xs) return c.fail();
    double s = 0;
    for (double x : *xs)
        s += x * x;
    const double length = std::sqrt(s);
    return c.ctx.answer(QStringLiteral("|v| = ") + fmt(length), length);
}

BuiltinAnswer determinant(const BuiltinCall& c) {
    if (c.args.size() == 1 && startsLiteral(c.args[0])) {
        const auto m = c.ctx.parseMatrixLiteral(c.args[0]);
        const auto det = m ? MatrixMath::determinant(*m) : MatrixResult<double>(MatrixError::Kind::NotSquare);
        if (!det) return BuiltinAnswer::failure(builtinText("⚠ det([...]) — a square matrix"));
        return c.ctx.answer(QStringLiteral("det = ") + fmt(*det), *det);
    }
    const auto xs = c.ctx.numbers(c.args);
    if (!xs) return c.fail();
    double det = 0;
    if (xs->size() == 4)
        det = (*xs)[0] * (*xs)[3] - (*xs)[1] * (*xs)[2];
    else if (xs->size() == 9)
        det = det3(toVector(*xs, 0, 9));
    else
        return BuiltinAnswer::failure(
            builtinText("⚠ det — 4 numbers (2×2), 9 (3×3) by rows, or [1,2;3,4] of any size"));
    return c.ctx.answer(QStringLiteral("det = ") + fmt(det), det);
}

BuiltinAnswer inverse(const BuiltinCall& c) {
    const QString noInverse = builtinText("⚠ the determinant is zero — there is no inverse");
    if (c.args.size() == 1 && startsLiteral(c.args[0])) {
        const auto m = c.ctx.parseMatrixLiteral(c.args[0]);
        if (!m) return BuiltinAnswer::failure(builtinText("⚠ inv([...]) — a square matrix"));
        const auto inverse = MatrixMath::inverse(*m);
        if (!inverse) return BuiltinAnswer::failure(noInverse);
        return BuiltinAnswer::ofMatrix(QStringLiteral("A^(-1) = "), *inverse);
    }
    const auto xs = c.ctx.numbers(c.args);
    if (!xs || xs->size() != 4) return c.fail();
    const double a = (*xs)[0], b = (*xs)[1], cc = (*xs)[2], d = (*xs)[3];
    const double det = a * d - b * cc;
    if (std::fabs(det) <= 1e-12) return BuiltinAnswer::failure(noInverse);
    return c.ctx.answer(QStringLiteral("A^(-1) = "), Matrix{{d / det, (-b) / det}, {(-cc) / det, a / det}},
                        det);
}

// The one matrix literal argument of rank, trace, transpose and the eigen built-ins.
std::optional<Matrix> singleMatrix(const BuiltinCall& c) {
    if (c.args.size() != 1) return std::nullopt;
    return c.ctx.parseMatrixLiteral(c.args[0]);
}

BuiltinAnswer rank(const BuiltinCall& c) {
    const auto m = singleMatrix(c);
    if (!m) return c.fail();
    const int r = MatrixMath::rank(*m);
    return c.ctx.answer(QStringLiteral("rank = ") + fmt(r), r);
}

BuiltinAnswer trace(const BuiltinCall& c) {
    const auto m = singleMatrix(c);
    const auto tr = m ? MatrixMath::trace(*m) : MatrixResult<double>(MatrixError::Kind::NotSquare);
    if (!tr) return c.fail();
    return c.ctx.answer(QStringLiteral("tr = ") + fmt(*tr), *tr);
}

BuiltinAnswer transpose(const BuiltinCall& c) {
    const auto m = singleMatrix(c);
    if (!m) return c.fail();
    return BuiltinAnswer::ofMatrix(QStringLiteral("A^T = "), MatrixMath::transpose(*m));
}

// eigsym and eigsymvec: the Jacobi solver of symmetric matrices.
BuiltinAnswer symmetricEigen(const BuiltinCall& c) {
    const auto m = singleMatrix(c);
    if (!m) return c.fail();
    if (m->size() > maxJacobiOrder)
        return BuiltinContext::capText(c.name, builtinText("matrix at most %1 × %1").arg(maxJacobiOrder));
    // 200 rotations settle only small matrices; larger ones need on the order of n² of them.
    const int n = static_cast<int>(m->size());
    const auto result = EigenSolver::jacobiEigen(*m, std::max(200, 20 * n * n), 1e-10);
    if (!result) return c.fail();
    if (c.name == QLatin1String("eigsymvec"))
        return BuiltinAnswer::ofMatrix(QStringLiteral("V = "), result->vectors);
    return c.ctx.answer(QStringLiteral("λ = "), Matrix{result->values}, result->values.front());
}

// eig and eigvec: the QR iteration, then inverse iteration for the vectors.
BuiltinAnswer generalEigen(const BuiltinCall& c) {
    const auto m = singleMatrix(c);
    if (!m) return c.fail();
    if (m->size() > maxQrOrder)
        return BuiltinContext::capText(c.name, builtinText("matrix at most %1 × %1").arg(maxQrOrder));
    const auto result = EigenSolver::qrEigenvalues(*m, 1000, 1e-9);
    if (!result) return c.fail();
    if (c.name == QLatin1String("eig")) {
        const QString shown =
            QStringLiteral("λ = ") + text({result->values}) + pairNote(result->complexPairs);
        if (result->values.empty()) return BuiltinAnswer::shown(shown);
        return c.ctx.answer(shown, result->values.front());
    }
    std::vector<std::vector<double>> vectors;
    for (double lambda : result->values)
        vectors.push_back(EigenSolver::inverseIteration(*m, lambda, 50));
    if (vectors.empty()) return BuiltinAnswer::ofMatrix(QStringLiteral("V = "), Matrix{{}});
    Matrix v(vectors.front().size(), std::vector<double>(vectors.size()));
    for (std::size_t j = 0; j < vectors.size(); ++j)
        for (std::size_t r = 0; r < v.size() && r < vectors[j].size(); ++r)
            v[r][j] = vectors[j][r];
    return BuiltinAnswer::ofMatrix(QStringLiteral("V = "), v);
}

BuiltinAnswer matmul(const BuiltinCall& c) {
    if (c.args.size() != 2) return c.fail();
    const auto a = c.ctx.parseMatrixLiteral(c.args[0]);
    const auto b = a ? c.ctx.parseMatrixLiteral(c.args[1]) : std::nullopt;
    if (!a || !b) return c.fail();
    const auto product = MatrixMath::multiply(*a, *b);
    if (!product) return c.fail();
    return BuiltinAnswer::ofMatrix(QStringLiteral("A*B = "), *product);
}

// zeros, ones and eye.
BuiltinAnswer constantMatrix(const BuiltinCall& c) {
    const bool eye = c.name == QLatin1String("eye");
    const auto xs = c.ctx.numbers(c.args);
    if (!xs || xs->isEmpty() || xs->size() > (eye ? 1 : 2)) return c.fail();
    for (double x : *xs)
        if (!(x >= 1)) return c.fail();
    const double rows = std::trunc(xs->front());
    const double columns = xs->size() == 2 ? std::trunc((*xs)[1]) : rows;
    if (rows * columns > maxCells) {
        if (eye)
            return BuiltinContext::capText(c.name,
                                           builtinText("n at most %1").arg(qint64(std::sqrt(maxCells))));
        return BuiltinContext::capText(c.name,
                                       builtinText("number of cells at most %1").arg(qint64(maxCells)));
    }
    Matrix m(
        static_cast<std::size_t>(rows),
        std::vector<double>(static_cast<std::size_t>(columns), c.name == QLatin1String("ones") ? 1.0 : 0.0));
    if (eye)
        for (std::size_t i = 0; i < m.size(); ++i)
            m[i][i] = 1;
    return BuiltinAnswer::ofMatrix({}, m);
}

BuiltinAnswer linspace(const BuiltinCall& c) {
    const auto v = c.scalars(3);
    if (!v || !((*v)[2] >= 2)) return c.fail();
    if (std::trunc((*v)[2]) > maxCells)
        return BuiltinContext::capText(c.name,
                                       builtinText("number of points at most %1").arg(qint64(maxCells)));
    const int count = static_cast<int>(std::trunc((*v)[2]));
    const double step = ((*v)[1] - (*v)[0]) / (count - 1);
    std::vector<double> row;
    for (int i = 0; i < count; ++i)
        row.push_back((*v)[0] + i * step);
    return BuiltinAnswer::ofMatrix({}, Matrix{row});
}

BuiltinAnswer linsolve(const BuiltinCall& c) {
    const QStringList& args = c.args;
    if (args.size() == 2 && startsLiteral(args[0]) && startsLiteral(args[1])) {
        const auto a = c.ctx.parseMatrixLiteral(args[0]);
        const auto b = a ? c.ctx.parseMatrixLiteral(args[1]) : std::nullopt;
        if (!a || !b) return BuiltinAnswer::failure(QStringLiteral("⚠ linsolve([...], [...])"));
        const auto values = MatrixMath::vector(*b);
        if (!values) return BuiltinAnswer::failure(builtinText("⚠ linsolve — b must be a vector"));
        Matrix column;
        for (double x : *values)
            column.push_back({x});
        const auto x = MatrixMath::solve(*a, column);
        if (!x)
            return BuiltinAnswer::failure(
                builtinText("⚠ the system is singular, or the sizes of A and b do not agree"));
        std::vector<double> row;
        for (const auto& r : *x)
            row.push_back(r.front());
        return c.ctx.answer(QStringLiteral("x = "), Matrix{row}, row.front());
    }
    const auto xs = c.ctx.numbers(args);
    if (!xs) return c.fail();
    if (xs->size() == 6) {
        const double a11 = (*xs)[0], a12 = (*xs)[1], b1 = (*xs)[2], a21 = (*xs)[3], a22 = (*xs)[4],
                     b2 = (*xs)[5];
        const double d = a11 * a22 - a12 * a21;
        if (std::fabs(d) <= 1e-12)
            return BuiltinAnswer::failure(
                builtinText("⚠ the system is singular: no solution or infinitely many"));
        const double x = (b1 * a22 - a12 * b2) / d, y = (a11 * b2 - b1 * a21) / d;
        return c.ctx.answer(QStringLiteral("[x; y] = "), Matrix{{x}, {y}}, x);
    }
    if (xs->size() == 12) {
        std::vector<double> a, b;
        for (int r = 0; r < 3; ++r) {
            for (int col = 0; col < 3; ++col)
                a.push_back((*xs)[r * 4 + col]);
            b.push_back((*xs)[r * 4 + 3]);
        }
        const double d = det3(a);
        if (std::fabs(d) <= 1e-12) return BuiltinAnswer::failure(builtinText("⚠ the system is singular"));
        double solution[3];
        for (int i = 0; i < 3; ++i) {
            auto replaced = a;
            for (int r = 0; r < 3; ++r)
                replaced[r * 3 + i] = b[r];
            solution[i] = det3(replaced) / d;
        }
        return c.ctx.answer(QStringLiteral("[x; y; z] = [%1; %2; %3]")
                                .arg(fmt(solution[0]), fmt(solution[1]), fmt(solution[2])),
                            solution[0]);
    }
    return BuiltinAnswer::failure(builtinText(
        "⚠ linsolve — 6 numbers (2 equations), 12 (3 equations), by rows, or linsolve([A],[b]) of any size"));
}

} // namespace

const BuiltinTable& vectorMatrixBuiltins() {
    const char* vectors =
        QT_TRANSLATE_NOOP("Builtins", "⚠ %1(a1,…,an, b1,…,bn) — two vectors of equal length");
    const char* sizes = QT_TRANSLATE_NOOP("Builtins", "⚠ %1(n) or %1(m,n)");
    static const BuiltinTable table = {
        {QStringLiteral("dot"), vectors, &vectorPair},
        {QStringLiteral("cross"), vectors, &vectorPair},
        {QStringLiteral("vangle"), vectors, &vectorPair},
        {QStringLiteral("norm"), "⚠ norm(x1,…,xn)", &vectorNorm},
        {QStringLiteral("det"),
         QT_TRANSLATE_NOOP("Builtins", "⚠ det(a,b,c,d), det(9 numbers) or det([1,2;3,4])"), &determinant},
        {QStringLiteral("inv"),
         QT_TRANSLATE_NOOP("Builtins", "⚠ inv(a,b,c,d) — a 2×2 matrix by rows, or inv([...]) of any size"),
         &inverse},
        {QStringLiteral("rank"), "⚠ rank([...])", &rank},
        {QStringLiteral("trace"), QT_TRANSLATE_NOOP("Builtins", "⚠ trace([...]) — a square matrix"), &trace},
        {QStringLiteral("transpose"), "⚠ transpose([...])", &transpose},
        {QStringLiteral("matmul"), QT_TRANSLATE_NOOP("Builtins", "⚠ matmul([...], [...]) — matching sizes"),
         &matmul},
        {QStringLiteral("mtimes"), QT_TRANSLATE_NOOP("Builtins", "⚠ matmul([...], [...]) — matching sizes"),
         &matmul},
        {QStringLiteral("zeros"), sizes, &constantMatrix},
        {QStringLiteral("ones"), sizes, &constantMatrix},
        {QStringLiteral("eye"), "⚠ eye(n)", &constantMatrix},
        {QStringLiteral("linspace"), QT_TRANSLATE_NOOP("Builtins", "⚠ linspace(from, to, points ≥ 2)"),
         &linspace},
        {QStringLiteral("linsolve"),
         QT_TRANSLATE_NOOP("Builtins", "⚠ linsolve(a11,a12,b1, a21,a22,b2) or linsolve([A], [b])"),
         &linsolve},
        {QStringLiteral("eigsym"),
         QT_TRANSLATE_NOOP("Builtins", "⚠ eigsym([...]) — a symmetric square matrix"), &symmetricEigen},
        {QStringLiteral("eigsymvec"),
         QT_TRANSLATE_NOOP("Builtins", "⚠ eigsymvec([...]) — a symmetric square matrix"), &symmetricEigen},
        {QStringLiteral("eig"), QT_TRANSLATE_NOOP("Builtins", "⚠ eig([...]) — a square matrix"),
         &generalEigen},
        {QStringLiteral("eigvec"), QT_TRANSLATE_NOOP("Builtins", "⚠ eigvec([...]) — a square matrix"),
         &generalEigen},
    };
    return table;
}

} // namespace tovrika
