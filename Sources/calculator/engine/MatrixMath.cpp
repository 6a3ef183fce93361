#include "calculator/engine/MatrixMath.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <locale.h>

namespace tovrika {

namespace {

// Text to number in the C locale whatever the process locale is; the whole text must be consumed.
std::optional<double> readCell(const QString& cell) {
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    const QByteArray bytes = cell.toUtf8();
    const char* begin = bytes.constData();
    char* end = nullptr;
    const double value = strtod_l(begin, &end, cLocale);
    if (end == begin || end != begin + bytes.size()) return std::nullopt;
    return value;
}

std::size_t columns(const Matrix& m) {
    return m.empty() ? 0 : m.front().size();
}

// Rows of equal width in one row-major block, so the row operations of the elimination walk
// memory in order and vectorise.
struct DenseRows {
    std::size_t count = 0;
    std::size_t width = 0;
    std::vector<double> cells;

    DenseRows(std::size_t count, std::size_t width) : count(count), width(width), cells(count * width, 0.0) {}
    double* row(std::size_t i) { return cells.data() + i * width; }

    // Columns [from, width) of every row, as a matrix.
    Matrix columnsFrom(std::size_t from) const {
        Matrix out(count);
        for (std::size_t i = 0; i < count; ++i) {
            const double* r = cells.data() + i * width;
            out[i].assign(r + from, r + width);
        }
        return out;
    }
};

// row[c] -= f · top[c] and row[c] /= p: the rows are distinct rows of one block, never overlapping.
void subtractScaled(double* __restrict row, const double* __restrict top, double f, std::size_t n) {
    for (std::size_t c = 0; c < n; ++c)
        row[c] -= f * top[c];
}

// The same for two rows at once, reading top once for both.
void subtractScaled2(double* __restrict row1, double* __restrict row2, const double* __restrict top,
                     double f1, double f2, std::size_t n) {
    for (std::size_t c = 0; c < n; ++c) {
        const double t = top[c];
        row1[c] -= f1 * t;
        row2[c] -= f2 * t;
    }
}

void divide(double* __restrict row, double p, std::size_t n) {
    for (std::size_t c = 0; c < n; ++c)
        row[c] /= p;
}

// Gauss-Jordan elimination of the first n columns of `rows` (n = row count), carried over the
// full width; false when a pivot is not greater than the threshold (also when it is not a number).
bool eliminate(DenseRows& rows, double threshold) {
    const std::size_t n = rows.count;
    const std::size_t width = rows.width;
    for (std::size_t i = 0; i < n; ++i) {
        std::size_t pivot = i;
        for (std::size_t r = i + 1; r < n; ++r)
            if (std::fabs(rows.row(r)[i]) > std::fabs(rows.row(pivot)[i])) pivot = r;
        const double p = rows.row(pivot)[i];
        if (!(std::fabs(p) > threshold)) return false;
        if (pivot != i) std::swap_ranges(rows.row(pivot), rows.row(pivot) + width, rows.row(i));
        // Columns left of i are already zero in row i (earlier pivots cleared them exactly), so
        // the row operations start at column i.
        double* const top = rows.row(i);
        divide(top + i, p, width - i);
        // Rows with a nonzero factor go in pairs; each cell still takes the one operation above.
        double* pending = nullptr;
        for (std::size_t k = 0; k < n; ++k) {
            if (k == i) continue;
            double* const row = rows.row(k);
            if (row[i] == 0) continue;
            if (!pending) {
                pending = row;
                continue;
            }
            subtractScaled2(pending + i, row + i, top + i, pending[i], row[i], width - i);
            pending = nullptr;
        }
        if (pending) subtractScaled(pending + i, top + i, pending[i], width - i);
    }
    return true;
}

} // namespace

QString MatrixError::message() const {
    switch (kind_) {
    case Kind::Parse:
        return QCoreApplication::translate("MatrixMath", "Could not read the matrix: %1").arg(text_);
    case Kind::SizeMismatch:
        return QCoreApplication::translate("MatrixMath", "Sizes do not match: %1").arg(text_);
    case Kind::NotSquare:
        return QCoreApplication::translate("MatrixMath", "The matrix must be square");
    case Kind::Singular:
        return QCoreApplication::translate("MatrixMath", "The matrix is singular — no inverse exists");
    case Kind::NotVector3:
        return QCoreApplication::translate("MatrixMath", "The cross product needs two 3-component vectors");
    }
    return {};
}

MatrixResult<Matrix> MatrixMath::parse(const QString& text) {
    QString source = text;
    source.replace(QLatin1Char(';'), QLatin1Char('\n'));
    static const QRegularExpression lineBreaks(
        QStringLiteral("\\r\\n|[\\n\\r\\x{000B}\\x{000C}\\x{0085}\\x{2028}\\x{2029}]"));
    static const QRegularExpression separators(QStringLiteral("[ ,\\t]+"));
    Matrix rows;
    for (const QString& line : source.split(lineBreaks, Qt::SkipEmptyParts)) {
        const QStringList cells = line.split(separators, Qt::SkipEmptyParts);
        if (cells.isEmpty()) continue;
        std::vector<double> row;
        row.reserve(cells.size());
        for (const QString& cell : cells) {
            const auto value = readCell(cell);
            if (!value) return MatrixError::parse(cell);
            row.push_back(*value);
        }
        rows.push_back(std::move(row));
    }
    if (rows.empty()) return MatrixError::parse(QStringLiteral("—"));
    for (const auto& row : rows)
        if (row.size() != rows.front().size())
            return MatrixError::sizeMismatch(
                QCoreApplication::translate("MatrixMath", "rows have different lengths"));
    return rows;
}

QString MatrixMath::trim(double x) {
    if (std::isfinite(x) && x == std::round(x) && std::fabs(x) < 1e15)
        return QString::number(static_cast<qint64>(x));
    // Small nonzero values keep their significant digits instead of collapsing to "0" or "-0".
    if (std::isfinite(x) && x != 0 && std::fabs(x) < 5e-7) return QString::asprintf("%.6g", x);
    QString text = QString::asprintf("%.6f", x);
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.'))) text.chop(1);
    }
    return text;
}

