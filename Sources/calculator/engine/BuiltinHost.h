#pragma once
// What the numeric built-ins reach of the interpreter that calls them: its variables and user
// functions, one expression evaluated, and a text inlined for the function compiler.
#include "calculator/engine/EvalResult.h"

#include <QMap>
#include <QString>

namespace tovrika {

using ScriptVars = QMap<QString, double>;
using ScriptFunctions = QMap<QString, QString>;

class BuiltinHost {
public:
    virtual ~BuiltinHost() = default;
    virtual EvalResult<double> evaluate(const QString& text) = 0;
    virtual QString expandForPlot(const QString& text, int depth = 0) const = 0;
    virtual ScriptVars& variables() = 0;
    virtual const ScriptFunctions& userFunctions() const = 0;
};

} // namespace tovrika
