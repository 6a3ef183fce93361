// The pages of the settings window and their rows.
#include "app/AppMode.h"
#include "app/AppSettingsHost.h"
#include "app/Application.h"
#include "app/FeedbackWindow.h"
#include "app/Settings.h"
#include "app/UpdateManager.h"
#include "platform/Provider.h"
#include "platform/Services.h"
#include "platform/Workspace.h"
#include "settings/DockAppearance.h"
#include "settings/SettingsShared.h"
#include "settings/SettingsWindow.h"
#include "settings/SpeechModels.h"
#include "settings/WordListEditor.h"
#include "taskbar/TaskbarControl.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QUrl>
#include <QVBoxLayout>
#include <cmath>

namespace tovrika {

using K = Settings::Key;

namespace {

using settings_detail::host;
using settings_detail::localized;

// The page stack: vertical, leading-aligned, 8 points apart.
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

SpeechModels* speechModels() {
    return platform::services().find<SpeechModels>();
}

struct Row {
    const char* title;
    K key;
};

} // namespace

const std::vector<SettingsWindow::Language>& SettingsWindow::languages() {
    static const std::vector<Language> list = {
        {"system", QT_TRANSLATE_NOOP("SettingsWindow", "System")},
        {"ru", "Русский"},
        {"en", "English"},
        {"de", "Deutsch"},
        {"fr", "Français"},
        {"es", "Español"},
        {"it", "Italiano"},
        {"kk", "Қазақша"},
        {"zh-Hans", "中文"},
        {"pt", "Português"},
        {"ko", "한국어"},
        {"be", "Беларуская"},
        {"uk", "Українська"},
        {"ar", "العربية"},
        {"tr", "Türkçe"},
        {"ja", "日本語"},
    };
    return list;
}

const std::vector<SettingsWindow::StartIconStyle>& SettingsWindow::startIconStyles() {
    static const std::vector<StartIconStyle> list = {
        {"windows", QT_TRANSLATE_NOOP("SettingsWindow", "Windows tiles")},
        {"apple", QT_TRANSLATE_NOOP("SettingsWindow", "System logo")},
        {"tk", QT_TRANSLATE_NOOP("SettingsWindow", "TK icon")},
        {"cloud", QT_TRANSLATE_NOOP("SettingsWindow", "Cloud")},
        {"custom", QT_TRANSLATE_NOOP("SettingsWindow", "Custom…")},
    };
    return list;
}

const std::vector<int>& SettingsWindow::dockSizes() {
    static const std::vector<int> sizes = {0, 36, 48, 64};
    return sizes;
}

// General page.

QWidget* SettingsWindow::makeGeneralTab() {
    auto* page = new QWidget;
    QVBoxLayout* stack = pageStack(page);
    stack->addWidget(sectionHeader(QT_TRANSLATE_NOOP("SettingsWindow", "Language")));
    stack->addWidget(makeLanguageRow());
    spacer(stack, 20);
    if (!AppMode::isSwitcher()) {
        stack->addWidget(sectionHeader(QT_TRANSLATE_NOOP("SettingsWindow", "Text dictation")));
        stack->addWidget(makeCheckbox(QT_TRANSLATE_NOOP("SettingsWindow", "Dictate text (Ctrl+Shift+~)"),
                                      "dictationEnabled"));
        stack->addWidget(makeModelRow());
        auto* status = new QLabel;
        status->setObjectName("modelStatus");
        QFont font = status->font();
        font.setPointSize(9);
        status->setFont(font);
        QPalette palette = status->palette();
        palette.setColor(QPalette::WindowText, palette.color(QPalette::PlaceholderText));
        status->setPalette(palette);
        modelStatusLabel_ = status;
        stack->addWidget(status);
        auto* progress = new QProgressBar;
        progress->setRange(0, 100);
        progress->setFixedWidth(360);
        progress->setTextVisible(false);
        progress->hide();
        modelProgress_ = progress;
        stack->addWidget(progress);
        spacer(stack, 20);
        stack->addWidget(sectionHeader(QT_TRANSLATE_NOOP("SettingsWindow", "Porting Windows standards")));
        static const Row habits[] = {
            {QT_TRANSLATE_NOOP("SettingsWindow",
                               "Close button (✕) on last window → quit app (Windows-style)"),
             K::closeButtonQuitsAppEnabled},
            {QT_TRANSLATE_NOOP("SettingsWindow", "Super+Shift → switch language"), K::languageSwitchEnabled},
            {QT_TRANSLATE_NOOP("SettingsWindow", "Ctrl or Fn + X/C/V/Z/B/I/U/N/Q → Cmd+…"),
             K::copyKeysEnabled},
            {QT_TRANSLATE_NOOP("SettingsWindow",
                               "Punctuation: double-tap Shift or Fn + // → , (and ,, → ,, .. → .)"),
             K::punctuationRemapsEnabled},
            {QT_TRANSLATE_NOOP("SettingsWindow", "Fn + ⌫ → Del,  Fn + ↑/↓ → Home/End,  Fn + ←/→ → PgUp/PgDn"),
             K::fnNavigationRemapsEnabled},
            {QT_TRANSLATE_NOOP("SettingsWindow", "Alt+D → show desktop (Win+D)"),
             K::showDesktopHotkeyEnabled},
            {QT_TRANSLATE_NOOP("SettingsWindow", "Invert mouse wheel scroll"), K::invertMouseWheelEnabled},
            {QT_TRANSLATE_NOOP("SettingsWindow", "Invert trackpad scroll direction"),
             K::invertTrackpadScrollEnabled},
        };
        for (const Row& r : habits)
            stack->addWidget(makeCheckbox(r.title, Settings::rawName(r.key)));
    } else {
        stack->addWidget(sectionHeader(QT_TRANSLATE_NOOP("SettingsWindow", "Switching the layout")));
        stack->addWidget(makeCheckbox(QT_TRANSLATE_NOOP("SettingsWindow", "Super+Shift → switch language"),
                                      "languageSwitchEnabled"));
        stack->addWidget(makeCheckbox(QT_TRANSLATE_NOOP("SettingsWindow", "Auto-switch layout (EN ↔ RU)"),
                                      "autoSwitchLayoutEnabled"));
        stack->addWidget(hintLabel(QT_TRANSLATE_NOOP("SettingsWindow",
                                                     "Super+\\ or Super+ё converts the selection or the last "
                                                     "word; a double-tap of Shift turns auto-switch on "
                                                     "and off.")));
        spacer(stack, 20);
        stack->addWidget(sectionHeader(QT_TRANSLATE_NOOP("SettingsWindow", "Menu bar icon")));
        stack->addWidget(makeCheckbox(
            QT_TRANSLATE_NOOP("SettingsWindow", "Show the current layout flag instead of the QN badge"),
            "showLayoutFlagEnabled"));
    }
    spacer(stack, 20);
    stack->addWidget(sectionHeader(QT_TRANSLATE_NOOP("SettingsWindow", "Other")));
    stack->addWidget(makeCheckbox(QT_TRANSLATE_NOOP("SettingsWindow", "Launch at login"), "loginItem"));
    stack->addWidget(
        makeCheckbox(QT_TRANSLATE_NOOP("SettingsWindow", "Auto-enable on launch"), "autoEnableOnLaunch"));
    stack->addWidget(makeCheckbox(QT_TRANSLATE_NOOP("SettingsWindow", "Automatically check for updates"),
                                  "autoUpdateEnabled"));
    auto* check = pushButton(QT_TRANSLATE_NOOP("SettingsWindow", "Check for updates…"), this,
                             [] { UpdateManager::shared().checkNow(); });
    check->setObjectName("checkNow");
    stack->addWidget(check);
    if (AppMode::isSwitcher()) {
        spacer(stack, 16);
        stack->addWidget(hintLabel(QT_TRANSLATE_NOOP(
            "SettingsWindow",
            "Quorrin is free. Everything else — the taskbar, dictation, screenshots, the calculator "
            "and the Windows habits — lives in Ostrevan Tovrika.")));
        auto* open = pushButton(QT_TRANSLATE_NOOP("SettingsWindow", "Open the Ostrevan Tovrika page"), this,
                                [this] { openTovrikaPage(); });
        open->setObjectName("openTovrikaPage");
        stack->addWidget(open);
    }
    return scrollWrap(page);
}

void SettingsWindow::openTovrikaPage() {
    const QUrl url(QString::fromLatin1(productPage));
    if (!url.isValid()) return;
    platform::service<platform::Workspace>().openUrl(url);
}

// Language and speech-model rows.

QWidget* SettingsWindow::makeLanguageRow() {
    QHBoxLayout* row = rowStack();
    row->addWidget(rowLabel(QT_TRANSLATE_NOOP("SettingsWindow", "Language:")));
    auto* popup = new QComboBox;
    popup->setObjectName("languagePopup");
    const QString stored = Settings::shared().appLanguage();
    int selected = 0;
    for (std::size_t i = 0; i < languages().size(); ++i) {
        const Language& l = languages()[i];
        popup->addItem(i == 0 ? localized(l.title) : QString::fromUtf8(l.title));
        if (stored == QLatin1String(l.code)) selected = int(i);
    }
    popup->setCurrentIndex(selected);
    QObject::connect(popup, &QComboBox::activated, this, [this](int index) { languageChanged(index); });
    languagePopup_ = popup;
    row->addWidget(popup);
    return wrapRow(row);
}

void SettingsWindow::languageChanged(int index) {
    if (index < 0 || index >= int(languages().size())) return;
    const QString code = QString::fromLatin1(languages()[index].code);
    if (code == Settings::shared().appLanguage()) return;
    Settings::shared().applyAppLanguage(code);
    if (AppSettingsHost* h = host()) h->restartApp();
}

QString SettingsWindow::modelItemTitle(const QString& name, qint64 approxBytes) {
    const double mb = double(approxBytes) / 1000000.0;
    const QString size = mb >= 1000 ? QString::asprintf("~%.1f ", mb / 1000) + localized("GB")
                                    : QString::asprintf("~%.0f ", mb) + localized("MB");
    QString title = name + "  (" + size + ")";
    if (name == QLatin1String(SpeechModels::bundledModel))
        title += QStringLiteral("  — ") + localized("bundled");
    return title;
}

QWidget* SettingsWindow::makeModelRow() {
    QHBoxLayout* row = rowStack();
    row->addWidget(rowLabel(QT_TRANSLATE_NOOP("SettingsWindow", "Model:")));
    auto* popup = new QComboBox;
    popup->setObjectName("modelPopup");
    modelNames_.clear();
    if (SpeechModels* models = speechModels())
        for (const SpeechModels::ModelInfo& info : models->models()) {
            popup->addItem(modelItemTitle(info.name, info.approxBytes));
            modelNames_.append(info.name);
        }
    // Without a model store there is nothing to choose or download.
    popup->setEnabled(!modelNames_.isEmpty());
    QObject::connect(popup, &QComboBox::activated, this, [this](int index) { modelPopupChanged(index); });
    modelPopup_ = popup;
    row->addWidget(popup);
    auto* download =
        pushButton(QT_TRANSLATE_NOOP("SettingsWindow", "Download"), this, [this] { downloadModel(); });
    download->setObjectName("downloadModel");
    modelDownloadButton_ = download;
    row->addWidget(download);
    return wrapRow(row);
}

void SettingsWindow::updateModelUI() {
    if (!modelPopup_) return;
    const QString name = Settings::shared().dictationModel();
    const int index = int(modelNames_.indexOf(name));
    if (index >= 0) modelPopup_->setCurrentIndex(index);
    SpeechModels* models = speechModels();
    if (models && models->isDownloading()) return;
    if (modelProgress_) modelProgress_->hide();
    QString status;
    bool missing = false;
    if (name == QLatin1String(SpeechModels::bundledModel)) {
        status = localized("Model “%1”: bundled ✓");
    } else if (models && models->isAvailable(name)) {
        status = localized("Model “%1”: downloaded ✓");
    } else {
        status = localized("Model “%1”: not downloaded");
        missing = true;
    }
    if (modelStatusLabel_) modelStatusLabel_->setText(status.arg(name));
    if (modelDownloadButton_) modelDownloadButton_->setEnabled(missing && models);
}

void SettingsWindow::modelPopupChanged(int index) {
    if (index < 0 || index >= modelNames_.size()) return;
    const QString name = modelNames_[index];
    Settings::shared().setDictationModel(name);
    updateModelUI();
    if (SpeechModels* models = speechModels(); models && models->isAvailable(name))
        models->restartForModelChange();
}

void SettingsWindow::downloadModel() {
    const QString name = Settings::shared().dictationModel();
    SpeechModels* models = speechModels();
    if (!models || models->isAvailable(name) || models->isDownloading()) return;
    setDownloadingUI(true);
    QPointer<SettingsWindow> self(this);
    models->download(
        name,
        [self, name](double fraction, qint64) {
            if (!self) return;
            if (self->modelProgress_) self->modelProgress_->setValue(int(fraction * 100));
            if (self->modelStatusLabel_)
                self->modelStatusLabel_->setText(
                    localized("Downloading %1… %2%").arg(name).arg(int(std::floor(fraction * 100))));
        },
        [self](bool ok) {
            if (!self) return;
            self->setDownloadingUI(false);
            self->updateModelUI();
            if (ok) {
                if (SpeechModels* m = speechModels()) m->restartForModelChange();
            } else if (self->modelStatusLabel_) {
                self->modelStatusLabel_->setText(localized("Model download failed"));
            }
        });
}

void SettingsWindow::setDownloadingUI(bool downloading) {
    if (modelPopup_) modelPopup_->setEnabled(!downloading && !modelNames_.isEmpty());
    if (modelDownloadButton_) modelDownloadButton_->setEnabled(!downloading);
    if (modelProgress_) {
        modelProgress_->setVisible(downloading);
        if (downloading) modelProgress_->setValue(0);
    }
}

// Keyboard auto-switch page.

QWidget* SettingsWindow::makeAutoSwitchTab() {
    auto* page = new QWidget;
    QVBoxLayout* stack = pageStack(page);
    wordEditors_.clear();
    stack->addWidget(makeCheckbox(QT_TRANSLATE_NOOP("SettingsWindow", "Auto-switch layout (EN ↔ RU)"),
                                  "autoSwitchLayoutEnabled"));
    struct ListRow {
        const char* header;
        const char* hint;
        K key;
        void (Settings::*save)(const QStringList&);
    };
    static const ListRow lists[] = {
        {QT_TRANSLATE_NOOP("SettingsWindow", "Always Russian layout"),
         QT_TRANSLATE_NOOP("SettingsWindow", "Words that must always be Russian:"), K::forcedRussianWords,
         &Settings::setForcedRussianWords},
        {QT_TRANSLATE_NOOP("SettingsWindow", "Always English layout"),
         QT_TRANSLATE_NOOP("SettingsWindow", "Words that must always be English:"), K::forcedEnglishWords,
         &Settings::setForcedEnglishWords},
        {QT_TRANSLATE_NOOP("SettingsWindow", "Never switch layout"),
         QT_TRANSLATE_NOOP("SettingsWindow", "Words the auto-switch must never touch:"), K::neverSwitchWords,
         &Settings::setNeverSwitchWords},
    };
    for (const ListRow& list : lists) {
        spacer(stack, 16);
        stack->addWidget(sectionHeader(list.header));
        stack->addWidget(hintLabel(list.hint));
        const QString key = Settings::rawName(list.key);
        auto save = list.save;
        auto editor = std::make_unique<WordListEditor>(
            500, [key] { return Settings::shared().read(key).toStringList(); },
            [save](const QStringList& words) { (Settings::shared().*save)(words); });
        editor->container()->setObjectName(key);
        stack->addWidget(editor->container());
        wordEditors_.push_back(std::move(editor));
    }
    return scrollWrap(page);
}

// Taskbar page.

QWidget* SettingsWindow::makeOstrevanTaskbarTab() {
    auto* container = new QWidget;
    auto* stack = new QVBoxLayout(container);
    stack->setContentsMargins(22, 22, 22, 0);
    stack->setSpacing(8);
    stack->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    stack->addWidget(
        makeCheckbox(QT_TRANSLATE_NOOP("SettingsWindow", "Activate Ostrevan taskbar"), "taskbarEnabled"));
    spacer(stack, 6);
    taskbarDependents_.clear();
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
    for (const Row& r : dependents) {
        QCheckBox* box = makeCheckbox(r.title, Settings::rawName(r.key));
        taskbarDependents_.append(box);
        stack->addWidget(box);
    }
    stack->addWidget(makeHeightRow());
    stack->addWidget(makeStartIconRow());
    enableTaskbarDependents();
    return container;
}

QWidget* SettingsWindow::makeHeightRow() {
    QHBoxLayout* row = rowStack();
    row->addWidget(rowLabel(QT_TRANSLATE_NOOP("SettingsWindow", "Taskbar height:")));
    const qint64 height = Settings::shared().taskbarHeight();
    auto* slider = new QSlider(Qt::Horizontal);
    slider->setObjectName("taskbarHeight");
    slider->setRange(28, 72);
    slider->setValue(int(std::clamp<qint64>(height, 28, 72)));
    slider->setTracking(true);
    slider->setFixedWidth(200);
    QObject::connect(slider, &QSlider::valueChanged, this, [this, slider](int value) {
        // While the knob is held every step is stored; letting go rebuilds the bar once.
        taskbarHeightChanged(value, false);
        (void)slider;
    });
    QObject::connect(slider, &QSlider::sliderReleased, this,
                     [this, slider] { taskbarHeightChanged(slider->value(), true); });
    heightSlider_ = slider;
    taskbarDependents_.append(slider);
    row->addWidget(slider);
    auto* value = new QLabel(QString::number(height));
    value->setObjectName("taskbarHeightValue");
    QFont font = value->font();
    font.setStyleHint(QFont::Monospace);
    font.setFamily(QStringLiteral("monospace"));
    value->setFont(font);
    value->setMinimumWidth(28);
    taskbarHeightValueLabel_ = value;
    row->addWidget(value);
    return wrapRow(row);
}

void SettingsWindow::taskbarHeightChanged(double value, bool mouseUp) {
    const qint64 height = qint64(std::lround(value));
    if (taskbarHeightValueLabel_) taskbarHeightValueLabel_->setText(QString::number(height));
    Settings::shared().setTaskbarHeight(height);
    if (mouseUp && Settings::shared().flag(K::taskbarEnabled, false)) {
        platform::callProvider(&TaskbarControl::teardownTaskbar, false);
        platform::callProvider(&TaskbarControl::startTaskbar);
    }
}

QWidget* SettingsWindow::makeStartIconRow() {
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
    taskbarDependents_.append(popup);
    row->addWidget(popup);
    auto* choose =
        pushButton(QT_TRANSLATE_NOOP("SettingsWindow", "Choose image…"), this, [this] { chooseStartIcon(); });
    choose->setObjectName("chooseStartIcon");
    taskbarDependents_.append(choose);
    row->addWidget(choose);
    return wrapRow(row);
}

void SettingsWindow::selectStoredStartIcon() {
    if (!startIconPopup_) return;
    const QString stored = Settings::shared().startIconStyle();
    for (std::size_t i = 0; i < startIconStyles().size(); ++i)
        if (stored == QLatin1String(startIconStyles()[i].name)) startIconPopup_->setCurrentIndex(int(i));
}

void SettingsWindow::startIconChanged(int index) {
    if (index < 0 || index >= int(startIconStyles().size())) return;
    const QString style = QString::fromLatin1(startIconStyles()[index].name);
    // "Custom…" without an image asks for one first, so a cancelled chooser leaves the style the
    // user had instead of a custom style with no image.
    if (style == QLatin1String("custom") && Settings::shared().startCustomIconPath().isEmpty()) {
        chooseStartIcon();
        return;
    }
    Settings::shared().setStartIconStyle(style);
    platform::callProvider(&TaskbarControl::refreshStartButtonIcon);
}

void SettingsWindow::chooseStartIcon() {
    QString path;
    if (imageChooser) {
        path = imageChooser();
    } else {
        QFileDialog dialog(window_);
        dialog.setWindowTitle(localized("Choose image…"));
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setMimeTypeFilters({"image/png", "image/jpeg", "image/svg+xml", "image/bmp", "image/gif"});
        dialog.setLabelText(QFileDialog::Accept, localized("Choose image…"));
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            path = dialog.selectedFiles().first();
    }
    if (path.isEmpty()) {
        selectStoredStartIcon();
        return;
    }
    Settings::shared().setStartCustomIconPath(path);
    Settings::shared().setStartIconStyle(QStringLiteral("custom"));
    if (startIconPopup_) startIconPopup_->setCurrentIndex(4);
    platform::callProvider(&TaskbarControl::refreshStartButtonIcon);
}

// System page.

QWidget* SettingsWindow::makeSystemTab() {
    auto* page = new QWidget;
    QVBoxLayout* stack = pageStack(page);
    stack->addWidget(sectionHeader(QT_TRANSLATE_NOOP("SettingsWindow", "Windows")));
    stack->addWidget(
        makeCheckbox(QT_TRANSLATE_NOOP("SettingsWindow", "Auto-snap mouse-dragged windows to exact edges"),
                     "autoSnapMouseDragEnabled"));
    stack->addWidget(
        makeCheckbox(QT_TRANSLATE_NOOP("SettingsWindow", "Restore window positions across launches"),
                     "restoreWindowPositionsEnabled"));
    spacer(stack, 20);
    stack->addWidget(sectionHeader(QT_TRANSLATE_NOOP("SettingsWindow", "File manager")));
    stack->addWidget(makeCheckbox(
        QT_TRANSLATE_NOOP("SettingsWindow", "Super + hover folder in the file manager → peek inside"),
        "folderPeekEnabled"));
    stack->addWidget(makeCheckbox(
        QT_TRANSLATE_NOOP("SettingsWindow", "Desktop folders → iOS-style icon (2×2 grid of contents)"),
        "desktopFolderIconsEnabled"));
    stack->addWidget(
        makeCheckbox(QT_TRANSLATE_NOOP("SettingsWindow", "Paste clipboard as file (Super+V / Alt+Super+V)"),
                     "pasteToFileEnabled"));
    spacer(stack, 20);
    stack->addWidget(sectionHeader(QT_TRANSLATE_NOOP("SettingsWindow", "Power")));
    stack->addWidget(
        makeCheckbox(QT_TRANSLATE_NOOP("SettingsWindow", "Keep awake on lid close (Ctrl+Super+S)"),
                     "sleepBlockerEnabled"));
    stack->addWidget(hintLabel(QT_TRANSLATE_NOOP(
        "SettingsWindow",
        "Lid-closed operation is used at your own risk: the computer heats up more, and the developer "
        "is not liable for damage to equipment.")));
    spacer(stack, 20);
    stack->addWidget(sectionHeader(QT_TRANSLATE_NOOP("SettingsWindow", "Desktop panel")));
    stack->addWidget(hintLabel(QT_TRANSLATE_NOOP(
        "SettingsWindow", "Applies when the desktop panel is visible (Ostrevan taskbar off).")));
    stack->addWidget(makeDockSizeRow());
    auto* magnify = new QCheckBox(localized("Magnification"));
    magnify->setObjectName("dockMagnification");
    magnify->setChecked(Settings::shared().dockMagnification());
    QObject::connect(magnify, &QCheckBox::clicked, this, [this](bool on) { dockMagnificationToggled(on); });
    dockMagnification_ = magnify;
    stack->addWidget(magnify);
    return scrollWrap(page);
}

QWidget* SettingsWindow::makeDockSizeRow() {
    QHBoxLayout* row = rowStack();
    row->addWidget(rowLabel(QT_TRANSLATE_NOOP("SettingsWindow", "Icon size:")));
    auto* popup = new QComboBox;
    popup->setObjectName("dockSizePopup");
    for (const char* title :
         {QT_TRANSLATE_NOOP("SettingsWindow", "Default"), QT_TRANSLATE_NOOP("SettingsWindow", "Small"),
          QT_TRANSLATE_NOOP("SettingsWindow", "Medium"), QT_TRANSLATE_NOOP("SettingsWindow", "Large")})
        popup->addItem(localized(title));
    const qint64 stored = Settings::shared().dockTileSize();
    int selected = 0;
    for (std::size_t i = 0; i < dockSizes().size(); ++i)
        if (dockSizes()[i] == stored) selected = int(i);
    popup->setCurrentIndex(selected);
    QObject::connect(popup, &QComboBox::activated, this, [this](int index) { dockSizeChanged(index); });
    dockSizePopup_ = popup;
    row->addWidget(popup);
    return wrapRow(row);
}

void SettingsWindow::dockSizeChanged(int index) {
    if (index < 0 || index >= int(dockSizes().size())) return;
    Settings::shared().setDockTileSize(dockSizes()[index]);
    applyDockAppearance();
}

void SettingsWindow::dockMagnificationToggled(bool on) {
    Settings::shared().setDockMagnification(on);
    applyDockAppearance();
}

// Specific settings page.

QWidget* SettingsWindow::makeSpecificTab() {
    auto* page = new QWidget;
    QVBoxLayout* stack = pageStack(page);
    stack->addWidget(sectionHeader("1С"));
    stack->addWidget(
        makeCheckbox(QT_TRANSLATE_NOOP("SettingsWindow", "Double-click → Ctrl+Enter (Pop when it fires)"),
                     "oneCDoubleClickToF2Enabled"));
    stack->addWidget(hintLabel(QT_TRANSLATE_NOOP(
        "SettingsWindow", "Works around a Qt 5.6 double-click bug in the 1С 8.3.13 client on "
                          "macOS (cell edit / “Выбор” not firing).")));
    return scrollWrap(page);
}

QWidget* SettingsWindow::makeFeedbackTab() {
    return FeedbackPage::makeFeedbackTab();
}

} // namespace tovrika