QString MatrixMath::format(const Matrix& m) {
    if (m.empty()) return {};
    std::vector<std::vector<QString>> texts;
    texts.reserve(m.size());
    const std::size_t width = columns(m);
    std::vector<qsizetype> widths(width, 0);
    for (const auto& row : m) {
        std::vector<QString> cells;
        for (std::size_t j = 0; j < row.size(); ++j) {
            cells.push_back(trim(row[j]));
            if (j < width) widths[j] = std::max(widths[j], cells.back().size());
        }
        texts.push_back(std::move(cells));
    }
    QStringList lines;
    for (const auto& cells : texts) {
        QStringList padded;
        for (std::size_t j = 0; j < cells.size(); ++j)
            padded << (j < width ? cells[j].rightJustified(widths[j], QLatin1Char(' ')) : cells[j]);
        lines << padded.join(QStringLiteral("  "));
    }
    return lines.join(QLatin1Char('\n'));
}

QString MatrixMath::size(const Matrix& m) {
    return QStringLiteral("%1×%2").arg(m.size()).arg(columns(m));
}

std::optional<std::vector<double>> MatrixMath::vector(const Matrix& m) {
    if (m.size() == 1) return m.front();
    if (m.size() >= 2 && m.front().size() == 1) {
        std::vector<double> v;
        v.reserve(m.size());
        for (const auto& row : m) {
            if (row.empty()) return std::nullopt;
            v.push_back(row.front());
        }
        return v;
    }
    return std::nullopt;
}

MatrixResult<Matrix> MatrixMath::add(const Matrix& a, const Matrix& b, double sign) {
    if (a.size() != b.size() || columns(a) != columns(b))
        return MatrixError::sizeMismatch(size(a) + QStringLiteral(" / ") + size(b));
    Matrix out = a;
    for (std::size_t i = 0; i < out.size(); ++i)
        for (std::size_t j = 0; j < out[i].size() && j < b[i].size(); ++j)
            out[i][j] += b[i][j] * sign;
    return out;
}

