#include "settings/SystemPage.h"
#include "settings/SettingsCheckboxes.h"
#include "settings/SettingsShared.h"
#include "settings/SettingsWidgets.h"

#include <QCheckBox>
#include <QLabel>
#include <QVBoxLayout>

namespace tovrika {

using namespace settings_ui;

QWidget* SystemPage::make() {
    auto* page = new QWidget;
    QVBoxLayout* stack = pageStack(page);
    stack->addWidget(sectionHeader(QT_TRANSLATE_NOOP("SettingsWindow", "Windows")));
    stack->addWidget(
        checks_.make(QT_TRANSLATE_NOOP("SettingsWindow", "Auto-snap mouse-dragged windows to exact edges"),
                     "autoSnapMouseDragEnabled"));
    stack->addWidget(
        checks_.make(QT_TRANSLATE_NOOP("SettingsWindow", "Restore window positions across launches"),
                     "restoreWindowPositionsEnabled"));
    spacer(stack, 20);
    stack->addWidget(sectionHeader(QT_TRANSLATE_NOOP("SettingsWindow", "File manager")));
    stack->addWidget(checks_.make(
        QT_TRANSLATE_NOOP("SettingsWindow", "Super + hover folder in the file manager → peek inside"),
        "folderPeekEnabled"));
    stack->addWidget(checks_.make(
        QT_TRANSLATE_NOOP("SettingsWindow", "Desktop folders → icon that shows their contents (2×2 grid)"),
        "desktopFolderIconsEnabled"));
    stack->addWidget(
        checks_.make(QT_TRANSLATE_NOOP("SettingsWindow", "Paste clipboard as file (Super+V / Alt+Super+V)"),
                     "pasteToFileEnabled"));
    spacer(stack, 20);
    stack->addWidget(sectionHeader(QT_TRANSLATE_NOOP("SettingsWindow", "Power")));
    stack->addWidget(
        checks_.make(QT_TRANSLATE_NOOP("SettingsWindow", "Keep awake on lid close (Ctrl+Super+S)"),
                     "sleepBlockerEnabled"));
    stack->addWidget(hintLabel(QT_TRANSLATE_NOOP(
        "SettingsWindow",
        "Lid-closed operation is used at your own risk: the computer heats up more, and the developer "
        "is not liable for damage to equipment.")));
    spacer(stack, 20);
    stack->addWidget(sectionHeader(QT_TRANSLATE_NOOP("SettingsWindow", "Desktop panel")));
    const bool adjustable = panelAdjustable(processes_);
    // Without a panel to adjust the rows say why under them; "applies when visible" would not be true.
    if (adjustable)
        stack->addWidget(hintLabel(QT_TRANSLATE_NOOP(
            "SettingsWindow", "Applies when the desktop panel is visible (Ostrevan taskbar off).")));
    QWidget* size = dock_.makeSizeRow();
    QWidget* magnify = dock_.makeMagnificationBox();
    stack->addWidget(size);
    stack->addWidget(magnify);
    if (!adjustable) {
        // One reason line under both rows.
        size->setEnabled(false);
        size->setToolTip(settings_detail::localized(panelUnsupportedReason));
        stack->addWidget(markUnsupported(magnify, panelUnsupportedReason));
    }
    return scrollWrap(page);
}

QWidget* makeSpecificPage(SettingsCheckboxes& checks) {
    auto* page = new QWidget;
    QVBoxLayout* stack = pageStack(page);
    stack->addWidget(sectionHeader("1С"));
    stack->addWidget(
        checks.make(QT_TRANSLATE_NOOP("SettingsWindow", "Double-click → Ctrl+Enter (Pop when it fires)"),
                    "oneCDoubleClickToF2Enabled"));
    stack->addWidget(hintLabel(QT_TRANSLATE_NOOP(
        "SettingsWindow", "For the 1С:Enterprise client, where a double click in a list may neither edit "
                          "the cell nor fire “Выбор”: the double click also sends Ctrl+Enter.")));
    return scrollWrap(page);
}

} // namespace tovrika
