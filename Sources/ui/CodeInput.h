#pragma once
// Fields where the user types code for the suite itself (the calculator's formula fields and
// console). The layout switcher leaves what is typed there alone: a formula's names are Latin.
class QWidget;

namespace tovrika::CodeInput {

void mark(QWidget* field);
bool isMarked(const QWidget* widget);
// True while the keyboard focus is in a marked field of this program's active window.
bool hasFocus();

} // namespace tovrika::CodeInput
