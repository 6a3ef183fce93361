#include "calculator/engine/FunctionCompiler.h"

#include "calculator/expression/FunctionTable.h"

#include <QVarLengthArray>

#include <cmath>

namespace tovrika {

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kE = 2.718281828459045;

} // namespace

int FunctionCompiler::namedIndex(QStringView name) {
    return realFunctionIndex(name);
}

double FunctionCompiler::applyIndex(int index, double x) {
    switch (index) {
    case 0:
        return std::sin(x);
    case 1:
        return std::cos(x);
    case 2:
        return std::tan(x);
    case 3:
        return std::asin(x);
    case 4:
        return std::acos(x);
    case 5:
        return std::atan(x);
    case 6:
        return std::sinh(x);
    case 7:
        return std::cosh(x);
    case 8:
        return std::tanh(x);
    case 9:
        return std::sqrt(x);
    case 10:
        return std::fabs(x);
    case 11:
        return std::exp(x);
    case 12:
        return std::log(x);
    case 13:
        return std::log10(x);
    case 14:
        return std::floor(x);
    case 15:
        return std::ceil(x);
    case 16:
        return std::round(x);
    case 17:
        return std::asinh(x);
    case 18:
        return std::acosh(x);
    case 19:
        return std::atanh(x);
    case 20:
        return std::log2(x);
    case 21:
        return std::cbrt(x);
    case 22:
        return x > 0 ? 1.0 : (x < 0 ? -1.0 : 0.0);
    case 23:
        return std::trunc(x);
    case 24:
        return std::tgamma(x + 1);
    case 25:
        return std::tgamma(x);
    case 26:
        return x * 180 / kPi;
    case 27:
        return x * kPi / 180;
    case 28:
        return 1 / std::cos(x);
    case 29:
        return 1 / std::sin(x);
    case 30:
        return 1 / std::tan(x);
    default:
        return std::nan("");
    }
}

double FunctionCompiler::applyNamed(QStringView name, double x) {
    return applyIndex(namedIndex(name), x);
}

double CompiledFunction::operator()(double x) const {
    // The top of the stack lives in acc; st holds the entries below it.
    double st[kMaxStack];
    int sp = 0;
    double acc = std::nan("");
    for (const Instr& in : code_) {
        switch (in.op) {
        case Op::Const:
            st[sp++] = acc;
            acc = in.value;
            break;
        case Op::X:
            st[sp++] = acc;
            acc = x;
            break;
        case Op::Add:
            acc = st[--sp] + acc;
            break;
        case Op::Sub:
            acc = st[--sp] - acc;
            break;
        case Op::Mul:
            acc = st[--sp] * acc;
            break;
        case Op::Div:
            acc = st[--sp] / acc;
            break;
        case Op::Pow:
            acc = std::pow(st[--sp], acc);
            break;
        case Op::Neg:
            acc = -acc;
            break;
        case Op::Square:
            acc *= acc;
            break;
        case Op::Named:
            acc = FunctionCompiler::applyIndex(in.fn, acc);
            break;
        case Op::AddC:
            acc += in.value;
            break;
        case Op::SubC:
            acc -= in.value;
            break;
        case Op::MulC:
            acc *= in.value;
            break;
        case Op::DivC:
            acc /= in.value;
            break;
        case Op::PowC:
            acc = std::pow(acc, in.value);
            break;
        case Op::AddX:
            acc += x;
            break;
        case Op::SubX:
            acc -= x;
            break;
        case Op::MulX:
            acc *= x;
            break;
        case Op::DivX:
            acc /= x;
            break;
        }
    }
    return acc;
}

FunctionCompiler::FunctionCompiler(const QString& preparedText)
    : text_(preparedText), parser_(preparedText, ExprDialect::compiler()) {}

QString FunctionCompiler::preprocess(const QString& text) {
    const ExpressionCharacters chars(text);
    QString out;
    out.reserve(text.size() + text.size() / 4);
    // Where the name being read began, or -1; a "*" after a digit starts a new one.
    qsizetype name = -1;
    for (qsizetype k = 0; k < chars.size(); ++k) {
        out += chars.view(k, k + 1);
        if (chars.isLetter(k)) {
            if (name < 0 || chars.isNumeric(k - 1)) name = k;
        } else if (!chars.isNumeric(k)) {
            name = -1;
        }
        if (k + 1 >= chars.size()) break;
        const bool closes = chars.is(k, ')');
        const bool left = chars.isNumeric(k) || chars.is(k, '.') || closes;
        const bool right = chars.isLetter(k + 1) || chars.is(k + 1, '(') || chars.is(k + 1, '_');
        // The digit ends a function's name ("log2("): the parenthesis is its call.
        const bool calls = name >= 0 && chars.isNumeric(k) && chars.is(k + 1, '(') &&
                           isFunctionName(chars.view(name, k + 1));
        if (left && right && !calls)
            out += u'*';
        else if (closes && chars.isNumeric(k + 1))
            out += u'*';
    }
    return out;
}

QString FunctionCompiler::prepare(const QString& text) {
    QString t = text.toLower();
    t.remove(u' ');
    return preprocess(t);
}

std::optional<CompiledFunction> FunctionCompiler::compileText(const QString& text) {
    FunctionCompiler compiler(prepare(text));
    return compiler.compile();
}

