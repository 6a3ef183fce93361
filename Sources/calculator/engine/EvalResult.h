#pragma once
// What an expression evaluator answers: a value, or the reason it could not give one. The
// interpreter turns the reason into its warning text; nothing is thrown.
#include "platform/Result.h"

#include <QString>

namespace tovrika {

struct EvalFailure {
    enum class Kind { Undefined, Parse };
    Kind kind = Kind::Parse;
    QString name; // the unknown name as written, for Undefined

    static EvalFailure undefined(const QString& n) { return {Kind::Undefined, n}; }
    static EvalFailure parse() { return {Kind::Parse, {}}; }
};

template <class T> using EvalResult = Result<T, EvalFailure>;

} // namespace tovrika
