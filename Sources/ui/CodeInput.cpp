#include "ui/CodeInput.h"
#include "platform/CodeFields.h"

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

FocusAnnouncer::FocusAnnouncer(platform::CodeFields& fields) : fields_(fields) {
    connect(qApp, &QApplication::focusChanged, this, &FocusAnnouncer::focusChanged);
}

void FocusAnnouncer::focusChanged(QWidget* old, QWidget* now) {
    if (now) tell(now->window());
    // The window the focus left (or that went inactive) keeps what its own focus widget is.
    if (old && (!now || old->window() != now->window())) tell(old->window());
}

void FocusAnnouncer::tell(QWidget* window) {
    // A window without a native one yet (or any more) has nothing to say it on.
    if (const WId id = window->internalWinId())
        fields_.setCodeFocus(quint64(id), isMarked(window->focusWidget()));
}

} // namespace tovrika::CodeInput
