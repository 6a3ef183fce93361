#pragma once
#include <QString>

namespace tovrika {

// Menus show their titles as written. Qt, and the tray's exported menus, read a single "&" as the
// mark of a keyboard mnemonic (it vanishes, or shows as "_"), so every "&" of a title is doubled.
inline QString menuTitle(QString text) {
    return text.replace(QLatin1Char('&'), QLatin1String("&&"));
}

} // namespace tovrika
