#include "calculator/engine/EigenSolver.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tovrika {

namespace {

double largestMagnitude(const Matrix& m) {
    double largest = 0;
    for (const auto& row : m)
        for (double cell : row)
            if (std::isfinite(cell)) largest = std::max(largest, std::fabs(cell));
    return largest;
}

double snapped(double x) {
    const double r = std::round(x);
    return std::fabs(x - r) < 1e-6 * std::max(1.0, std::fabs(r)) ? r : x;
}

double withSign(double magnitude, double sign) {
    return sign >= 0 ? std::fabs(magnitude) : -std::fabs(magnitude);
}

// Reduces a to upper Hessenberg form by stabilized elementary similarity transforms.
void reduceToHessenberg(Matrix& a) {
    const int n = static_cast<int>(a.size());
    for (int m = 1; m < n - 1; ++m) {
        double x = 0;
        int pivot = m;
        for (int j = m; j < n; ++j)
            if (std::fabs(a[j][m - 1]) > std::fabs(x)) {
                x = a[j][m - 1];
                pivot = j;
            }
        if (pivot != m) {
            for (int j = m - 1; j < n; ++j)
                std::swap(a[pivot][j], a[m][j]);
            for (int j = 0; j < n; ++j)
                std::swap(a[j][pivot], a[j][m]);
        }
        if (x == 0) continue;
        for (int i = m + 1; i < n; ++i) {
            double y = a[i][m - 1];
            if (y == 0) continue;
            y /= x;
            a[i][m - 1] = y;
            for (int j = m; j < n; ++j)
                a[i][j] -= y * a[m][j];
            for (int j = 0; j < n; ++j)
                a[j][m] += y * a[j][i];
        }
    }
    for (int i = 2; i < n; ++i)
        for (int j = 0; j < i - 1; ++j)
            a[i][j] = 0;
}

} // namespace

MatrixResult<EigenSolver::SymResult> EigenSolver::jacobiEigen(const Matrix& a, int maxIterations,
                                                              double tol) {
    if (!MatrixMath::isSquare(a)) return MatrixError(MatrixError::Kind::NotSquare);
    const std::size_t n = a.size();
    if (n == 1) return SymResult{{a[0][0]}, {{1.0}}};
    Matrix s(n, std::vector<double>(n));
    Matrix v(n, std::vector<double>(n, 0.0));
    for (std::size_t i = 0; i < n; ++i) {
        v[i][i] = 1;
        for (std::size_t j = 0; j < n; ++j)
            s[i][j] = (a[i][j] + a[j][i]) * 0.5;
    }
    const double threshold = tol * largestMagnitude(s);
    // Column of the first largest |S[p][q]| right of the diagonal in each row, kept up to date so
    // that the search over the triangle costs one pass over the rows.
    std::vector<std::size_t> rowMax(n, 0);
    const auto rescan = [&](std::size_t r) {
        std::size_t best = r + 1;
        for (std::size_t c = r + 2; c < n; ++c)
            if (std::fabs(s[r][c]) > std::fabs(s[r][best])) best = c;
        rowMax[r] = best;
    };
    // A changed cell (r, c) with c > r: the first maximum of row r may move to it or away from it.
    const auto touched = [&](std::size_t r, std::size_t c) {
        const std::size_t best = rowMax[r];
        if (c == best) {
            rescan(r);
            return;
        }
        const double v = std::fabs(s[r][c]), current = std::fabs(s[r][best]);
        if (v > current || (v == current && c < best)) rowMax[r] = c;
    };
    for (std::size_t r = 0; r + 1 < n; ++r)
        rescan(r);
    for (int iteration = 0; iteration < maxIterations; ++iteration) {
        std::size_t p = 0, q = 1;
        double largest = 0;
        for (std::size_t r = 0; r + 1 < n; ++r)
            if (std::fabs(s[r][rowMax[r]]) > largest) {
                largest = std::fabs(s[r][rowMax[r]]);
                p = r;
                q = rowMax[r];
            }
        if (largest < threshold || largest == 0) break;
        const double app = s[p][p], aqq = s[q][q], apq = s[p][q];
        const double theta = (aqq - app) / (2 * apq);
        const double t = (theta >= 0 ? 1.0 : -1.0) / (std::fabs(theta) + std::sqrt(theta * theta + 1));
        const double c = 1 / std::sqrt(t * t + 1);
        const double sn = t * c;
        s[p][p] = app * c * c - 2 * sn * c * apq + aqq * sn * sn;
        s[q][q] = aqq * c * c + app * sn * sn + 2 * sn * c * apq;
        s[p][q] = s[q][p] = 0;
        for (std::size_t m = 0; m < n; ++m) {
            if (m == p || m == q) continue;
            const double smp = s[m][p], smq = s[m][q];
            s[m][p] = s[p][m] = c * smp - sn * smq;
            s[m][q] = s[q][m] = c * smq + sn * smp;
        }
        for (std::size_t i = 0; i < n; ++i) {
            const double vip = v[i][p], viq = v[i][q];
            v[i][p] = c * vip - sn * viq;
            v[i][q] = c * viq + sn * vip;
        }
        // Rows p and q changed throughout; every row above q changed in columns p and q.
        if (p + 1 < n) rescan(p);
        if (q + 1 < n) rescan(q);
        for (std::size_t m = 0; m < q; ++m) {
            if (m == p) continue;
            if (m < p) touched(m, p);
            touched(m, q);
        }
    }
    SymResult result;
    result.values.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
        result.values.push_back(s[i][i]);
    result.vectors = std::move(v);
    return result;
}