MatrixResult<Matrix> MatrixMath::multiply(const Matrix& a, const Matrix& b) {
    if (columns(a) != b.size()) return MatrixError::sizeMismatch(size(a) + QStringLiteral(" × ") + size(b));
    const std::size_t n = columns(b);
    const std::size_t inner = b.size();
    Matrix out(a.size(), std::vector<double>(n, 0.0));
    for (std::size_t i = 0; i < a.size(); ++i) {
        // i-k-j order: the same sums in increasing k, but walking rows of b contiguously.
        for (std::size_t k = 0; k < inner; ++k) {
            const double aik = a[i][k];
            const auto& bk = b[k];
            auto& oi = out[i];
            for (std::size_t j = 0; j < n && j < bk.size(); ++j)
                oi[j] += aik * bk[j];
        }
    }
    return out;
}

Matrix MatrixMath::scale(const Matrix& m, double x) {
    Matrix out = m;
    for (auto& row : out)
        for (double& cell : row)
            cell *= x;
    return out;
}

Matrix MatrixMath::transpose(const Matrix& m) {
    const std::size_t width = columns(m);
    if (width == 0) return {};
    Matrix t(width, std::vector<double>(m.size(), 0.0));
    for (std::size_t i = 0; i < width; ++i)
        for (std::size_t j = 0; j < m.size(); ++j)
            t[i][j] = i < m[j].size() ? m[j][i] : 0.0;
    return t;
}

bool MatrixMath::isSquare(const Matrix& m) {
    if (m.empty()) return false;
    for (const auto& row : m)
        if (row.size() != m.size()) return false;
    return true;
}

double MatrixMath::pivotThreshold(const Matrix& m) {
    double largest = 0;
    for (const auto& row : m)
        for (double cell : row)
            if (std::isfinite(cell)) largest = std::max(largest, std::fabs(cell));
    return 1e-12 * largest;
}

MatrixResult<double> MatrixMath::determinant(const Matrix& m) {
    if (!isSquare(m)) return MatrixError(MatrixError::Kind::NotSquare);
    const double threshold = pivotThreshold(m);
    Matrix a = m;
    const std::size_t n = a.size();
    double det = 1;
    for (std::size_t i = 0; i < n; ++i) {
        std::size_t pivot = i;
        for (std::size_t r = i + 1; r < n; ++r)
            if (std::fabs(a[r][i]) > std::fabs(a[pivot][i])) pivot = r;
        const double p = std::fabs(a[pivot][i]);
        if (p < threshold || p == 0) return 0.0;
        if (pivot != i) {
            std::swap(a[pivot], a[i]);
            det = -det;
        }
        det *= a[i][i];
        for (std::size_t r = i + 1; r < n; ++r) {
            const double f = a[r][i] / a[i][i];
            if (f == 0) continue;
            for (std::size_t c = i; c < n; ++c)
                a[r][c] -= f * a[i][c];
        }
    }
    return det;
}

MatrixResult<Matrix> MatrixMath::inverse(const Matrix& m) {
    if (!isSquare(m)) return MatrixError(MatrixError::Kind::NotSquare);
    const std::size_t n = m.size();
    DenseRows rows(n, 2 * n);
    for (std::size_t i = 0; i < n; ++i) {
        std::copy(m[i].begin(), m[i].end(), rows.row(i));
        rows.row(i)[n + i] = 1.0;
    }
    if (!eliminate(rows, pivotThreshold(m))) return MatrixError(MatrixError::Kind::Singular);
    return rows.columnsFrom(n);
}

MatrixResult<Matrix> MatrixMath::solve(const Matrix& a, const Matrix& b) {
    if (!isSquare(a)) return MatrixError(MatrixError::Kind::NotSquare);
    if (a.size() != b.size()) return MatrixError::sizeMismatch(size(a) + QStringLiteral(" / ") + size(b));
    const std::size_t n = a.size();
    const std::size_t width = n + columns(b);
    DenseRows rows(n, width);
    for (std::size_t i = 0; i < n; ++i) {
        std::copy(a[i].begin(), a[i].end(), rows.row(i));
        // A ragged b row is padded with zeros, a long one cut to the first row's width.
        std::copy_n(b[i].begin(), std::min(b[i].size(), width - n), rows.row(i) + n);
    }
    if (!eliminate(rows, pivotThreshold(a))) return MatrixError(MatrixError::Kind::Singular);
    return rows.columnsFrom(n);
}

