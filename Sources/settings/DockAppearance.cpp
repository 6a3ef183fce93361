#include "settings/DockAppearance.h"
#include "app/Settings.h"
#include "platform/Processes.h"
#include "settings/SettingsShared.h"
#include "settings/SettingsWidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>

namespace tovrika {

void applyDockAppearance(const Settings& settings, platform::Processes* panelTools) {
    if (!settings_ui::panelAdjustable(panelTools)) return;
    platform::Processes& processes = *panelTools;
    const QString tool = QStringLiteral("/usr/bin/defaults");
    const QString dock = QStringLiteral("com.apple.dock");
    const qint64 size = settings.dockTileSize();
    const bool magnify = settings.dockMagnification();
    if (size > 0) processes.run(tool, {"write", dock, "tilesize", "-int", QString::number(size)});
    processes.run(tool, {"write", dock, "magnification", "-bool", magnify ? "true" : "false"});
    if (magnify) processes.run(tool, {"write", dock, "largesize", "-int", "80"});
    processes.run(QStringLiteral("/usr/bin/killall"), {"Dock"});
}

const std::vector<int>& DockAppearance::dockSizes() {
    static const std::vector<int> sizes = {0, 36, 48, 64};
    return sizes;
}

QWidget* DockAppearance::makeSizeRow() {
    QHBoxLayout* row = settings_ui::rowStack();
    row->addWidget(settings_ui::rowLabel(QT_TRANSLATE_NOOP("SettingsWindow", "Icon size:")));
    auto* popup = new QComboBox;
    popup->setObjectName("dockSizePopup");
    for (const char* title :
         {QT_TRANSLATE_NOOP("SettingsWindow", "Default"), QT_TRANSLATE_NOOP("SettingsWindow", "Small"),
          QT_TRANSLATE_NOOP("SettingsWindow", "Medium"), QT_TRANSLATE_NOOP("SettingsWindow", "Large")})
        popup->addItem(settings_detail::localized(title));
    const qint64 stored = settings_.dockTileSize();
    int selected = 0;
    for (std::size_t i = 0; i < dockSizes().size(); ++i)
        if (dockSizes()[i] == stored) selected = int(i);
    popup->setCurrentIndex(selected);
    QObject::connect(popup, &QComboBox::activated, this, [this](int index) { dockSizeChanged(index); });
    sizePopup_ = popup;
    row->addWidget(popup);
    return settings_ui::wrapRow(row);
}

QCheckBox* DockAppearance::makeMagnificationBox() {
    auto* magnify = new QCheckBox(settings_detail::localized("Enlarge icons under the pointer"));
    magnify->setObjectName("dockMagnification");
    magnify->setChecked(settings_.dockMagnification());
    QObject::connect(magnify, &QCheckBox::clicked, this, [this](bool on) { dockMagnificationToggled(on); });
    magnification_ = magnify;
    return magnify;
}

void DockAppearance::dockSizeChanged(int index) {
    if (index < 0 || index >= int(dockSizes().size())) return;
    settings_.setDockTileSize(dockSizes()[index]);
    applyDockAppearance(settings_, processes_);
}

void DockAppearance::dockMagnificationToggled(bool on) {
    settings_.setDockMagnification(on);
    applyDockAppearance(settings_, processes_);
}

} // namespace tovrika
