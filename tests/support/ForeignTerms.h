#pragma once
// Names of the other desktop system's parts that the Linux build replaces: its file manager, dock,
// window groups, browser, machine and the glyphs of its modifier keys. Interface texts name what
// the Linux build acts on instead (the file manager, Ctrl, Alt, Super, Shift).
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace tovrika::test {

inline QStringList foreignTerms(const QString& text) {
    static const QRegularExpression pattern(
        QStringLiteral(R"([⌘⌥⌃⇧]|\bFinder\b|\bDock\b|Stage Manager|\bSafari\b|\bApple\b|\bMac\b|\bCmd\b)"));
    QStringList found;
    for (auto it = pattern.globalMatch(text); it.hasNext();)
        found << it.next().captured();
    return found;
}

// The copy-keys row names the key its remap produces on the other system; on Linux that remap does
// not apply, and the row keeps its text.
inline bool keepsItsForeignKeyName(const QString& text) {
    return text == QStringLiteral("Ctrl or Fn + X/C/V/Z/B/I/U/N/Q → Cmd+…") ||
           text == QStringLiteral("Ctrl или Fn + X/C/V/Z/B/I/U/N/Q → Cmd+…");
}

} // namespace tovrika::test
