#pragma once
// Retypes the selected text of the frontmost application in the other layout, through the general
// pasteboard: copy, convert key by key, paste, select the layout of the result, and put the user's
// pasteboard back. With nothing selected it runs the caller's action instead.
#include "platform/EditActions.h"
#include "platform/InputSources.h"
#include "platform/Pasteboard.h"
#include "platform/Scheduler.h"

#include <QHash>
#include <functional>

namespace tovrika {

class EventSynthesizer;

struct SelectionConverter {
    SelectionConverter() = delete;

    enum class Direction { englishToRussian, russianToEnglish, undecided };
    using CharMap = QHash<char32_t, char32_t>;
    struct CharMaps {
        CharMap enToRu;
        CharMap ruToEn;
    };

    static constexpr double copyWait = 0.12;
    static constexpr double restoreWait = 0.15;
    // How long a program has to copy a selection it does not publish, after the copy key went out.
    static constexpr double copyLimit = 2.0;

    // Returns at once; the work finishes on the main queue 0.12 s (and 0.27 s) later. The copy and
    // paste keys go out through `out`. Without a pasteboard or the two layouts it runs `noSelection`
    // at once. With `edit` the selection is read through it, with no copy key unless it names one
    // for a selection the program keeps to itself, and the paste is its chord; the pasteboard is
    // still put back after the paste.
    static void convertSelectionOrFallback(platform::Scheduler& scheduler, EventSynthesizer& out,
                                           platform::Pasteboard* pasteboard, platform::InputSources* sources,
                                           std::function<void()> noSelection,
                                           platform::EditActions* edit = nullptr);

    // Unshifted characters of keys 0...127, lower-cased; the lowest key code wins.
    static CharMaps buildCharMaps(const platform::InputSourceRef& en, const platform::InputSourceRef& ru);
    static Direction detectDirection(const QString& text);
    static QString transliterate(const QString& text, const CharMap& map);
    // Puts `items` back, marked as the suite's momentary content (Pasteboard::transientMarker).
    static void restore(platform::Pasteboard& pasteboard, const QList<platform::Pasteboard::Item>& items);
};

} // namespace tovrika
