#include "calculator/expression/FunctionTable.h"

#include <array>

namespace tovrika {

namespace {

using S = FunctionShape;

struct Row {
    const char16_t* name;
    S shape;
    int minArgs;
    int realIndex;
    const char16_t* tex = u"";
    const char16_t* glyph = u"";
    const char16_t* texClose = u"";
    const char16_t* glyphClose = u"";
    const char16_t* fixed = u"";
};

// Real indices follow the function compiler's evaluation switch.
const Row kRows[] = {
    {u"sin", S::Operator, 0, 0, u"\\sin"},
    {u"cos", S::Operator, 0, 1, u"\\cos"},
    {u"tan", S::Operator, 0, 2, u"\\tan"},
    {u"asin", S::Operator, 0, 3, u"\\arcsin"},
    {u"acos", S::Operator, 0, 4, u"\\arccos"},
    {u"atan", S::Operator, 0, 5, u"\\arctan"},
    {u"sinh", S::Operator, 0, 6, u"\\sinh"},
    {u"cosh", S::Operator, 0, 7, u"\\cosh"},
    {u"tanh", S::Operator, 0, 8, u"\\tanh"},
    {u"sqrt", S::Root, 1, 9},
    {u"abs", S::Delimited, 1, 10, u"\\left|", u"|", u"\\right|", u"|"},
    {u"exp", S::Exponential, 1, 11},
    {u"ln", S::Operator, 0, 12, u"\\ln"},
    {u"log", S::Log, 1, 13, u"", u"", u"", u"", u"10"},
    {u"floor", S::Delimited, 1, 14, u"\\left\\lfloor ", u"\u230A", u" \\right\\rfloor", u"\u230B"},
    {u"ceil", S::Delimited, 1, 15, u"\\left\\lceil ", u"\u2308", u" \\right\\rceil", u"\u2309"},
    {u"round", S::Plain, 1, 16},
    {u"asinh", S::Plain, 1, 17},
    {u"acosh", S::Plain, 1, 18},
    {u"atanh", S::Plain, 1, 19},
    {u"log2", S::Log, 1, 20, u"", u"", u"", u"", u"2"},
    {u"cbrt", S::Root, 1, 21, u"", u"", u"", u"", u"3"},
    {u"sign", S::Operator, 0, 22, u"\\operatorname{sgn}"},
    {u"trunc", S::Plain, 1, 23},
    {u"fact", S::Factorial, 1, 24},
    {u"gamma", S::Gamma, 1, 25, u"\\Gamma", u"\u0393"},
    {u"deg", S::Plain, 1, 26},
    {u"rad", S::Plain, 1, 27},
    {u"sec", S::Operator, 0, 28, u"\\sec"},
    {u"csc", S::Operator, 0, 29, u"\\csc"},
    {u"cot", S::Operator, 0, 30, u"\\cot"},
    {u"min", S::Operator, 0, -1, u"\\min"},
    {u"max", S::Operator, 0, -1, u"\\max"},
    {u"integrate", S::Integral, 1, -1},
    {u"int", S::Integral, 1, -1},
    {u"area", S::Integral, 1, -1},
    {u"diff", S::Derivative, 1, -1},
    {u"seriessum", S::Series, 1, -1, u"\\sum", u"\u2211", u"n", u"n"},
    {u"partial", S::Series, 1, -1, u"\\sum", u"\u2211", u"n", u"n"},
    {u"sum", S::BigSum, 1, -1, u"\\sum", u"\u2211", u"x", u"x"},
    {u"prod", S::BigSum, 1, -1, u"\\prod", u"\u220F", u"x", u"x"},
    {u"limit", S::Limit, 1, -1},
    {u"fib", S::Subscript, 1, -1, u"F", u"F"},
    {u"harmonic", S::Subscript, 1, -1, u"H", u"H"},
    {u"geomsum", S::LastSubscript, 3, -1, u"S", u"S"},
    {u"arithsum", S::LastSubscript, 3, -1, u"S", u"S"},
    {u"binom", S::Binomial, 3, -1},
    {u"poisson", S::Poisson, 2, -1},
    {u"normpdf", S::Normal, 3, -1, u"\\varphi", u"\u03C6"},
    {u"normcdf", S::Normal, 3, -1, u"\\Phi", u"\u03A6"},
    {u"linsolve", S::LinearSystem, 6, -1},
    {u"dot", S::VectorPair, 2, -1, u" \\cdot ", u"\u00B7"},
    {u"cross", S::VectorPair, 2, -1, u" \\times ", u"\u00D7"},
    {u"vangle", S::VectorPair, 2, -1, u" \\angle ", u"\u2220"},
    {u"norm", S::Norm, 1, -1},
    {u"det", S::Det, 1, -1},
    {u"inv", S::Inverse, 1, -1},
    {u"ode", S::Ode, 1, -1},
    {u"nroot", S::Root, 2, -1},
    {u"pow", S::Power, 2, -1},
    {u"logb", S::Log, 2, -1},
    {u"mod", S::Mod, 2, -1},
    {u"hypot", S::Hypot, 2, -1},
};

FunctionEntry entry(const Row& r) {
    return {r.name, r.shape, r.minArgs, r.realIndex, r.tex, r.glyph, r.texClose, r.glyphClose, r.fixed};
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

bool FunctionEntry::takes(size_t n) const {
    if (shape == S::LinearSystem) return n == 6 || n == 12;
    if (shape == S::VectorPair) return n >= 2 && n % 2 == 0;
    return n >= size_t(minArgs);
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

int realFunctionIndex(QStringView name) {
    const FunctionEntry* e = findFunction(name);
    return e && e->realIndex >= 0 ? e->realIndex : kRealFunctionCount;
}

} // namespace tovrika
