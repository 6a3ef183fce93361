#pragma once
// Compiles an expression in x once into a function that plots, integrals and root searches call
// thousands of times. The compiled form is a flat postfix program: calling it walks the program
// over a fixed-size stack, without parsing and without allocating.
#include "calculator/expression/Expression.h"
#include "calculator/expression/FunctionTable.h"

#include <QString>
#include <optional>
#include <vector>

namespace tovrika {

class CompiledFunction {
public:
    static constexpr int kMaxStack = 256;

    double operator()(double x) const;

    // Number of postfix instructions (constants folded); a measure of the program's size.
    int length() const { return int(code_.size()); }

private:
    friend class FunctionCompiler;
    enum class Op : unsigned char {
        Const,
        X,
        Add,
        Sub,
        Mul,
        Div,
        Pow,
        Neg,
        Square,
        Named,
        AddC,
        SubC,
        MulC,
        DivC,
        PowC, // top of stack op constant
        AddX,
        SubX,
        MulX,
        DivX, // top of stack op x
    };
    struct Instr {
        Op op;
        unsigned char fn;
        double value;
    };
    std::vector<Instr> code_;
};

class FunctionCompiler {
public:
    // Loads prepared text (lower case, no spaces, implicit "*" inserted; see prepare()).
    explicit FunctionCompiler(const QString& preparedText);

    // The compiled function, or nothing when the text is empty, malformed or not read to its end.
    std::optional<CompiledFunction> compile();

    // One power level at the current position: a unary, then optionally "^" and a power. False
    // when the text cannot be read there; the position is then where reading stopped.
    bool parsePower();
    qsizetype position() const { return parser_.position(); }
    void setPosition(qsizetype p) { parser_.setPosition(p); }
    qsizetype length() const { return parser_.length(); }

    // Inserts "*" after a digit, "." or ")" before a letter, "(" or "_", and after ")" before a digit;
    // not between a function's name that ends in a digit and its "(" ("log2(x)").
    static QString preprocess(const QString& text);
    // Lower case, every blank removed, then preprocess: how every caller prepares text for compile().
    static QString prepare(const QString& text);
    // prepare() and compile() in one step.
    static std::optional<CompiledFunction> compileText(const QString& text);

    // The 31 named one-argument functions; NaN for any other name.
    static double applyNamed(QStringView name, double x);
    // The same table by index: namedIndex() gives kRealFunctionCount for a name outside it.
    static int namedIndex(QStringView name);
    static double applyIndex(int index, double x);

private:
    // Appends the postfix code of a tree of the compiler's dialect; false for what it cannot run.
    bool emitCode(const ExprNode& node);
    void push(CompiledFunction::Op op, double value = 0, unsigned char fn = 0);
    void emitBinary(CompiledFunction::Op op);

    QString text_;
    ExprParser parser_;
    int stack_ = 0;
    bool overflow_ = false;
    CompiledFunction fn_;
};

} // namespace tovrika
