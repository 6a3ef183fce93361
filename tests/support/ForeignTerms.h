#pragma once
// Names of the other desktop system's parts that the Linux build replaces: its file manager, dock,
// window groups, browser, machine, settings panes and the glyphs of its modifier keys. Interface
// texts name what the Linux build acts on instead (the file manager, Ctrl, Alt, Super, Shift).
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace tovrika::test {

inline QStringList foreignTerms(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral(
        R"([⌘⌥⌃⇧]|\bFinder\b|\bDock\b|Stage Manager|\bSafari\b|\bApple\b|\bMac\b|\bmacOS\b|\biOS\b|\bCmd\b|Privacy (&|&amp;) Security|Input Monitoring)"));
    QStringList found;
    for (auto it = pattern.globalMatch(text); it.hasNext();)
        found << it.next().captured();
    return found;
}

} // namespace tovrika::test
