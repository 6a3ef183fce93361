#include "calculator/engine/BuiltinContext.h"
#include "calculator/engine/NumberText.h"
#include "calculator/expression/ExpressionCharacters.h"

#include <algorithm>
#include <cmath>

namespace tovrika {

std::optional<CompiledFunction> BuiltinContext::compileArg(const QString& text) const {
    return FunctionCompiler::compileText(ev_.expandForPlot(text, 0));
}

std::optional<double> BuiltinContext::scalar(const QString& text) const {
    const auto f = compileArg(text);
    if (!f) return std::nullopt;
    // The compiled text keeps x as a variable; read it at the user's x when there is one.
    const auto x = ev_.variables().constFind(QStringLiteral("x"));
    const double v = (*f)(x != ev_.variables().constEnd() ? x.value() : 0.0);
    if (!std::isfinite(v)) return std::nullopt;
    return v;
}

std::optional<QList<double>> BuiltinContext::numbers(const QStringList& args) const {
    QList<double> out;
    out.reserve(args.size());
    for (const QString& a : args) {
        const auto v = scalar(a);
        if (!v) return std::nullopt;
        out << *v;
    }
    return out;
}

std::optional<Matrix> BuiltinContext::parseMatrixLiteral(const QString& text) {
    const QString t = ExpressionCharacters::trimHorizontal(text);
    if (t.size() < 2 || !t.startsWith(u'[') || !t.endsWith(u']')) return std::nullopt;
    Matrix rows;
    std::vector<double> row;
    QString cell;
    bool failed = false;
    const auto flushCell = [&] {
        const QString c = ExpressionCharacters::trimHorizontal(cell);
        cell.clear();
        if (c.isEmpty()) {
            failed = true;
            return;
        }
        const auto v = ev_.evaluate(c);
        if (!v.ok()) {
            failed = true;
            return;
        }
        row.push_back(v.value());
    };
    int depth = 0;
    for (qsizetype k = 1; k + 1 < t.size() && !failed; ++k) {
        const QChar c = t[k];
        if (c == u'(' || c == u'[')
            ++depth;
        else if (c == u')' || c == u']')
            --depth;
        if (depth == 0 && c == u',') {
            flushCell();
        } else if (depth == 0 && c == u';') {
            flushCell();
            rows.push_back(std::move(row));
            row.clear();
        } else {
            cell += c;
        }
    }
    if (!failed) flushCell();
    if (failed) return std::nullopt;
    rows.push_back(std::move(row));
    for (const auto& r : rows) {
        if (r.size() != rows.front().size()) return std::nullopt;
    }
    return rows;
}

QString BuiltinContext::matrixLiteralText(const Matrix& m) {
    QStringList rows;
    for (const auto& row : m) {
        QStringList cells;
        for (double v : row)
            cells << formatNumber(v);
        rows << cells.join(QStringLiteral(", "));
    }
    return u'[' + rows.join(QStringLiteral("; ")) + u']';
}

BuiltinAnswer BuiltinContext::answer(const QString& text, double value) {
    ev_.variables().insert(QStringLiteral("ans"), value);
    return {false, text, value, std::nullopt};
}

BuiltinAnswer BuiltinContext::answer(const QString& label, Matrix m, double value) {
    BuiltinAnswer shown = BuiltinAnswer::ofMatrix(label, std::move(m));
    shown.value = value;
    ev_.variables().insert(QStringLiteral("ans"), value);
    return shown;
}

BuiltinAnswer BuiltinContext::capText(const QString& name, const QString& limit) {
    return BuiltinAnswer::failure(QStringLiteral("⚠ ") + name + QStringLiteral(": ") + limit);
}

BuiltinAnswer BuiltinAnswer::ofMatrix(const QString& label, Matrix m) {
    QString text = label + BuiltinContext::matrixLiteralText(m);
    return {false, std::move(text), std::nullopt, std::move(m)};
}

std::optional<double> BuiltinContext::evaluate(const QString& text) {
    const auto r = ev_.evaluate(text);
    if (!r.ok()) return std::nullopt;
    return r.value();
}

BuiltinContext::ScopedVariables::~ScopedVariables() {
    for (auto it = saved_.crbegin(); it != saved_.crend(); ++it) {
        if (it->second)
            vars_.insert(it->first, *it->second);
        else
            vars_.remove(it->first);
    }
}

void BuiltinContext::ScopedVariables::set(const QString& name, double value) {
    const bool saved =
        std::any_of(saved_.cbegin(), saved_.cend(), [&](const auto& p) { return p.first == name; });
    if (!saved) {
        const auto it = vars_.constFind(name);
        saved_.append({name, it != vars_.constEnd() ? std::optional<double>(it.value()) : std::nullopt});
    }
    vars_.insert(name, value);
}

double BuiltinContext::simpson(const RealFunction& f, double a, double b, int n) {
    if (a == b) return 0;
    if (n % 2 != 0) ++n;
    const double h = (b - a) / n;
    double sum = f(a);
    sum += f(b);
    for (int i = 1; i < n; ++i)
        sum += f(a + i * h) * (i % 2 != 0 ? 4 : 2);
    return h * sum / 3;
}

double BuiltinContext::derivative(const RealFunction& f, double x) {
    const double h = std::max(std::fabs(x) * 1e-5, 1e-5);
    const double fp = f(x + h);
    const double d1 = (fp - f(x - h)) / (2 * h);
    const double fp2 = f(x + h / 2);
    const double d2 = (fp2 - f(x - h / 2)) / h;
    return (4 * d2 - d1) / 3;
}

std::optional<double> BuiltinContext::bisect(const RealFunction& f, double a, double b) {
    const double lo = std::min(a, b);
    const double hi = std::max(a, b);
    const double flo = f(lo);
    const double fhi = f(hi);
    if (flo == 0) return lo;
    if (fhi == 0) return hi;
    const auto halve = [&f](double left, double right, double fleft) {
        for (int k = 0; k < 200; ++k) {
            const double mid = (left + right) / 2;
            const double fm = f(mid);
            if (fm == 0 || right - left < 1e-14) return mid;
            if (fleft * fm < 0) {
                right = mid;
            } else {
                left = mid;
                fleft = fm;
            }
        }
        return (left + right) / 2;
    };
    if (flo * fhi > 0) {
        const double step = (hi - lo) / 100;
        double prevX = lo;
        double prevF = flo;
        for (int k = 1; k <= 100; ++k) {
            const double xk = lo + k * step;
            const double fk = f(xk);
            if (fk == 0) return xk;
            if (prevF * fk < 0) return halve(prevX, xk, prevF);
            prevX = xk;
            prevF = fk;
        }
        return std::nullopt;
    }
    return halve(lo, hi, flo);
}

} // namespace tovrika
