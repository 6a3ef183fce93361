#pragma once
// Checks that menus show their titles as written: Qt reads a single "&" as a mnemonic mark, which
// disappears from the shown title (or becomes "_" in exported tray menus); "&&" shows as "&".
#include <QAction>
#include <QMenu>
#include <QStringList>

namespace tovrika::test {

// The title as a menu shows it.
inline QString shownTitle(const QString& text) {
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != QLatin1Char('&')) {
            out += text[i];
        } else if (i + 1 < text.size() && text[i + 1] == QLatin1Char('&')) {
            out += QLatin1Char('&');
            ++i;
        }
    }
    return out;
}

// Every title in these actions and the menus below them that carries a mnemonic mark.
inline QStringList titlesWithMnemonics(const QList<QAction*>& actions) {
    QStringList found;
    for (QAction* a : actions) {
        if (a->isSeparator()) continue;
        QString text = a->text();
        if (text.remove(QLatin1String("&&")).contains(QLatin1Char('&'))) found << a->text();
        if (a->menu()) found << titlesWithMnemonics(a->menu()->actions());
    }
    return found;
}

} // namespace tovrika::test
