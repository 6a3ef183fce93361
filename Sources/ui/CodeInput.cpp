#include "ui/CodeInput.h"

#include <QApplication>
#include <QWidget>

namespace tovrika::CodeInput {

namespace {
constexpr char kProperty[] = "tovrikaCodeInput";
}

void mark(QWidget* field) {
    field->setProperty(kProperty, true);
}

bool isMarked(const QWidget* widget) {
    return widget && widget->property(kProperty).toBool();
}

bool hasFocus() {
    // No focus widget while another program's window is active.
    const QWidget* focus = QApplication::focusWidget();
    return focus && focus->isActiveWindow() && isMarked(focus);
}

} // namespace tovrika::CodeInput
