// Vectors given as number lists and matrices given as literals: products, angles, lengths,
// determinants, inverses, ranks, linear systems, eigenvalues and eigenvectors.
#include "calculator/engine/BuiltinContext.h"

#include <QHash>

namespace tovrika {

std::optional<QString> callVectorsMatrices(const QString& name, const QStringList& args, BuiltinContext& ctx) {
    // Usage texts; "%1" stands for the name as typed.
    static const QHash<QString, QString> usage = {
        {QStringLiteral("dot"), QStringLiteral("⚠ %1(a1,…,an, b1,…,bn) —два вектора одинаковой длины")},
        {QStringLiteral("cross"), QStringLiteral("⚠ %1(a1,…,an, b1,…,bn) —два вектора одинаковой длины")},
        {QStringLiteral("vangle"), QStringLiteral("⚠ %1(a1,…,an, b1,…,bn) —два вектора одинаковой длины")},
        {QStringLiteral("norm"), QStringLiteral("⚠ norm(x1,…,xn)")},
        {QStringLiteral("det"), QStringLiteral("⚠ det(a,b,c,d), det(9 чисел) или det([1,2;3,4])")},
        {QStringLiteral("inv"), QStringLiteral("⚠ inv(a,b,c,d) — матрица 2×2 по строкам, или inv([...]) любого размера")},
        {QStringLiteral("rank"), QStringLiteral("⚠ rank([...])")},
        {QStringLiteral("trace"), QStringLiteral("⚠ trace([...]) — квадратная матрица")},
        {QStringLiteral("transpose"), QStringLiteral("⚠ transpose([...])")},
        {QStringLiteral("matmul"), QStringLiteral("⚠ matmul([...], [...]) — согласованные размеры")},
        {QStringLiteral("mtimes"), QStringLiteral("⚠ matmul([...], [...]) — согласованные размеры")},
        {QStringLiteral("zeros"), QStringLiteral("⚠ %1(n) или %1(m,n)")},
        {QStringLiteral("ones"), QStringLiteral("⚠ %1(n) или %1(m,n)")},
        {QStringLiteral("eye"), QStringLiteral("⚠ eye(n)")},
        {QStringLiteral("linspace"), QStringLiteral("⚠ linspace(от, до, число_точек ≥ 2)")},
        {QStringLiteral("linsolve"), QStringLiteral("⚠ linsolve(a11,a12,b1, a21,a22,b2) или linsolve([A], [b])")},
        {QStringLiteral("eigsym"), QStringLiteral("⚠ eigsym([...]) — симметричная квадратная матрица")},
        {QStringLiteral("eigsymvec"), QStringLiteral("⚠ eigsymvec([...]) — симметричная квадратная матрица")},
        {QStringLiteral("eig"), QStringLiteral("⚠ eig([...]) — квадратная матрица")},
        {QStringLiteral("eigvec"), QStringLiteral("⚠ eigvec([...]) — квадратная матрица")},
    };
    const auto it = usage.constFind(name);
    if (it == usage.constEnd())
        return std::nullopt;
    QString text = it.value();
    return text.replace(QStringLiteral("%1"), name);
}

}  // namespace tovrika
