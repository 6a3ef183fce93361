#pragma once
// Fields where the user types code for the suite itself (the calculator's formula fields and
// console). The layout switcher leaves what is typed there alone: a formula's names are Latin.
#include <QObject>

class QWidget;

namespace tovrika::platform {
class CodeFields;
}

namespace tovrika::CodeInput {

void mark(QWidget* field);
bool isMarked(const QWidget* widget);
// True while the keyboard focus is in a marked field of this program's active window.
bool hasFocus();

// Tells the display, as the focus moves, which of this program's top-level windows have it in a
// marked field, so that another copy's switcher (the suite's beside the stand-alone calculator)
// leaves those keys alone too. One per program, for as long as it has windows.
class FocusAnnouncer : public QObject {
public:
    explicit FocusAnnouncer(platform::CodeFields& fields);

private:
    void focusChanged(QWidget* old, QWidget* now);
    void tell(QWidget* window);
    platform::CodeFields& fields_;
};

} // namespace tovrika::CodeInput