std::optional<CompiledFunction> FunctionCompiler::compile() {
    stack_ = 0;
    overflow_ = false;
    fn_ = CompiledFunction();
    if (text_.isEmpty()) return std::nullopt;
    parser_.setPosition(0);
    const ExprPtr tree = parser_.parseAll();
    if (!tree || !emitCode(*tree) || overflow_) return std::nullopt;
    return std::move(fn_);
}

bool FunctionCompiler::parsePower() {
    return parser_.parsePower() != nullptr;
}

void FunctionCompiler::push(CompiledFunction::Op op, double value, unsigned char fn) {
    using Op = CompiledFunction::Op;
    auto& code = fn_.code_;
    if (op == Op::Const || op == Op::X) {
        if (++stack_ > CompiledFunction::kMaxStack) overflow_ = true;
    }
    if ((op == Op::Neg || op == Op::Named) && !code.empty() && code.back().op == Op::Const) {
        double& v = code.back().value;
        v = op == Op::Neg ? -v : applyIndex(fn, v);
        return;
    }
    code.push_back({op, fn, value});
}

void FunctionCompiler::emitBinary(CompiledFunction::Op op) {
    using Op = CompiledFunction::Op;
    auto& code = fn_.code_;
    --stack_;
    const size_t n = code.size();
    if (n >= 2 && code[n - 1].op == Op::Const && code[n - 2].op == Op::Const) {
        const double a = code[n - 2].value;
        const double b = code[n - 1].value;
        double r = 0;
        switch (op) {
        case Op::Add:
            r = a + b;
            break;
        case Op::Sub:
            r = a - b;
            break;
        case Op::Mul:
            r = a * b;
            break;
        case Op::Div:
            r = a / b;
            break;
        default:
            r = std::pow(a, b);
            break;
        }
        code.pop_back();
        code.back().value = r;
        return;
    }
    if (n >= 2 && code[n - 1].op == Op::Const) {
        const double b = code[n - 1].value;
        code.pop_back();
        switch (op) {
        case Op::Add:
            code.push_back({Op::AddC, 0, b});
            break;
        case Op::Sub:
            code.push_back({Op::SubC, 0, b});
            break;
        case Op::Mul:
            code.push_back({Op::MulC, 0, b});
            break;
        case Op::Div:
            code.push_back({Op::DivC, 0, b});
            break;
        default:
            code.push_back(b == 2 ? CompiledFunction::Instr{Op::Square, 0, 0}
                                  : CompiledFunction::Instr{Op::PowC, 0, b});
            break;
        }
        return;
    }
    if (n >= 2 && code[n - 1].op == Op::X && op != Op::Pow) {
        code.pop_back();
        switch (op) {
        case Op::Add:
            code.push_back({Op::AddX, 0, 0});
            break;
        case Op::Sub:
            code.push_back({Op::SubX, 0, 0});
            break;
        case Op::Mul:
            code.push_back({Op::MulX, 0, 0});
            break;
        default:
            code.push_back({Op::DivX, 0, 0});
            break;
        }
        return;
    }
    code.push_back({op, 0, 0});
}

bool FunctionCompiler::emitCode(const ExprNode& node) {
    using Kind = ExprNode::Kind;
    using Op = CompiledFunction::Op;
    switch (node.kind) {
    case Kind::Num: {
        const auto value = ExpressionCharacters::readDecimal(node.text);
        if (!value) return false;
        push(Op::Const, *value);
        return true;
    }
    case Kind::Ident:
        if (node.text == u"x")
            push(Op::X);
        else if (node.text == u"pi")
            push(Op::Const, kPi);
        else if (node.text == u"e")
            push(Op::Const, kE);
        else
            return false;
        return true;
    case Kind::Call:
        // x and pi are no functions: the "(" after them is text left over.
        if (node.text == u"x" || node.text == u"pi" || node.children.size() != 1) return false;
        if (!emitCode(*node.children[0])) return false;
        push(Op::Named, 0, (unsigned char)(namedIndex(node.text)));
        return true;
    case Kind::Neg:
        if (!emitCode(*node.children[0])) return false;
        push(Op::Neg);
        return true;
    case Kind::Binary: {
        if (node.op == u'^') {
            if (!emitCode(*node.children[0]) || !emitCode(*node.children[1])) return false;
            emitBinary(Op::Pow);
            return true;
        }
        // Sums and products chain to the left: emit the left spine without recursing on it.
        QVarLengthArray<const ExprNode*, 32> spine;
        const ExprNode* n = &node;
        while (n->kind == Kind::Binary && n->op != u'^') {
            spine.push_back(n);
            n = n->children[0];
        }
        if (!emitCode(*n)) return false;
        for (auto it = spine.rbegin(); it != spine.rend(); ++it) {
            if (!emitCode(*(*it)->children[1])) return false;
            switch ((*it)->op.unicode()) {
            case u'+':
                emitBinary(Op::Add);
                break;
            case u'-':
                emitBinary(Op::Sub);
                break;
            case u'*':
                emitBinary(Op::Mul);
                break;
            case u'/':
                emitBinary(Op::Div);
                break;
            default:
                return false;
            }
        }
        return true;
    }
    case Kind::Matrix:
    case Kind::Not:
        break;
    }
    return false;
}

} // namespace tovrika
