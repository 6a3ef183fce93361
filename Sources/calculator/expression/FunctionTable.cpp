#include "calculator/expression/FunctionTable.h"

#include <array>

namespace tovrika {

namespace {

using S = FunctionShape;
using C = ComplexFunction;

struct Row {
    const char16_t* name;
    S shape;
    int minArgs;
    int realIndex;
    C complex;
    const char16_t* tex = u"";
    const char16_t* glyph = u"";
    const char16_t* texClose = u"";
    const char16_t* glyphClose = u"";
    const char16_t* fixed = u"";
};

// Real indices follow the function compiler's evaluation switch. Each evaluation takes one argument;
// the complex evaluator's "log" is the natural logarithm, the real one's is to base 10.
const Row kRows[] = {
    {u"sin", S::Operator, 0, 0, C::Sin, u"\\sin"},
    {u"cos", S::Operator, 0, 1, C::Cos, u"\\cos"},
    {u"tan", S::Operator, 0, 2, C::None, u"\\tan"},
    {u"asin", S::Operator, 0, 3, C::None, u"\\arcsin"},
    {u"acos", S::Operator, 0, 4, C::None, u"\\arccos"},
    {u"atan", S::Operator, 0, 5, C::None, u"\\arctan"},
    {u"sinh", S::Operator, 0, 6, C::None, u"\\sinh"},
    {u"cosh", S::Operator, 0, 7, C::None, u"\\cosh"},
    {u"tanh", S::Operator, 0, 8, C::None, u"\\tanh"},
    {u"sqrt", S::Root, 1, 9, C::Sqrt},
    {u"abs", S::Delimited, 1, 10, C::Abs, u"\\left|", u"|", u"\\right|", u"|"},
    {u"exp", S::Exponential, 1, 11, C::Exp},
    {u"ln", S::Operator, 0, 12, C::Log, u"\\ln"},
    {u"log", S::Log, 1, 13, C::Log, u"", u"", u"", u"", u"10"},
    {u"floor", S::Delimited, 1, 14, C::None, u"\\left\\lfloor ", u"\u230A", u" \\right\\rfloor", u"\u230B"},
    {u"ceil", S::Delimited, 1, 15, C::None, u"\\left\\lceil ", u"\u2308", u" \\right\\rceil", u"\u2309"},
    {u"round", S::Plain, 1, 16, C::None},
    {u"asinh", S::Plain, 1, 17, C::None},
    {u"acosh", S::Plain, 1, 18, C::None},
    {u"atanh", S::Plain, 1, 19, C::None},
    {u"log2", S::Log, 1, 20, C::None, u"", u"", u"", u"", u"2"},
    {u"cbrt", S::Root, 1, 21, C::None, u"", u"", u"", u"", u"3"},
    {u"sign", S::Operator, 0, 22, C::None, u"\\operatorname{sgn}"},
    {u"trunc", S::Plain, 1, 23, C::None},
    {u"fact", S::Factorial, 1, 24, C::None},
    {u"gamma", S::Gamma, 1, 25, C::None, u"\\Gamma", u"\u0393"},
    {u"deg", S::Plain, 1, 26, C::None},
    {u"rad", S::Plain, 1, 27, C::None},
    {u"sec", S::Operator, 0, 28, C::None, u"\\sec"},
    {u"csc", S::Operator, 0, 29, C::None, u"\\csc"},
    {u"cot", S::Operator, 0, 30, C::None, u"\\cot"},
    {u"min", S::Operator, 0, -1, C::None, u"\\min"},
    {u"max", S::Operator, 0, -1, C::None, u"\\max"},
    {u"integrate", S::Integral, 1, -1, C::None},
    {u"int", S::Integral, 1, -1, C::None},
    {u"area", S::Integral, 1, -1, C::None},
    {u"diff", S::Derivative, 1, -1, C::None},
    {u"seriessum", S::Series, 1, -1, C::None, u"\\sum", u"\u2211", u"n", u"n"},
    {u"partial", S::Series, 1, -1, C::None, u"\\sum", u"\u2211", u"n", u"n"},
    {u"sum", S::BigSum, 1, -1, C::None, u"\\sum", u"\u2211", u"x", u"x"},
    {u"prod", S::BigSum, 1, -1, C::None, u"\\prod", u"\u220F", u"x", u"x"},
    {u"limit", S::Limit, 1, -1, C::None},
    {u"fib", S::Subscript, 1, -1, C::None, u"F", u"F"},
    {u"harmonic", S::Subscript, 1, -1, C::None, u"H", u"H"},
    {u"geomsum", S::LastSubscript, 3, -1, C::None, u"S", u"S"},
    {u"arithsum", S::LastSubscript, 3, -1, C::None, u"S", u"S"},
    {u"binom", S::Binomial, 3, -1, C::None},
    {u"poisson", S::Poisson, 2, -1, C::None},
    {u"normpdf", S::Normal, 3, -1, C::None, u"\\varphi", u"\u03C6"},
    {u"normcdf", S::Normal, 3, -1, C::None, u"\\Phi", u"\u03A6"},
    {u"linsolve", S::LinearSystem, 6, -1, C::None},
    {u"dot", S::VectorPair, 2, -1, C::None, u" \\cdot ", u"\u00B7"},
    {u"cross", S::VectorPair, 2, -1, C::None, u" \\times ", u"\u00D7"},
    {u"vangle", S::VectorPair, 2, -1, C::None, u" \\angle ", u"\u2220"},
    {u"norm", S::Norm, 1, -1, C::None},
    {u"det", S::Det, 1, -1, C::None},
    {u"inv", S::Inverse, 1, -1, C::None},
    {u"ode", S::Ode, 1, -1, C::None},
    {u"nroot", S::Root, 2, -1, C::None},
    {u"pow", S::Power, 2, -1, C::None},
    {u"logb", S::Log, 2, -1, C::None},
    {u"mod", S::Mod, 2, -1, C::None},
    {u"hypot", S::Hypot, 2, -1, C::None},
    // Only named here so "atan2(" reads as a call; it is written like any unknown name.
    {u"atan2", S::Plain, 2, -1, C::None},
    {u"arg", S::Plain, 1, -1, C::Arg},
    {u"re", S::Plain, 1, -1, C::Re},
    {u"im", S::Plain, 1, -1, C::Im},
    {u"conj", S::Plain, 1, -1, C::Conj},
};

FunctionEntry entry(const Row& r) {
    return {r.name,       r.shape,     functionFamily(r.shape),
            r.minArgs,    r.realIndex, r.complex,
            r.tex,        r.glyph,     r.texClose,
            r.glyphClose, r.fixed};
}

const std::array<FunctionEntry, std::size(kRows)>& entries() {
    static const auto table = [] {
        std::array<FunctionEntry, std::size(kRows)> t;
        for (size_t k = 0; k < std::size(kRows); ++k)
            t[k] = entry(kRows[k]);
        return t;
    }();
    return table;
}

} // namespace

FunctionFamily functionFamily(FunctionShape shape) {
    switch (shape) {
    case S::Integral:
    case S::Derivative:
    case S::Series:
    case S::BigSum:
    case S::Limit:
    case S::Ode:
        return FunctionFamily::Calculus;
    case S::Subscript:
    case S::LastSubscript:
    case S::Binomial:
    case S::Poisson:
    case S::Normal:
        return FunctionFamily::Statistics;
    case S::LinearSystem:
    case S::VectorPair:
    case S::Norm:
    case S::Det:
    case S::Inverse:
        return FunctionFamily::Algebra;
    case S::Root:
    case S::Delimited:
    case S::Factorial:
    case S::Exponential:
    case S::Power:
    case S::Log:
    case S::Gamma:
    case S::Mod:
    case S::Hypot:
        return FunctionFamily::Elementary;
    case S::Operator:
    case S::Plain:
        break;
    }
    return FunctionFamily::Plain;
}

bool FunctionEntry::takes(size_t n) const {
    if (shape == S::LinearSystem) return n == 6 || n == 12;
    if (shape == S::VectorPair) return n >= 2 && n % 2 == 0;
    return n >= size_t(minArgs);
}

std::span<const FunctionEntry> allFunctions() {
    return entries();
}

const FunctionEntry* findFunction(QStringView name) {
    for (const FunctionEntry& e : entries()) {
        if (e.name == name) return &e;
    }
    return nullptr;
}

const FunctionEntry* functionForm(QStringView name, size_t n) {
    const FunctionEntry* e = findFunction(name);
    return e && e->takes(n) ? e : nullptr;
}

bool isFunctionName(QStringView name) {
    for (const FunctionEntry& e : entries()) {
        if (e.name.compare(name, Qt::CaseInsensitive) == 0) return true;
    }
    return false;
}

int realFunctionIndex(QStringView name) {
    const FunctionEntry* e = findFunction(name);
    return e && e->realIndex >= 0 ? e->realIndex : kRealFunctionCount;
}

ComplexFunction complexFunction(QStringView name) {
    const FunctionEntry* e = findFunction(name);
    return e ? e->complex : ComplexFunction::None;
}

} // namespace tovrika
