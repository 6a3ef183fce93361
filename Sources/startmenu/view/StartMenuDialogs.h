#pragma once
// The small modal dialogs the menu's default hooks show, and the menu's texts.
#include <QString>
#include <optional>

namespace tovrika::startmenu {

QString menuText(const char* text);
// Asks for one line of text; nothing when cancelled.
std::optional<QString> askLine(const QString& message, const QString& initial, const QString& placeholder,
                               const QString& accept, int fieldWidth);
// A warning with `accept` and "Cancel"; true when the user chose `accept`.
bool askConfirmation(const QString& message, const QString& informative, const QString& accept);

} // namespace tovrika::startmenu