std::pair<Matrix, Matrix> EigenSolver::grahmSchmidtQR(const Matrix& a) {
    const std::size_t n = a.size();
    if (n == 0) return {};
    Matrix r(n, std::vector<double>(n, 0.0));
    std::vector<std::vector<double>> columns;
    columns.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        std::vector<double> v(n);
        for (std::size_t l = 0; l < n; ++l)
            v[l] = a[l][i];
        for (std::size_t k = 0; k < columns.size(); ++k) {
            const auto& qk = columns[k];
            double d = 0;
            for (std::size_t l = 0; l < n; ++l)
                d += qk[l] * v[l];
            r[k][i] = d;
            for (std::size_t l = 0; l < n; ++l)
                v[l] -= d * qk[l];
        }
        double norm = 0;
        for (double x : v)
            norm += x * x;
        norm = std::sqrt(norm);
        r[i][i] = norm;
        if (norm > 1e-14) {
            for (double& x : v)
                x /= norm;
        } else {
            std::fill(v.begin(), v.end(), 0.0);
        }
        columns.push_back(std::move(v));
    }
    Matrix q(n, std::vector<double>(n));
    for (std::size_t k = 0; k < n; ++k)
        for (std::size_t l = 0; l < n; ++l)
            q[l][k] = columns[k][l];
    return {std::move(q), std::move(r)};
}

