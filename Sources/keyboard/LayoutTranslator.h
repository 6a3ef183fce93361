#pragma once
// The user's enabled English and Russian layouts, and what a key types in a layout.
#include "platform/InputSources.h"

#include <optional>

namespace tovrika {

struct LayoutTranslator {
    LayoutTranslator() = delete;

    struct Pair {
        platform::InputSourceRef en;
        platform::InputSourceRef ru;
    };

    // The first select-capable layout whose primary language is exactly "en", and the same for "ru",
    // in the system's order; none unless both exist (nor without sources).
    static std::optional<Pair> enabledEnglishAndRussian(platform::InputSources* sources);
    // The one character the key types in `source`, or none (no layout data, a dead key, a key
    // that types nothing).
    static std::optional<char32_t> character(quint16 keyCode, const platform::InputSourceRef& source,
                                             bool shift);
    // Whether two sources are the same one (by identifier; a missing source equals only another).
    static bool sameSource(const platform::InputSourceRef& a, const platform::InputSourceRef& b);
};

} // namespace tovrika
