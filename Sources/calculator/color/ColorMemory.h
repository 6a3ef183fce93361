#pragma once
// The colour memory: up to 30 remembered colours, newest first, one list shared by every
// calculator window and process through the user defaults.
#include "calculator/color/Color.h"

#include <QStringList>

namespace tovrika {

namespace platform {
class Defaults;
}

struct ColorMemory {
    ColorMemory() = delete;
    static constexpr const char* key = "calcColorMemory";
    static constexpr int limit = 30;

    enum class LoadChoice { Replace, Add };

    // The stored list, re-read (other windows and processes may have stored since). Not an array
    // of strings: empty. A longer list than the limit comes back whole; views show its first 30.
    static QStringList load(platform::Defaults& defaults);

    // Each change is made to the stored list on a fresh read under the domain's lock, not to a
    // window's copy, so a colour another window remembered a moment ago stays. Each answers the
    // list as stored after the change, which the window shows.
    static QStringList remember(platform::Defaults& defaults, const Color& color);
    static QStringList clear(platform::Defaults& defaults);
    // Whether to ask Replace or Add is decided on a fresh load(): an empty memory takes the
    // loaded list without a question.
    static QStringList loadPalette(platform::Defaults& defaults, const QStringList& loaded,
                                   LoadChoice choice);

    // The list after remembering `hex` (a #RRGGBB text): it moves to the front, whatever the
    // letter case or form an earlier entry of the same colour had.
    static QStringList remembered(const QStringList& memory, const QString& hex);
    // Replace: the loaded list. Add: the loaded colours first, then the memory's, each once.
    // At most 30 either way.
    static QStringList merged(const QStringList& loaded, const QStringList& memory, LoadChoice choice);

    // The #RRGGBB form of a readable entry ("abc" gives "#AABBCC"); other entries upper-cased.
    static QString normalized(const QString& entry);
};

} // namespace tovrika
