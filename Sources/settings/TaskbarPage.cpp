#include "settings/TaskbarPage.h"
#include "api/TaskbarControl.h"
#include "app/Settings.h"
#include "settings/SettingsCheckboxes.h"
#include "settings/SettingsShared.h"
#include "settings/SettingsWidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>
#include <cmath>

namespace tovrika {

using K = Settings::Key;
using settings_detail::localized;
using namespace settings_ui;

const std::vector<TaskbarPage::StartIconStyle>& TaskbarPage::startIconStyles() {
    static const std::vector<StartIconStyle> list = {
        {"windows", QT_TRANSLATE_NOOP("SettingsWindow", "Windows tiles")},
        {"apple", QT_TRANSLATE_NOOP("SettingsWindow", "System logo")},
        {"tk", QT_TRANSLATE_NOOP("SettingsWindow", "TK icon")},
        {"cloud", QT_TRANSLATE_NOOP("SettingsWindow", "Cloud")},
        {"custom", QT_TRANSLATE_NOOP("SettingsWindow", "Custom…")},
    };
    return list;
}

QWidget* TaskbarPage::make() {
    auto* container = new QWidget;
    page_ = container;
    auto* stack = new QVBoxLayout(container);
    stack->setContentsMargins(22, 22, 22, 0);
    stack->setSpacing(8);
    stack->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    stack->addWidget(
        checks_.make(QT_TRANSLATE_NOOP("SettingsWindow", "Activate Ostrevan taskbar"), "taskbarEnabled"));
    spacer(stack, 6);
    dependents_.clear();
    struct Row {
        const char* title;
        K key;
    };
    static const Row dependents[] = {
        {QT_TRANSLATE_NOOP("SettingsWindow", "Auto-hide taskbar (reveal at bottom edge)"),
         K::taskbarAutoHideEnabled},
        {QT_TRANSLATE_NOOP("SettingsWindow", "Window previews on icon hover"), K::taskbarThumbnailsEnabled},
        {QT_TRANSLATE_NOOP("SettingsWindow", "Minimize button hides the app into the taskbar"),
         K::taskbarMinimizeHidesEnabled},
        {QT_TRANSLATE_NOOP("SettingsWindow", "Recent-apps strip on the right"), K::stageStripOnRightEnabled},
        {QT_TRANSLATE_NOOP("SettingsWindow", "Hide & lock the desktop panel"), K::dockHiddenLockedEnabled},
        {QT_TRANSLATE_NOOP("SettingsWindow", "Isolated apps: activating an app hides all others"),
         K::isolatedAppsModeEnabled},
        {QT_TRANSLATE_NOOP("SettingsWindow", "Composer panel: recent windows at the bottom edge"),
         K::composerPanelEnabled},
        {QT_TRANSLATE_NOOP("SettingsWindow", "Ostrevan Connect icons in the tray (VPN shield, folder cloud)"),
         K::dirazireZadidurTrayEnabled},
    };
    const bool panel = panelAdjustable(processes_);
    for (const Row& r : dependents) {
        QCheckBox* box = checks_.make(r.title, Settings::rawName(r.key));
        stack->addWidget(box);
        // These two move and lock the desktop panel; without it they stay off whatever the bar does.
        if (!panel && (r.key == K::stageStripOnRightEnabled || r.key == K::dockHiddenLockedEnabled))
            stack->addWidget(markUnsupported(box, panelUnsupportedReason));
        else
            dependents_.append(box);
    }
    stack->addWidget(makeHeightRow());
    stack->addWidget(makeStartIconRow());
    enableTaskbarDependents();
    return container;
}

void TaskbarPage::enableTaskbarDependents() {
    const bool on = settings_.flag(K::taskbarEnabled);
    for (const auto& control : dependents_)
        if (control) control->setEnabled(on);
}

QWidget* TaskbarPage::makeHeightRow() {
    QHBoxLayout* row = rowStack();
    row->addWidget(rowLabel(QT_TRANSLATE_NOOP("SettingsWindow", "Taskbar height:")));
    const qint64 height = settings_.taskbarHeight();
    auto* slider = new QSlider(Qt::Horizontal);
    slider->setObjectName("taskbarHeight");
    slider->setRange(28, 72);
    slider->setValue(int(std::clamp<qint64>(height, 28, 72)));
    slider->setTracking(true);
    slider->setFixedWidth(200);
    // While the knob is held every step is stored; letting go rebuilds the bar once.
    QObject::connect(slider, &QSlider::valueChanged, this,
                     [this](int value) { taskbarHeightChanged(value, false); });
    QObject::connect(slider, &QSlider::sliderReleased, this,
                     [this, slider] { taskbarHeightChanged(slider->value(), true); });
    heightSlider_ = slider;
    dependents_.append(slider);
    row->addWidget(slider);
    auto* value = new QLabel(QString::number(height));
    value->setObjectName("taskbarHeightValue");
    QFont font = value->font();
    font.setStyleHint(QFont::Monospace);
    font.setFamily(QStringLiteral("monospace"));
    value->setFont(font);
    value->setMinimumWidth(28);
    heightValue_ = value;
    row->addWidget(value);
    return wrapRow(row);
}

void TaskbarPage::taskbarHeightChanged(double value, bool mouseUp) {
    const qint64 height = qint64(std::lround(value));
    if (heightValue_) heightValue_->setText(QString::number(height));
    settings_.setTaskbarHeight(height);
    if (mouseUp && taskbar_ && settings_.flag(K::taskbarEnabled)) {
        taskbar_->teardownTaskbar(false);
        taskbar_->startTaskbar();
    }
}

QWidget* TaskbarPage::makeStartIconRow() {
    QHBoxLayout* row = rowStack();
    row->addWidget(rowLabel(QT_TRANSLATE_NOOP("SettingsWindow", "Start button:")));
    auto* popup = new QComboBox;
    popup->setObjectName("startIconPopup");
    for (const StartIconStyle& s : startIconStyles())
        popup->addItem(localized(s.title));
    startIconPopup_ = popup;
    popup->setCurrentIndex(0);
    selectStoredStartIcon();
    QObject::connect(popup, &QComboBox::activated, this, [this](int index) { startIconChanged(index); });
    dependents_.append(popup);
    row->addWidget(popup);
    auto* choose =
        pushButton(QT_TRANSLATE_NOOP("SettingsWindow", "Choose image…"), this, [this] { chooseStartIcon(); });
    choose->setObjectName("chooseStartIcon");
    dependents_.append(choose);
    row->addWidget(choose);
    return wrapRow(row);
}

void TaskbarPage::selectStoredStartIcon() {
    if (!startIconPopup_) return;
    const QString stored = settings_.startIconStyle();
    for (std::size_t i = 0; i < startIconStyles().size(); ++i)
        if (stored == QLatin1String(startIconStyles()[i].name)) startIconPopup_->setCurrentIndex(int(i));
}

void TaskbarPage::startIconChanged(int index) {
    if (index < 0 || index >= int(startIconStyles().size())) return;
    const QString style = QString::fromLatin1(startIconStyles()[index].name);
    // "Custom…" without an image asks for one first, so a cancelled chooser leaves the style the
    // user had instead of a custom style with no image.
    if (style == QLatin1String("custom") && settings_.startCustomIconPath().isEmpty()) {
        chooseStartIcon();
        return;
    }
    settings_.setStartIconStyle(style);
    if (taskbar_) taskbar_->refreshStartButtonIcon();
}

QString TaskbarPage::askForImage() {
    if (imageChooser) return imageChooser();
    QFileDialog dialog(page_ ? page_->window() : nullptr);
    dialog.setWindowTitle(localized("Choose image…"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setMimeTypeFilters({"image/png", "image/jpeg", "image/svg+xml", "image/bmp", "image/gif"});
    dialog.setLabelText(QFileDialog::Accept, localized("Choose image…"));
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        return dialog.selectedFiles().first();
    return {};
}

void TaskbarPage::chooseStartIcon() {
    const QString path = askForImage();
    if (path.isEmpty()) {
        selectStoredStartIcon();
        return;
    }
    settings_.setStartCustomIconPath(path);
    settings_.setStartIconStyle(QStringLiteral("custom"));
    if (startIconPopup_) startIconPopup_->setCurrentIndex(4);
    if (taskbar_) taskbar_->refreshStartButtonIcon();
}

} // namespace tovrika
