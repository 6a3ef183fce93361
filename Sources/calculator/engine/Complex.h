#pragma once
// A complex value of two doubles, its result text and its principal power; the interpreter's
// complex path and the complex built-ins share them.
#include <QString>

namespace tovrika {

struct Complex {
    double re = 0;
    double im = 0;

    // Parts below max(1, |re|, |im|)·1e-9 count as 0; then "3 + 4i", "1 - i", "-2i", "5".
    QString fmt() const;
    static QString fmt(double re, double im) { return Complex{re, im}.fmt(); }

    // Principal power; 0 to any power is 0.
    static Complex pow(Complex z, Complex w);
    // Principal argument in (−π, π]: a negative zero imaginary part counts as +0, so the negative
    // real axis has the argument +π whatever sign its zero carries.
    double arg() const;
    double abs() const;

    friend Complex operator+(Complex a, Complex b) { return {a.re + b.re, a.im + b.im}; }
    friend Complex operator-(Complex a, Complex b) { return {a.re - b.re, a.im - b.im}; }
    friend Complex operator*(Complex a, Complex b) {
        return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
    }
    friend Complex operator/(Complex a, Complex b) {
        const double d = b.re * b.re + b.im * b.im;
        return {(a.re * b.re + a.im * b.im) / d, (a.im * b.re - a.re * b.im) / d};
    }
    Complex operator-() const { return {-re, -im}; }
};

} // namespace tovrika
