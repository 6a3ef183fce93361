#pragma once
#include <QString>

class QAction;
class QKeySequence;

namespace tovrika {

// Menus show their titles as written. Qt, and the tray's exported menus, read a single "&" as the
// mark of a keyboard mnemonic (it vanishes, or shows as "_"), so every "&" of a title is doubled.
inline QString menuTitle(QString text) {
    return text.replace(QLatin1Char('&'), QLatin1String("&&"));
}

// A chord as the suite's own texts write it: "Ctrl+Super+←", "Alt+Shift+V". Qt's own names read
// "Meta+Ctrl+Left" on Linux, unlike every other label of the menus.
QString chordLabel(const QKeySequence& keys);

// Gives a menu entry its key and shows that key in the suite's form: a menu shows the text after
// a tab in the key column instead of the shortcut's own name.
void setMenuChord(QAction& action, const QKeySequence& keys);

} // namespace tovrika
