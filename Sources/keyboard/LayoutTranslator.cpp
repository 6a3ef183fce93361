#include "keyboard/LayoutTranslator.h"

namespace tovrika {

namespace {
bool isLayout(const platform::InputSource& s) {
    return s.type == platform::InputSource::Type::KeyboardLayout ||
           s.type == platform::InputSource::Type::KeyboardInputMode;
}
} // namespace

std::optional<LayoutTranslator::Pair>
LayoutTranslator::enabledEnglishAndRussian(platform::InputSources* sources) {
    if (!sources) return std::nullopt;
    Pair pair;
    for (const platform::InputSourceRef& s : sources->keyboardSources()) {
        if (!s || !s->selectCapable || !isLayout(*s) || s->languages.isEmpty()) continue;
        const QString& lang = s->languages.first();
        if (lang == QLatin1String("en") && !pair.en)
            pair.en = s;
        else if (lang == QLatin1String("ru") && !pair.ru)
            pair.ru = s;
    }
    if (!pair.en || !pair.ru) return std::nullopt;
    return pair;
}

std::optional<char32_t> LayoutTranslator::character(quint16 keyCode, const platform::InputSourceRef& source,
                                                    bool shift) {
    if (!source || !source->layout) return std::nullopt;
    const char32_t c = source->layout->character(keyCode, shift);
    if (!c) return std::nullopt;
    return c;
}

bool LayoutTranslator::sameSource(const platform::InputSourceRef& a, const platform::InputSourceRef& b) {
    if (!a || !b) return !a && !b;
    return a == b || a->identifier == b->identifier;
}

} // namespace tovrika