int MatrixMath::rank(const Matrix& m) {
    Matrix a = m;
    const double threshold = pivotThreshold(m);
    const std::size_t rowCount = a.size();
    const std::size_t width = columns(a);
    std::size_t r = 0;
    for (std::size_t j = 0; j < width && r < rowCount; ++j) {
        std::size_t pivot = r;
        for (std::size_t k = r + 1; k < rowCount; ++k)
            if (std::fabs(a[k][j]) > std::fabs(a[pivot][j])) pivot = k;
        const double p = std::fabs(a[pivot][j]);
        if (p < threshold || p == 0 || std::isnan(p)) continue;
        std::swap(a[pivot], a[r]);
        for (std::size_t k = 0; k < rowCount; ++k) {
            if (k == r) continue;
            const double f = a[k][j] / a[r][j];
            if (f == 0) continue;
            for (std::size_t c = j; c < width; ++c)
                a[k][c] -= f * a[r][c];
        }
        ++r;
    }
    return static_cast<int>(r);
}

MatrixResult<double> MatrixMath::trace(const Matrix& m) {
    if (!isSquare(m)) return MatrixError(MatrixError::Kind::NotSquare);
    double sum = 0;
    for (std::size_t i = 0; i < m.size(); ++i)
        sum += m[i][i];
    return sum;
}

MatrixResult<double> MatrixMath::dot(const Matrix& a, const Matrix& b) {
    const auto u = vector(a);
    if (!u)
        return MatrixError::sizeMismatch(
            QCoreApplication::translate("MatrixMath", "both operands must be vectors"));
    const auto v = vector(b);
    if (!v)
        return MatrixError::sizeMismatch(
            QCoreApplication::translate("MatrixMath", "both operands must be vectors"));
    if (u->size() != v->size())
        return MatrixError::sizeMismatch(QStringLiteral("%1 / %2").arg(u->size()).arg(v->size()));
    double sum = 0;
    for (std::size_t i = 0; i < u->size(); ++i)
        sum += (*u)[i] * (*v)[i];
    return sum;
}

MatrixResult<Matrix> MatrixMath::cross(const Matrix& a, const Matrix& b) {
    const auto u = vector(a);
    const auto v = vector(b);
    if (!u || !v || u->size() != 3 || v->size() != 3) return MatrixError(MatrixError::Kind::NotVector3);
    const auto& x = *u;
    const auto& y = *v;
    return Matrix{{x[1] * y[2] - x[2] * y[1], x[2] * y[0] - x[0] * y[2], x[0] * y[1] - x[1] * y[0]}};
}

MatrixResult<double> MatrixMath::norm(const Matrix& m) {
    const auto v = vector(m);
    if (!v)
        return MatrixError::sizeMismatch(
            QCoreApplication::translate("MatrixMath", "the operand must be a vector"));
    double sum = 0;
    for (double x : *v)
        sum += x * x;
    return std::sqrt(sum);
}

MatrixResult<double> MatrixMath::angle(const Matrix& a, const Matrix& b) {
    const auto d = dot(a, b);
    if (!d) return d.error();
    const double la = *norm(a);
    const double lb = *norm(b);
    if (!(la > 0 && lb > 0))
        return MatrixError::sizeMismatch(QCoreApplication::translate("MatrixMath", "zero vector"));
    const double c = std::min(1.0, std::max(-1.0, *d / (la * lb)));
    return std::acos(c) * 180 / 3.141592653589793;
}

MatrixResult<Matrix> MatrixMath::companionMatrix(const std::vector<double>& coefficients) {
    if (coefficients.size() < 2 || coefficients.back() == 0) return MatrixError::parse(QStringLiteral("—"));
    const std::size_t k = coefficients.size() - 1;
    Matrix c(k, std::vector<double>(k, 0.0));
    for (std::size_t i = 0; i + 1 < k; ++i)
        c[i + 1][i] = 1.0;
    for (std::size_t i = 0; i < k; ++i)
        c[i][k - 1] = -coefficients[i] / coefficients[k];
    return c;
}

} // namespace tovrika
