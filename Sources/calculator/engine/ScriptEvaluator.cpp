#include "calculator/engine/ScriptEvaluator.h"
#include "calculator/engine/NumberText.h"

#include "calculator/engine/BuiltinTable.h"
#include "calculator/engine/Complex.h"
#include "calculator/engine/ComplexEvaluator.h"
#include "calculator/engine/FunctionCompiler.h"
#include "calculator/expression/FunctionTable.h"
#include "calculator/expression/LatexWriter.h"

#include <QCoreApplication>
#include <QHash>
#include <QVarLengthArray>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <exception>

namespace tovrika {

namespace {

const QString kWarn = QStringLiteral("\u26A0\uFE0E ");

// A number the function compiler reads back exactly: shortest round-trip digits, never exponent
// notation; words it has no name for become arithmetic that gives the same value.
QString plotNumberText(double v) {
    if (std::isnan(v)) return QStringLiteral("(0/0)");
    if (std::isinf(v)) return v > 0 ? QStringLiteral("(1/0)") : QStringLiteral("(-1/0)");
    char buf[512];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    if (ec != std::errc()) return formatNumber(v);
    QString text = QString::fromLatin1(buf, end - buf);
    if (text == u"-0") text = QStringLiteral("0");
    return text;
}

// QString::isLower() without building the string for the usual ASCII name.
bool isLowerText(QStringView text) {
    for (const QChar c : text) {
        if (c.unicode() >= 0x80) return text.toString().isLower();
        if (c >= u'A' && c <= u'Z') return false;
    }
    return true;
}

} // namespace

const ScriptVars& consoleEvaluatorBaseVars() {
    static const ScriptVars base = {
        {QStringLiteral("pi"), 3.141592653589793},
        {QStringLiteral("e"), 2.718281828459045},
        {QStringLiteral("ans"), 0},
        {QStringLiteral("tau"), 6.283185307179586},
        {QStringLiteral("phi"), 1.618033988749895},
        {QStringLiteral("c"), 299792458},
        {QStringLiteral("g"), 9.80665},
        {QStringLiteral("hP"), 6.62607015e-34},
        {QStringLiteral("hbar"), 1.054571817e-34},
        {QStringLiteral("NA"), 6.02214076e23},
        {QStringLiteral("kB"), 1.380649e-23},
        {QStringLiteral("Rgas"), 8.31446261815324},
        {QStringLiteral("eV"), 1.602176634e-19},
        {QStringLiteral("me"), 9.1093837015e-31},
        {QStringLiteral("mp"), 1.67262192369e-27},
        {QStringLiteral("G"), 6.6743e-11},
    };
    return base;
}

const QStringList& ScriptEvaluator::numericNameList() {
    static const QStringList names =
        QStringLiteral(
            "integrate int area diff solve root fsolve sum prod limit pow logb nroot atan2 hypot mod gcd lcm "
            "comb perm npv mean avg median std variance min max range dot cross norm vangle det inv linsolve "
            "rank trace transpose matmul mtimes zeros ones eye linspace eigsym eigsymvec eig eigvec csolve "
            "csqrt cexp clog csin ccos cpow nlsolve taylor zscore uniformpdf uniformcdf chi2pdf chi2cdf tpdf "
            "tcdf norminv expect pseriestest ratiotest polyval roots polyfit ode arclen seriessum partial "
            "fib "
            "harmonic geomsum arithsum binom binomcdf poisson poissoncdf normpdf normcdf expon bayes covar "
            "corr")
            .split(u' ');
    return names;
}

const QSet<QString>& ScriptEvaluator::numericNames() {
    static const QSet<QString> set(numericNameList().cbegin(), numericNameList().cend());
    return set;
}

ScriptEvaluator::ScriptEvaluator() : vars(consoleEvaluatorBaseVars()) {}

QString ScriptEvaluator::trimHorizontal(const QString& text) {
    return ExpressionCharacters::trimHorizontal(text);
}

bool ScriptEvaluator::isName(const QString& text, bool underscore) {
    const ExpressionCharacters chars(text);
    if (chars.isEmpty() || !chars.isLetter(0)) return false;
    for (qsizetype k = 1; k < chars.size(); ++k) {
        if (!chars.isLetter(k) && !chars.isNumeric(k) && !(underscore && chars.is(k, '_'))) return false;
    }
    return true;
}

void ScriptEvaluator::restoreVars(const ScriptVars& values) {
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        vars.insert(it.key(), it.value());
}

void ScriptEvaluator::restoreFuncs(const ScriptFunctions& bodies) {
    for (auto it = bodies.cbegin(); it != bodies.cend(); ++it)
        functions.insert(it.key(), it.value());
}

namespace {
// A printed value as the number a view can typeset after the formula: not an infinity, and not a
// complex number with its "i".
std::optional<QString> shownNumber(const QString& printed) {
    if (printed.contains(u'i') || printed.contains(u'\u221E')) return std::nullopt;
    return printed;
}
} // namespace

std::optional<QString> shownValue(const ScriptResult& result) {
    switch (result.kind) {
    case ScriptResult::Kind::Number:
        return shownNumber(formatNumber(result.number));
    case ScriptResult::Kind::Complex:
        return shownNumber(result.complex.fmt());
    case ScriptResult::Kind::Text:
        return result.answeredValue;
    default:
        return std::nullopt;
    }
}

QString failureText(const EvalFailure& failure) {
    if (failure.kind == EvalFailure::Kind::Undefined)
        return kWarn +
               QCoreApplication::translate("ScriptEvaluator", "unknown variable: %1").arg(failure.name);
    return kWarn + QCoreApplication::translate("ScriptEvaluator", "error in expression");
}

QString resultText(const ScriptResult& result) {
    using Kind = ScriptResult::Kind;
    const auto named = [&result](const QString& value) {
        return result.name.isEmpty() ? value : result.name + QStringLiteral(" = ") + value;
    };
    switch (result.kind) {
    case Kind::Nothing:
        return {};
    case Kind::Number:
        return named(formatNumber(result.number));
    case Kind::Complex:
        return named(result.complex.fmt());
    case Kind::Function:
        return result.name + QStringLiteral("(x) = ") + result.text;
    case Kind::Text:
        return result.text;
    case Kind::Failure:
        return result.failure ? failureText(*result.failure) : result.text;
    }
    return {};
}

// ---- run -------------------------------------------------------------------------------------

namespace {

struct Definition {
    QString name;
    QString body;
};

std::optional<Definition> functionDefinition(const QString& t) {
    const qsizetype eq = t.indexOf(u'=');
    if (eq < 0 || eq == t.size() - 1 || t[eq + 1] == u'=') return std::nullopt;
    const QString right = ScriptEvaluator::trimHorizontal(t.mid(eq + 1));
    const QString left = ScriptEvaluator::trimHorizontal(t.left(eq));
    if (right.isEmpty() || !left.endsWith(u')')) return std::nullopt;
    const qsizetype open = left.indexOf(u'(');
    if (open < 0) return std::nullopt;
    const QString param = ScriptEvaluator::trimHorizontal(left.mid(open + 1, left.size() - 1 - open - 1));
    if (param.toLower() != u"x") return std::nullopt;
    const QString name = ScriptEvaluator::trimHorizontal(left.left(open));
    if (!ScriptEvaluator::isName(name)) return std::nullopt;
    return Definition{name, right};
}

std::optional<Definition> assignment(const QString& t) {
    for (qsizetype k = 0; k < t.size(); ++k) {
        if (t[k] != u'=') continue;
        const QChar before = k > 0 ? t[k - 1] : QChar(u' ');
        const QChar after = k + 1 < t.size() ? t[k + 1] : QChar(u' ');
        if (before == u'<' || before == u'>' || before == u'!' || before == u'=' || after == u'=') continue;
        const QString name = ScriptEvaluator::trimHorizontal(t.left(k));
        const QString expression = ScriptEvaluator::trimHorizontal(t.mid(k + 1));
        if (name.isEmpty() || expression.isEmpty() || !ScriptEvaluator::isName(name)) return std::nullopt;
        return Definition{name, expression};
    }
    return std::nullopt;
}

std::optional<QString> plotArgument(const QString& t) {
    if (!t.startsWith(u"plot(", Qt::CaseInsensitive) || !t.endsWith(u')')) return std::nullopt;
    const QString arg = ScriptEvaluator::trimHorizontal(t.mid(5, t.size() - 6));
    if (arg.isEmpty()) return std::nullopt;
    return arg;
}

} // namespace

bool ScriptEvaluator::looksComplex(const QString& text) const {
    // A word is a letter and the letters, digits and marks after it; only the words "i" and "j"
    // matter, so the text is walked by code point without building its characters.
    const auto letter = [](char32_t c) { return ExpressionCharacters::isLetterCodePoint(c); };
    const auto inWord = [&letter](char32_t c) {
        const auto cat = QChar::category(c);
        return letter(c) || ExpressionCharacters::isNumericCodePoint(c) || cat == QChar::Mark_NonSpacing ||
               cat == QChar::Mark_SpacingCombining || cat == QChar::Mark_Enclosing;
    };
    const auto codePoint = [&text](qsizetype k, qsizetype& units) -> char32_t {
        const QChar c = text[k];
        if (c.isHighSurrogate() && k + 1 < text.size() && text[k + 1].isLowSurrogate()) {
            units = 2;
            return QChar::surrogateToUcs4(c, text[k + 1]);
        }
        units = 1;
        return c.unicode();
    };
    qsizetype k = 0;
    while (k < text.size()) {
        qsizetype units = 1;
        const char32_t c = codePoint(k, units);
        if (!letter(c)) {
            k += units;
            continue;
        }
        const qsizetype start = k;
        k += units;
        while (k < text.size() && inWord(codePoint(k, units)))
            k += units;
        const QStringView word = QStringView(text).mid(start, k - start);
        if ((word == u"i" || word == u"j") && !vars.contains(word.toString())) return true;
    }
    return false;
}

void ScriptEvaluator::storeFunction(const QString& name, const QString& body) {
    QString stored = body.toLower();
    stored.remove(u' ');
    functions.insert(name, FunctionCompiler::preprocess(stored));
    vars.remove(name);
}

QString ScriptEvaluator::listing() const {
    QStringList lines;
    QStringList names = vars.keys();
    const auto byScalars = [](const QString& a, const QString& b) { return a.toUcs4() < b.toUcs4(); };
    std::sort(names.begin(), names.end(), byScalars);
    for (const QString& name : names) {
        if (name == u"pi" || name == u"e") continue;
        lines << name + QStringLiteral(" = ") + formatNumber(vars.value(name));
    }
    QStringList funcs = functions.keys();
    std::sort(funcs.begin(), funcs.end(), byScalars);
    for (const QString& name : funcs)
        lines << name + QStringLiteral("(x) = ") + functions.value(name);
    if (lines.isEmpty()) return QCoreApplication::translate("ScriptEvaluator", "— no variables —");
    return lines.join(u'\n');
}

namespace {

ScriptResult textResult(const QString& text, ScriptResult::Kind kind = ScriptResult::Kind::Text) {
    ScriptResult r;
    r.kind = kind;
    r.text = text;
    return r;
}

// "name = tree" with the name's place in the line.
ExprPtr named(const QString& name, qsizetype nameAt, const ExprPtr& tree) {
    if (!tree) return nullptr;
    const ExprPtr left = ExprNode::ident(name, {nameAt, nameAt + name.size()});
    return ExprNode::binary(u'=', left, tree, {nameAt, tree->range.end});
}

} // namespace

ScriptResult ScriptEvaluator::interpret(const QString& line) {
    const QString t = trimHorizontal(line);
    ScriptResult r = t.isEmpty() ? ScriptResult() : interpretTrimmed(t, line.indexOf(t.front()));
    // A line that did not parse was not evaluated: its formula is the line as written, so a view
    // can still show what was typed (and the console draws some calls it does not know itself).
    if (r.failed() && !r.tree) r.tree = LatexWriter::parse(t);
    return r;
}

ScriptResult ScriptEvaluator::interpretTrimmed(const QString& t, qsizetype lead) {
    if (auto answer = command(t)) return std::move(*answer);
    if (const auto def = functionDefinition(t)) return definition(t, def->name, def->body);
    if (const auto as = assignment(t))
        return assign(as->name, as->body, lead, lead + t.size() - as->body.size());
    return expression(t, lead);
}

ScriptResult ScriptEvaluator::failed(const EvalFailure& failure, ExprPtr tree) {
    ScriptResult r;
    r.kind = ScriptResult::Kind::Failure;
    r.failure = failure;
    r.errorRange = failure.range;
    r.tree = std::move(tree);
    return r;
}

ScriptResult ScriptEvaluator::definition(const QString& line, const QString& name, const QString& body) {
    storeFunction(name, body);
    ScriptResult r = textResult(body, ScriptResult::Kind::Function);
    r.name = name;
    // The definition as written: the function compiler reads the body only when it is called.
    r.tree = LatexWriter::parse(line);
    return r;
}

std::optional<ScriptResult> ScriptEvaluator::command(const QString& t) {
    if (t == u"clear") {
        vars = consoleEvaluatorBaseVars();
        functions.clear();
        return textResult(QCoreApplication::translate("ScriptEvaluator", "— variables cleared —"));
    }
    if (t == u"vars" || t == u"who") return textResult(listing());
    if (const auto arg = latexArg(t)) {
        if (auto tree = LatexWriter::parse(*arg)) {
            ScriptResult r = textResult(LatexWriter::tex(*tree).s);
            r.tree = std::move(tree);
            return r;
        }
        return textResult(kWarn +
                              QCoreApplication::translate("ScriptEvaluator", "cannot be converted to LaTeX"),
                          ScriptResult::Kind::Failure);
    }
    if (const auto call = callArgs(t); call && numericNames().contains(call->name)) {
        ScriptResult r = numericCall(call->name, call->args);
        // The call as written, arguments and all, for a view to typeset.
        r.tree = LatexWriter::parse(t);
        return r;
    }
    if (const auto arg = plotArgument(t)) {
        const QString expanded = expandForPlot(*arg, 0);
        ScriptResult r;
        r.plot = ScriptResult::Plot{expanded, FunctionCompiler::compileText(expanded)};
        r.tree = LatexWriter::parse(QStringLiteral("y = ") + *arg);
        return r;
    }
    return std::nullopt;
}

void ScriptEvaluator::keep(const QString& name, double value) {
    if (!name.isEmpty()) vars.insert(name, value);
    vars.insert(QStringLiteral("ans"), value);
}

// "name = body": a value, a function of x when only x is unknown, or a complex value.
ScriptResult ScriptEvaluator::assign(const QString& name, const QString& body, qsizetype nameAt,
                                     qsizetype bodyAt) {
    ExprParser parser(body, ExprDialect::script(), bodyAt);
    const ExprPtr tree = parser.parseAll();
    const auto result = evaluateTree(body, tree, parser.errorRange(), bodyAt);
    ScriptResult r;
    r.name = name;
    r.tree = named(name, nameAt, tree);
    if (result.ok()) {
        keep(name, result.value());
        functions.remove(name);
        r.kind = ScriptResult::Kind::Number;
        r.number = result.value();
        return r;
    }
    const EvalFailure& failure = result.error();
    if (failure.kind == EvalFailure::Kind::Undefined && failure.name == u"x") {
        storeFunction(name, body);
        r.kind = ScriptResult::Kind::Function;
        r.text = body;
        return r;
    }
    if (failure.kind == EvalFailure::Kind::Undefined && (failure.name == u"i" || failure.name == u"j") &&
        looksComplex(body)) {
        ExprPtr complexTree;
        const auto z = ComplexEvaluator(vars).evaluate(body, &complexTree, bodyAt);
        if (z.ok()) {
            if (z.value().im == 0) keep(name, z.value().re);
            r.kind = ScriptResult::Kind::Complex;
            r.complex = z.value();
            r.tree = named(name, nameAt, complexTree);
            return r;
        }
    }
    r = failed(failure, r.tree);
    return r;
}

ScriptResult ScriptEvaluator::expression(const QString& t, qsizetype at) {
    ScriptResult r;
    if (looksComplex(t)) {
        ExprPtr complexTree;
        const auto z = ComplexEvaluator(vars).evaluate(t, &complexTree, at);
        if (z.ok()) {
            if (z.value().im == 0) keep({}, z.value().re);
            r.kind = ScriptResult::Kind::Complex;
            r.complex = z.value();
            r.tree = complexTree;
            return r;
        }
    }
    ExprParser parser(t, ExprDialect::script(), at);
    const ExprPtr tree = parser.parseAll();
    const auto result = evaluateTree(t, tree, parser.errorRange(), at);
    if (!result.ok()) {
        r = failed(result.error(), tree);
        return r;
    }
    keep({}, result.value());
    r.kind = ScriptResult::Kind::Number;
    r.number = result.value();
    r.tree = tree;
    return r;
}

std::optional<QString> ScriptEvaluator::latexArg(const QString& line) {
    for (const QLatin1StringView p : {QLatin1StringView("latex"), QLatin1StringView("tex")}) {
        if (!line.startsWith(p, Qt::CaseInsensitive)) continue;
        const QChar next = line.size() > p.size() ? line[p.size()] : QChar();
        QString arg;
        if (next == u'(' && line.endsWith(u')'))
            arg = line.mid(p.size() + 1, line.size() - p.size() - 2);
        else if (next == u' ')
            arg = line.mid(p.size() + 1);
        else
            continue;
        arg = trimHorizontal(arg);
        if (arg.isEmpty()) return std::nullopt;
        return arg;
    }
    return std::nullopt;
}

std::optional<ScriptEvaluator::Call> ScriptEvaluator::callArgs(const QString& line) {
    const qsizetype open = line.indexOf(u'(');
    if (open < 0 || !line.endsWith(u')') || open == line.size() - 1) return std::nullopt;
    // Every expression ending in ")" comes here: an operator before "(" rules out a name cheaply.
    for (qsizetype k = 0; k < open; ++k) {
        if (QStringView(u"+-*/^=,").contains(line[k])) return std::nullopt;
    }
    const QString name = trimHorizontal(line.left(open)).toLower();
    if (!isName(name, false)) return std::nullopt;
    const QString inner = line.mid(open + 1, line.size() - open - 2);
    QStringList args;
    QString current;
    int depth = 0;
    for (QChar c : inner) {
        if (c == u'(' || c == u'[')
            ++depth;
        else if (c == u')' || c == u']')
            --depth;
        if (c == u',' && depth == 0) {
            args << trimHorizontal(current);
            current.clear();
        } else {
            current += c;
        }
    }
    args << trimHorizontal(current);
    return Call{name, args};
}

// ---- plot expansion --------------------------------------------------------------------------

// Characters that inlining may still add, and the bodies already expanded at each depth (a body
// named many times is expanded once).
struct ScriptEvaluator::Expansion {
    qsizetype budget = kMaxExpansion;
    QHash<QPair<QString, int>, QString> done;
};

QString ScriptEvaluator::expandForPlot(const QString& text, int depth) const {
    Expansion state;
    return expand(text, depth, state);
}

QString ScriptEvaluator::expand(const QString& text, int depth, Expansion& state) const {
    if (depth >= 13) return text;
    const ExpressionCharacters chars(text);
    QString out;
    out.reserve(text.size());
    qsizetype k = 0;
    while (k < chars.size()) {
        if (!chars.beginsName(k)) {
            out += chars.view(k, k + 1);
            ++k;
            continue;
        }
        const qsizetype start = k;
        k = chars.nameEnd(k);
        const QString word = chars.mid(start, k);
        const QString lower = word.toLower();
        // A name before "(" is a call, unless it ends in a digit and names no function: "x2(3)" is a
        // product, so x2 is written out like any other use of it.
        const bool calls =
            chars.is(k, '(') && (!chars.isNumeric(k - 1) || isFunctionName(word) || functions.contains(word));
        if (lower == u"x" || lower == u"pi" || lower == u"e" || calls) {
            out += word;
            continue;
        }
        const auto fn = functions.constFind(word);
        if (fn != functions.constEnd()) {
            const auto key = qMakePair(word, depth + 1);
            const auto cached = state.done.constFind(key);
            if (cached != state.done.constEnd() && state.budget >= cached.value().size()) {
                state.budget -= cached.value().size();
                out += u'(' + cached.value() + u')';
                continue;
            }
            if (state.budget >= fn.value().size()) {
                state.budget -= fn.value().size();
                const QString inner = expand(fn.value(), depth + 1, state);
                state.done.insert(key, inner);
                out += u'(' + inner + u')';
                continue;
            }
        }
        const auto var = vars.constFind(word);
        if (fn == functions.constEnd() && var != vars.constEnd()) {
            QString number = plotNumberText(var.value());
            // Keep the number apart from digits around it and its sign from the operator before it.
            const bool digitBefore = !out.isEmpty() && (out.back().isDigit() || out.back() == u'.');
            const bool digitAfter = chars.isNumeric(k) || chars.is(k, '.');
            if (number.startsWith(u'-') || digitBefore || digitAfter) number = u'(' + number + u')';
            state.budget -= number.size();
            out += number;
            continue;
        }
        out += word;
    }
    return out;
}

// ---- expressions -----------------------------------------------------------------------------

EvalResult<double> ScriptEvaluator::evaluate(const QString& text) {
    ExprParser parser(text, ExprDialect::script());
    const ExprPtr tree = parser.parseAll();
    return evaluateTree(text, tree, parser.errorRange(), 0);
}

EvalResult<double> ScriptEvaluator::evaluateTree(const QString& text, const ExprPtr& tree,
                                                 SourceRange errorAt, qsizetype offset) {
    if (!tree) return firstFailure(text, errorAt, offset);
    failure_.reset();
    double value = 0;
    if (!walk(*tree, value)) return failure_.value_or(EvalFailure::parse(tree->range));
    return value;
}

EvalFailure ScriptEvaluator::firstFailure(const QString& text, SourceRange at, qsizetype offset) {
    std::vector<ExprPtr> leaves;
    ExprParser again(text, ExprDialect::script(), offset);
    again.recordLeaves(&leaves);
    again.parseAll();
    double ignored = 0;
    for (const ExprPtr& leaf : leaves) {
        failure_.reset();
        if (!walk(*leaf, ignored)) return *failure_;
    }
    return EvalFailure::parse(at);
}

std::optional<double> ScriptEvaluator::value(const QString& expression, double x, double y) {
    const auto oldX = vars.constFind(QStringLiteral("x")) != vars.constEnd()
                          ? std::optional<double>(vars.value(QStringLiteral("x")))
                          : std::nullopt;
    const auto oldY = vars.constFind(QStringLiteral("y")) != vars.constEnd()
                          ? std::optional<double>(vars.value(QStringLiteral("y")))
                          : std::nullopt;
    vars.insert(QStringLiteral("x"), x);
    vars.insert(QStringLiteral("y"), y);
    const auto result = evaluate(expression);
    const auto restore = [this](const QString& name, std::optional<double> old) {
        if (old)
            vars.insert(name, *old);
        else
            vars.remove(name);
    };
    restore(QStringLiteral("x"), oldX);
    restore(QStringLiteral("y"), oldY);
    if (!result.ok() || !std::isfinite(result.value())) return std::nullopt;
    return result.value();
}

bool ScriptEvaluator::variable(const ExprNode& node, double& out) {
    const QString name = node.text.toString();
    const auto it = vars.constFind(name);
    if (it != vars.constEnd()) {
        out = it.value();
        return true;
    }
    for (auto v = vars.cbegin(); v != vars.cend(); ++v) {
        if (v.key().compare(name, Qt::CaseInsensitive) == 0) {
            out = v.value();
            return true;
        }
    }
    failure_ = EvalFailure::undefined(name, node.range);
    return false;
}

bool ScriptEvaluator::walk(const ExprNode& node, double& out) {
    using Kind = ExprNode::Kind;
    switch (node.kind) {
    case Kind::Num: {
        const auto value = ExpressionCharacters::readDecimal(node.text);
        if (!value) {
            failure_ = EvalFailure::parse(node.range);
            return false;
        }
        out = *value;
        return true;
    }
    case Kind::Ident:
        return variable(node, out);
    case Kind::Call: {
        double arg = 0;
        if (node.children.size() != 1 || !walk(*node.children[0], arg)) break;
        out = isLowerText(node.text) ? FunctionCompiler::applyNamed(node.text, arg)
                                     : FunctionCompiler::applyNamed(node.text.toString().toLower(), arg);
        return true;
    }
    case Kind::Neg:
        if (!walk(*node.children[0], out)) return false;
        out = -out;
        return true;
    case Kind::Binary: {
        if (node.op == u'^') {
            double exponent = 0;
            if (!walk(*node.children[0], out) || !walk(*node.children[1], exponent)) return false;
            out = std::pow(out, exponent);
            return true;
        }
        // Sums and products chain to the left: walk the left spine without recursing on it.
        QVarLengthArray<const ExprNode*, 32> spine;
        const ExprNode* n = &node;
        while (n->kind == Kind::Binary && n->op != u'^') {
            spine.push_back(n);
            n = n->children[0];
        }
        if (!walk(*n, out)) return false;
        for (auto it = spine.rbegin(); it != spine.rend(); ++it) {
            double rhs = 0;
            if (!walk(*(*it)->children[1], rhs)) return false;
            switch ((*it)->op.unicode()) {
            case u'+':
                out += rhs;
                break;
            case u'-':
                out -= rhs;
                break;
            case u'*':
                out *= rhs;
                break;
            case u'/':
                out /= rhs;
                break;
            default:
                failure_ = EvalFailure::parse((*it)->range);
                return false;
            }
        }
        return true;
    }
    case Kind::Matrix:
    case Kind::Not:
        break;
    }
    if (!failure_) failure_ = EvalFailure::parse(node.range);
    return false;
}

// ---- numeric built-ins -----------------------------------------------------------------------

ScriptResult ScriptEvaluator::numericCall(const QString& name, const QStringList& args) {
    const Builtin* builtin = findBuiltin(name);
    if (!builtin) return {};
    BuiltinContext ctx(*this);
    const QString usage = builtin->usageText();
    BuiltinAnswer answer;
    // interpret() never throws: a handler that runs out of memory answers like a malformed line.
    try {
        answer = builtin->handler(BuiltinCall{name, args, ctx, usage});
    } catch (const std::exception&) {
        return textResult(failureText(EvalFailure::parse()), ScriptResult::Kind::Failure);
    }
    if (answer.failed) return textResult(answer.text, ScriptResult::Kind::Failure);
    ScriptResult r = textResult(answer.text);
    r.matrix = std::move(answer.matrix);
    if (answer.value) {
        r.answered = answer.value;
        // Its value shows when the answer ends in it: "det = 5", not "x = [1, 2]".
        const QString& text = answer.text;
        const QString printed = formatNumber(*answer.value);
        const QStringView head = QStringView(text).chopped(std::min(text.size(), printed.size()));
        if (text.endsWith(printed) && (head.isEmpty() || head.trimmed().endsWith(u'=')))
            r.answeredValue = shownNumber(printed);
    }
    return r;
}

} // namespace tovrika
