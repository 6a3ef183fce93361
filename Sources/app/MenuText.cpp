#include "app/MenuText.h"

#include <QAction>
#include <QKeySequence>

namespace tovrika {

QString chordLabel(const QKeySequence& keys) {
    if (keys.isEmpty()) return {};
    const QKeyCombination chord = keys[0];
    const Qt::KeyboardModifiers mods = chord.keyboardModifiers();
    QString label;
    if (mods & Qt::ControlModifier) label += QStringLiteral("Ctrl+");
    if (mods & Qt::AltModifier) label += QStringLiteral("Alt+");
    if (mods & Qt::ShiftModifier) label += QStringLiteral("Shift+");
    if (mods & Qt::MetaModifier) label += QStringLiteral("Super+");
    switch (chord.key()) {
    case Qt::Key_Left:
        return label + QStringLiteral("←");
    case Qt::Key_Right:
        return label + QStringLiteral("→");
    case Qt::Key_Up:
        return label + QStringLiteral("↑");
    case Qt::Key_Down:
        return label + QStringLiteral("↓");
    default:
        return label + QKeySequence(chord.key()).toString(QKeySequence::PortableText);
    }
}

void setMenuChord(QAction& action, const QKeySequence& keys) {
    action.setShortcut(keys);
    const QString title = action.text().section(QLatin1Char('\t'), 0, 0);
    action.setText(keys.isEmpty() ? title : title + QLatin1Char('\t') + chordLabel(keys));
}

} // namespace tovrika
