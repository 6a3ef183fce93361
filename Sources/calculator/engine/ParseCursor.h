#pragma once
// The read state shared by the engine's recursive-descent parsers: the characters, the position,
// the nesting guard and the first failure met.
#include "calculator/engine/EvalResult.h"
#include "calculator/expression/ExpressionCharacters.h"

#include <optional>

namespace tovrika {

struct ParseCursor {
    ExpressionCharacters s;
    qsizetype i = 0;
    int m_nesting = 0;
    std::optional<EvalFailure> m_failure;

    bool eat(char c) {
        if (s.is(i, c)) {
            ++i;
            return true;
        }
        return false;
    }
    // Keeps the first failure; always false so a parse step can `return fail(...)`.
    bool fail(EvalFailure f) {
        if (!m_failure) m_failure = std::move(f);
        return false;
    }
};

} // namespace tovrika
