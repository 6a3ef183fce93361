#pragma once
// The calculator's named functions, once: how many arguments each form needs, which real and which
// complex one-argument function evaluates it, and the form the LaTeX writer and the formula
// renderer give it. A call whose name or argument count has no form here is written as its name
// and its parenthesised argument list.
#include <QStringView>
#include <cstddef>
#include <span>

namespace tovrika {

enum class FunctionShape {
    Plain,
    Operator, // a named head before the parenthesised arguments (sin, ln, min)
    Integral,
    Derivative,
    Series, // a sum over n with optional limits
    BigSum, // a sum or product over x with optional limits
    Limit,
    Subscript, // a letter with the first argument as its index
    LastSubscript,
    Binomial,
    Poisson,
    Normal,
    LinearSystem,
    VectorPair,
    Norm,
    Det,
    Inverse,
    Ode,
    Root,
    Delimited,
    Factorial,
    Exponential,
    Power,
    Log,
    Gamma,
    Mod,
    Hypot,
};

// The group a shape's form belongs to: the LaTeX writer and the formula renderer each build the
// forms of one family in one place. Plain and Operator are the general form (name and arguments).
enum class FunctionFamily { Plain, Calculus, Statistics, Algebra, Elementary };
FunctionFamily functionFamily(FunctionShape shape);

// The complex evaluator's functions of one argument (the engine's ComplexEvaluator computes them).
enum class ComplexFunction { None, Abs, Arg, Re, Im, Conj, Sqrt, Exp, Log, Sin, Cos };

struct FunctionEntry {
    QStringView name;
    FunctionShape shape = FunctionShape::Plain;
    FunctionFamily family = FunctionFamily::Plain; // of the shape
    int minArgs = 1;
    int realIndex = -1; // the function compiler's one-argument function, or -1
    ComplexFunction complex = ComplexFunction::None;
    QStringView tex;      // LaTeX head, operator, letter or opening delimiter
    QStringView glyph;    // the renderer's symbol, letter or opening delimiter
    QStringView texClose; // closing delimiter; a sum's index name
    QStringView glyphClose;
    QStringView fixed; // a fixed root degree or logarithm base

    // Whether a call with n arguments has this form.
    bool takes(size_t n) const;
};

// Every entry, in the table's order.
std::span<const FunctionEntry> allFunctions();
// The entry of the name, or null.
const FunctionEntry* findFunction(QStringView name);
// The entry when a call with n arguments has its form, else null.
const FunctionEntry* functionForm(QStringView name, size_t n);
// Whether the name, in any case, is a function of the table. Before "(" a name that ends in a
// digit calls only such a function ("log2(8)"); any other ("x2(3)") multiplies, as "2(3)" does.
bool isFunctionName(QStringView name);

// The 31 named one-argument functions of the real evaluators, in index order.
inline constexpr int kRealFunctionCount = 31;
// The index of a real one-argument function, kRealFunctionCount for any other name.
int realFunctionIndex(QStringView name);
// The complex function of a name, None for a name without one.
ComplexFunction complexFunction(QStringView name);

} // namespace tovrika
