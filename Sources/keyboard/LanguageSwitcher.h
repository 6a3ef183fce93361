#pragma once
// Input-source switching, the language of the current source, and its change notification.
#include "platform/InputSources.h"

#include <QString>
#include <functional>
#include <optional>

namespace tovrika {

struct LanguageSwitcher {
    LanguageSwitcher() = delete;
    // Selects the enabled layout after the current one, wrapping; the first one when the current
    // source is not among them; nothing with fewer than two. Null sources: nothing.
    static void switchToNextInputSource(platform::InputSources* sources);
    // The lower-cased primary language of the current keyboard source ("sr" for "sr-Latn").
    static std::optional<QString> currentLanguageCode(platform::InputSources* sources);
    // Runs `action` on the main queue after every change of the selected source, for good.
    static void observeInputSourceChanges(platform::InputSources* sources, std::function<void()> action);
};

} // namespace tovrika
