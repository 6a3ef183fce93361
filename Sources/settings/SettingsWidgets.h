#pragma once
// The building blocks every settings page is made of: section headers, hints, rows and the page
// stack.
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QString>
#include <QVBoxLayout>
#include <functional>

namespace tovrika::platform {
class EventTaps;
class Processes;
} // namespace tovrika::platform

namespace tovrika::settings_ui {

QLabel* sectionHeader(const char* title);
QLabel* hintLabel(const char* text);
QScrollArea* scrollWrap(QWidget* page);
// The page stack: vertical, leading-aligned, 8 points apart.
QVBoxLayout* pageStack(QWidget* page);
// Space of `height` between two items, the stack's own spacing included.
void spacer(QVBoxLayout* stack, int height);
QLabel* rowLabel(const char* text);
QHBoxLayout* rowStack();
QWidget* wrapRow(QHBoxLayout* row);
QPushButton* pushButton(const char* title, QObject* context, std::function<void()> action);
// A control this system cannot act on: disabled, with the reason as its tooltip and as the one-line
// label returned, which goes right below it.
QLabel* markUnsupported(QWidget* control, const char* reason);
// Why: for the desktop panel's rows, and for the Fn and command-key remap rows.
extern const char* const panelUnsupportedReason;
extern const char* const fnRemapUnsupportedReason;
// Whether `processes` runs the desktop panel's preferences tool, and whether `taps` apply the Fn and
// command-key remaps; neither without the service.
bool panelAdjustable(const platform::Processes* processes);
bool fnRemapsApply(const platform::EventTaps* taps);

} // namespace tovrika::settings_ui
