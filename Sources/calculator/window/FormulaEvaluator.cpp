#include "calculator/window/FormulaEvaluator.h"

namespace tovrika {

std::function<std::unique_ptr<FormulaEvaluator>()>& FormulaEvaluator::factory() {
    static std::function<std::unique_ptr<FormulaEvaluator>()> f;
    return f;
}

std::unique_ptr<FormulaEvaluator> FormulaEvaluator::make() {
    return factory() ? factory()() : nullptr;
}

} // namespace tovrika