bool EigenSolver::hessenbergEigenvalues(Matrix a, std::vector<ComplexValue>& out) {
    const int n = static_cast<int>(a.size());
    out.assign(static_cast<std::size_t>(n), {});
    reduceToHessenberg(a);
    const double eps = std::numeric_limits<double>::epsilon();
    double anorm = 0;
    for (int i = 0; i < n; ++i)
        for (int j = std::max(i - 1, 0); j < n; ++j)
            anorm += std::fabs(a[i][j]);
    if (!std::isfinite(anorm)) return false;
    int nn = n - 1;
    double t = 0;
    double p = 0, q = 0, r = 0, s = 0, w = 0, x = 0, y = 0, z = 0;
    while (nn >= 0) {
        int its = 0;
        int l = 0;
        do {
            for (l = nn; l > 0; --l) {
                s = std::fabs(a[l - 1][l - 1]) + std::fabs(a[l][l]);
                if (s == 0) s = anorm;
                if (std::fabs(a[l][l - 1]) <= eps * s) {
                    a[l][l - 1] = 0;
                    break;
                }
            }
            x = a[nn][nn];
            if (l == nn) {
                out[static_cast<std::size_t>(nn)] = {x + t, 0};
                --nn;
            } else {
                y = a[nn - 1][nn - 1];
                w = a[nn][nn - 1] * a[nn - 1][nn];
                if (l == nn - 1) {
                    p = 0.5 * (y - x);
                    q = p * p + w;
                    z = std::sqrt(std::fabs(q));
                    x += t;
                    if (q >= 0) {
                        z = p + withSign(z, p);
                        out[static_cast<std::size_t>(nn - 1)] =
                            out[static_cast<std::size_t>(nn)] = {x + z, 0};
                        if (z != 0) out[static_cast<std::size_t>(nn)] = {x - w / z, 0};
                    } else {
                        out[static_cast<std::size_t>(nn - 1)] = {x + p, z};
                        out[static_cast<std::size_t>(nn)] = {x + p, -z};
                    }
                    nn -= 2;
                } else {
                    if (its == 60) return false;
                    if (its == 10 || its == 20 || its == 40) {
                        // Exceptional shift to break a cycle.
                        t += x;
                        for (int i = 0; i <= nn; ++i)
                            a[i][i] -= x;
                        s = std::fabs(a[nn][nn - 1]) + std::fabs(a[nn - 1][nn - 2]);
                        y = x = 0.75 * s;
                        w = -0.4375 * s * s;
                    }
                    ++its;
                    int m = nn - 2;
                    for (; m >= l; --m) {
                        z = a[m][m];
                        r = x - z;
                        s = y - z;
                        p = (r * s - w) / a[m + 1][m] + a[m][m + 1];
                        q = a[m + 1][m + 1] - z - r - s;
                        r = a[m + 2][m + 1];
                        s = std::fabs(p) + std::fabs(q) + std::fabs(r);
                        p /= s;
                        q /= s;
                        r /= s;
                        if (m == l) break;
                        const double u = std::fabs(a[m][m - 1]) * (std::fabs(q) + std::fabs(r));
                        const double v = std::fabs(p) * (std::fabs(a[m - 1][m - 1]) + std::fabs(z) +
                                                         std::fabs(a[m + 1][m + 1]));
                        if (u <= eps * v) break;
                    }
                    for (int i = m + 2; i <= nn; ++i) {
                        a[i][i - 2] = 0;
                        if (i != m + 2) a[i][i - 3] = 0;
                    }
                    for (int k = m; k <= nn - 1; ++k) {
                        if (k != m) {
                            p = a[k][k - 1];
                            q = a[k + 1][k - 1];
                            r = 0;
                            if (k != nn - 1) r = a[k + 2][k - 1];
                            if ((x = std::fabs(p) + std::fabs(q) + std::fabs(r)) != 0) {
                                p /= x;
                                q /= x;
                                r /= x;
                            }
                        }
                        if ((s = withSign(std::sqrt(p * p + q * q + r * r), p)) != 0) {
                            if (k == m) {
                                if (l != m) a[k][k - 1] = -a[k][k - 1];
                            } else {
                                a[k][k - 1] = -s * x;
                            }
                            p += s;
                            x = p / s;
                            y = q / s;
                            z = r / s;
                            q /= p;
                            r /= p;
                            for (int j = k; j <= nn; ++j) {
                                p = a[k][j] + q * a[k + 1][j];
                                if (k != nn - 1) {
                                    p += r * a[k + 2][j];
                                    a[k + 2][j] -= p * z;
                                }
                                a[k + 1][j] -= p * y;
                                a[k][j] -= p * x;
                            }
                            const int mmin = nn < k + 3 ? nn : k + 3;
                            for (int i = l; i <= mmin; ++i) {
                                p = x * a[i][k] + y * a[i][k + 1];
                                if (k != nn - 1) {
                                    p += z * a[i][k + 2];
                                    a[i][k + 2] -= p * r;
                                }
                                a[i][k + 1] -= p * q;
                                a[i][k] -= p;
                            }
                        }
                    }
                }
            }
        } while (l < nn - 1);
    }
    for (const auto& value : out)
        if (!std::isfinite(value.re) || !std::isfinite(value.im)) return false;
    return true;
}

