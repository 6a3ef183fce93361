#include "settings/SettingsWidgets.h"
#include "platform/EventTaps.h"
#include "platform/Processes.h"
#include "settings/SettingsShared.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tovrika::settings_ui {

using settings_detail::localized;

QLabel* sectionHeader(const char* title) {
    auto* label = new QLabel;
    const QColor accent = QApplication::palette().color(QPalette::Highlight);
    label->setTextFormat(Qt::RichText);
    label->setText(
        QStringLiteral("<span style=\"font-size:9pt; font-weight:900; color:%1; letter-spacing:0.6px\">"
                       "%2</span>")
            .arg(accent.name(), localized(title).toUpper().toHtmlEscaped()));
    label->setAccessibleName(localized(title).toUpper());
    return label;
}

QLabel* hintLabel(const char* text) {
    auto* label = new QLabel(localized(text));
    label->setWordWrap(true);
    label->setFixedWidth(500);
    QFont font = label->font();
    font.setPointSize(9);
    label->setFont(font);
    // A wrapping label in a stack gets the height of one line unless it asks for all of its lines.
    label->setMinimumHeight(label->heightForWidth(500));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, palette.color(QPalette::PlaceholderText));
    label->setPalette(palette);
    return label;
}

QScrollArea* scrollWrap(QWidget* page) {
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setWidgetResizable(true);
    scroll->setWidget(page);
    return scroll;
}

QVBoxLayout* pageStack(QWidget* page) {
    auto* stack = new QVBoxLayout(page);
    stack->setContentsMargins(22, 20, 22, 20);
    stack->setSpacing(8);
    stack->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    return stack;
}

void spacer(QVBoxLayout* stack, int height) {
    stack->addSpacing(height - stack->spacing() > 0 ? height - stack->spacing() : 0);
}

QLabel* rowLabel(const char* text) {
    auto* label = new QLabel(localized(text));
    QFont font = label->font();
    font.setPointSize(10);
    label->setFont(font);
    return label;
}

QHBoxLayout* rowStack() {
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->setContentsMargins(0, 0, 0, 0);
    return row;
}

QWidget* wrapRow(QHBoxLayout* row) {
    auto* w = new QWidget;
    row->addStretch(1);
    w->setLayout(row);
    return w;
}

QPushButton* pushButton(const char* title, QObject* context, std::function<void()> action) {
    auto* button = new QPushButton(localized(title));
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    QObject::connect(button, &QPushButton::clicked, context, std::move(action));
    return button;
}

const char* const panelUnsupportedReason =
    QT_TRANSLATE_NOOP("SettingsWindow", "Not available on Linux: this desktop has no such panel to adjust.");
const char* const fnRemapUnsupportedReason =
    QT_TRANSLATE_NOOP("SettingsWindow", "Not available here: Fn is not reported; programs already use Ctrl.");

QLabel* markUnsupported(QWidget* control, const char* reason) {
    control->setEnabled(false);
    // A row that cannot apply shows off, whatever the stored setting says.
    control->setProperty(settings_detail::unsupportedProperty, true);
    if (auto* box = qobject_cast<QCheckBox*>(control)) {
        const QSignalBlocker quiet(box);
        box->setChecked(false);
    }
    control->setToolTip(localized(reason));
    QLabel* label = hintLabel(reason);
    label->setObjectName("unsupportedReason");
    return label;
}

bool panelAdjustable(const platform::Processes* processes) {
    return processes && processes->supports(QStringLiteral("/usr/bin/defaults")) &&
           processes->supports(QStringLiteral("/usr/bin/killall"));
}

bool fnRemapsApply(const platform::EventTaps* taps) {
    return taps && taps->remapsFnAndCommandKeys();
}

} // namespace tovrika::settings_ui
