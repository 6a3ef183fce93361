#pragma once
// What an expression evaluator answers: a value, or the reason it could not give one. The
// interpreter turns the reason into its warning text; nothing is thrown.
#include "calculator/expression/Expression.h"
#include "platform/Result.h"

#include <QString>

namespace tovrika {

struct EvalFailure {
    enum class Kind { Undefined, Parse };
    Kind kind = Kind::Parse;
    QString name;      // the unknown name as written, for Undefined
    SourceRange range; // where in the expression's text, so a view can mark the place

    static EvalFailure undefined(const QString& n, SourceRange at = {}) { return {Kind::Undefined, n, at}; }
    static EvalFailure parse(SourceRange at = {}) { return {Kind::Parse, {}, at}; }
};

template <class T> using EvalResult = Result<T, EvalFailure>;

} // namespace tovrika