MatrixResult<EigenSolver::GeneralResult> EigenSolver::qrEigenvalues(const Matrix& a, int maxIterations,
                                                                    double tol) {
    if (!MatrixMath::isSquare(a)) return MatrixError(MatrixError::Kind::NotSquare);
    const std::size_t n = a.size();
    if (n == 1) return GeneralResult{{a[0][0]}, 0};
    // Thresholds follow the matrix's scale, so a uniformly tiny matrix is not read as settled at once.
    const double scale = largestMagnitude(a);
    Matrix current = a;
    bool settled = false;
    for (int iteration = 0; iteration < maxIterations; ++iteration) {
        auto [q, r] = grahmSchmidtQR(current);
        current = *MatrixMath::multiply(r, q);
        // The whole strict lower triangle, not only the subdiagonal: a matrix that is not in
        // Hessenberg form can have a zero subdiagonal without being triangular.
        double sub = 0;
        for (std::size_t r = 1; r < n; ++r)
            for (std::size_t c = 0; c < r; ++c)
                sub += std::fabs(current[r][c]);
        if (sub <= tol * scale) {
            settled = true;
            break;
        }
    }
    GeneralResult result;
    if (!settled) {
        // Equal moduli (±λ, rings of complex roots) stall the unshifted iteration; a shifted
        // Hessenberg QR separates them, and only genuine complex pairs are counted as pairs.
        std::vector<ComplexValue> all;
        if (hessenbergEigenvalues(a, all)) {
            for (const auto& value : all) {
                if (value.im == 0)
                    result.values.push_back(snapped(value.re));
                else if (value.im > 0)
                    ++result.complexPairs;
            }
            std::stable_sort(result.values.begin(), result.values.end(), [](double u, double v) {
                return std::fabs(u) != std::fabs(v) ? std::fabs(u) > std::fabs(v) : u > v;
            });
            return result;
        }
    }
    for (std::size_t k = 0; k < n;) {
        if (k + 1 < n && !(std::fabs(current[k + 1][k]) < 1e-6 * std::max(scale, 1e-300))) {
            ++result.complexPairs;
            k += 2;
        } else {
            result.values.push_back(snapped(current[k][k]));
            k += 1;
        }
    }
    return result;
}

std::vector<double> EigenSolver::inverseIteration(const Matrix& a, double eigenvalue, int iterations) {
    const std::size_t n = a.size();
    if (n == 0) return {};
    // The shift sits just below the eigenvalue, relative to the matrix's scale, so that the shifted
    // matrix is nearly but not exactly singular.
    const double shift = eigenvalue - 1e-8 * std::max(1.0, largestMagnitude(a));
    Matrix b = a;
    for (std::size_t i = 0; i < n && i < b[i].size(); ++i)
        b[i][i] -= shift;
    std::vector<double> v(n, 1 / std::sqrt(static_cast<double>(n)));
    for (int it = 0; it < iterations; ++it) {
        Matrix column(n);
        for (std::size_t i = 0; i < n; ++i)
            column[i] = {v[i]};
        const auto solved = MatrixMath::solve(b, column);
        if (!solved) break;
        double length = 0;
        for (const auto& row : *solved)
            length += row[0] * row[0];
        length = std::sqrt(length);
        if (!(length > 1e-14)) break;
        for (std::size_t i = 0; i < n; ++i)
            v[i] = (*solved)[i][0] / length;
    }
    return v;
}

} // namespace tovrika
