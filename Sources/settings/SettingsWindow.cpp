#include "settings/SettingsWindow.h"
#include "app/AppMode.h"
#include "app/AppSettingsHost.h"
#include "app/Application.h"
#include "app/DockPresence.h"
#include "app/LoginItemManager.h"
#include "app/Settings.h"
#include "platform/ApplicationHost.h"
#include "platform/LoginItems.h"
#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"
#include "platform/Services.h"
#include "platform/SymbolImages.h"
#include "settings/SegmentRow.h"
#include "settings/SettingsShared.h"
#include "settings/WordListEditor.h"
#include "ui/MainMenu.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QMainWindow>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace tovrika {

using K = Settings::Key;

namespace {

using settings_detail::host;
using settings_detail::localized;

bool loginItemEnabled() {
    auto* items = platform::services().find<platform::LoginItems>();
    return items && items->status() == platform::LoginItems::Status::enabled;
}

// The window reports its own closing to the controller.
class SettingsMainWindow : public QMainWindow {
public:
    explicit SettingsMainWindow(SettingsWindow* controller) : controller_(controller) {}

protected:
    void closeEvent(QCloseEvent* event) override {
        QMainWindow::closeEvent(event);
        if (event->isAccepted() && controller_) controller_->windowWillClose();
    }

private:
    QPointer<SettingsWindow> controller_;
};

QImage tinted(const QString& symbol, const QColor& colour) {
    const QString path = platform::SymbolImages::path(symbol);
    QImage image(44, 44, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    if (path.isEmpty()) return image;
    QPainter p(&image);
    QIcon(path).paint(&p, image.rect());
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(image.rect(), colour);
    return image;
}

} // namespace

const std::vector<SettingsWindow::ToolbarToggle>& SettingsWindow::toolbarSpec() {
    static const std::vector<ToolbarToggle> spec = {
        {"isolatedAppsModeEnabled", "macwindow.on.rectangle",
         QT_TRANSLATE_NOOP("SettingsWindow", "Isolated apps: activating an app hides all others")},
        {"composerPanelEnabled", "dock.rectangle",
         QT_TRANSLATE_NOOP("SettingsWindow", "Composer panel: recent windows at the bottom edge")},
        {"autoSwitchLayoutEnabled", "keyboard.badge.ellipsis",
         QT_TRANSLATE_NOOP("SettingsWindow", "Auto-switch layout (EN ↔ RU)")},
        {"sleepBlockerEnabled", "laptopcomputer",
         QT_TRANSLATE_NOOP("SettingsWindow", "Keep awake on lid close (Ctrl+Super+S)")},
    };
    return spec;
}

SettingsWindow::SettingsWindow() = default;

SettingsWindow::~SettingsWindow() {
    delete window_;
}

SettingsWindow& SettingsWindow::shared() {
    return platform::processWide<SettingsWindow>();
}

QList<int> SettingsWindow::segmentRowSizes(int pageCount) {
    if (pageCount <= 0) return {};
    const int first = pageCount < 5 ? pageCount : (pageCount + 1) / 2;
    if (first == pageCount) return {first};
    return {first, pageCount - first};
}

void SettingsWindow::show() {
    if (!window_) build();
    refreshStates();
    if (!holding_) {
        DockPresence::acquire();
        holding_ = true;
    }
    platform::service<platform::ApplicationHost>().activate();
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        QRect frame = window_->frameGeometry();
        frame.moveCenter(area.center());
        window_->move(frame.topLeft());
    }
    if (window_->isMinimized()) window_->showNormal();
    window_->show();
    window_->raise();
    window_->activateWindow();
}

void SettingsWindow::windowWillClose() {
    if (!holding_) return;
    holding_ = false;
    DockPresence::release();
}

void SettingsWindow::build() {
    const bool switcher = AppMode::isSwitcher();
    window_ = new SettingsMainWindow(this);
    window_->setObjectName("settingsWindow");
    window_->setWindowTitle(switcher ? localized("Quorrin Settings") : localized("Tovrika Settings"));
    window_->setMinimumSize(640, 420);
    window_->resize(780, 520);
    if (!switcher) makeToolbar();

    auto* tabs = new QStackedWidget;
    tabs->setObjectName("tabView");
    tabView_ = tabs;
    addPage("general", "⚙︎ ", QT_TRANSLATE_NOOP("SettingsWindow", "General"), makeGeneralTab());
    addPage("autoswitch", "🔤 ", QT_TRANSLATE_NOOP("SettingsWindow", "Keyboard auto-switch"),
            makeAutoSwitchTab());
    if (!switcher) {
        addPage("osttaskbar", "📊 ", QT_TRANSLATE_NOOP("SettingsWindow", "Ostrevan Taskbar"),
                makeOstrevanTaskbarTab());
        addPage("system", "🖥 ", QT_TRANSLATE_NOOP("SettingsWindow", "System"), makeSystemTab());
        addPage("specific", "🔧 ", QT_TRANSLATE_NOOP("SettingsWindow", "Specific settings"),
                makeSpecificTab());
    }
    addPage("feedback", "✉︎ ", QT_TRANSLATE_NOOP("SettingsWindow", "Feedback"), makeFeedbackTab());
    finishTabs();
    MainMenu::attach(window_);
}

void SettingsWindow::addPage(const char* id, const char* prefix, const char* title, QWidget* view) {
    view->setObjectName(id);
    tabView_->addWidget(view);
    pageIds_.append(QString::fromLatin1(id));
    pageLabels_.append(QString::fromUtf8(prefix) + localized(title));
}

QWidget* SettingsWindow::page(const QString& identifier) const {
    const int index = pageIds_.indexOf(identifier);
    return index < 0 || !tabView_ ? nullptr : tabView_->widget(index);
}

void SettingsWindow::finishTabs() {
    const QList<int> sizes = segmentRowSizes(int(pageLabels_.size()));
    int first = 0;
    auto* container = new QWidget;
    auto* layout = new QVBoxLayout(container);
    layout->setContentsMargins(0, 10, 0, 0);
    layout->setSpacing(0);
    auto* rows = new QVBoxLayout;
    rows->setContentsMargins(12, 0, 12, 0);
    rows->setSpacing(6);
    for (int size : sizes) {
        auto* row = new SegmentRow(pageLabels_.mid(first, size), first);
        row->onClick = [this, row](int segment) { tabSegmentClicked(row, segment); };
        tabSegments_.append(row);
        rows->addWidget(row);
        first += size;
    }
    if (!tabSegments_.isEmpty()) tabSegments_.first()->setSelectedSegment(0);
    layout->addLayout(rows);
    layout->addSpacing(8);
    layout->addWidget(tabView_, 1);
    window_->setCentralWidget(container);
    if (!observing_) {
        observing_ = true;
        QPointer<SettingsWindow> self(this);
        platform::NotificationCenter::defaultCenter().addObserver(Settings::changedNotification,
                                                                  [self](const QVariantMap&) {
                                                                      if (self) self->externalChange();
                                                                  });
    }
}

void SettingsWindow::tabSegmentClicked(SegmentRow* sender, int segment) {
    if (segment < 0 || segment >= sender->count()) return;
    sender->setSelectedSegment(segment);
    if (tabView_) tabView_->setCurrentIndex(sender->tag() + segment);
    for (SegmentRow* row : tabSegments_)
        if (row != sender) row->setSelectedSegment(-1);
}

// The toolbar.

void SettingsWindow::makeToolbar() {
    auto* bar = new QToolBar;
    bar->setObjectName("TovrikaSettingsToolbar");
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    bar->setContextMenuPolicy(Qt::PreventContextMenu);
    for (const ToolbarToggle& t : toolbarSpec()) {
        const QString key = QString::fromLatin1(t.key);
        auto* button = new QToolButton;
        button->setObjectName(key);
        button->setAutoRaise(true);
        button->setToolTip(localized(t.tooltip));
        button->setFixedSize(26, 22);
        button->setIconSize(QSize(22, 18));
        QObject::connect(button, &QToolButton::clicked, this, [this, key] { toolbarToggle(key); });
        bar->addWidget(button);
        toolbarButtons_.insert(key, button);
    }
    window_->addToolBar(Qt::TopToolBarArea, bar);
}

void SettingsWindow::toolbarToggle(const QString& key) {
    if (key.isEmpty()) return;
    const bool value = settingValue(key);
    if (AppSettingsHost* h = host()) h->applySetting(key, !value);
    updateToolbarTints();
}

QString SettingsWindow::toolbarTint(const QString& key) const {
    return toolbarTints_.value(key);
}

void SettingsWindow::updateToolbarTints() {
    const QPalette palette = QApplication::palette();
    for (const ToolbarToggle& t : toolbarSpec()) {
        const QString key = QString::fromLatin1(t.key);
        QToolButton* button = toolbarButtons_.value(key);
        if (!button) continue;
        const bool on = settingValue(key);
        const QColor colour =
            on ? palette.color(QPalette::Highlight) : palette.color(QPalette::PlaceholderText);
        toolbarTints_.insert(key, on ? QStringLiteral("accent") : QStringLiteral("secondary"));
        button->setIcon(QIcon(QPixmap::fromImage(tinted(QString::fromLatin1(t.symbol), colour))));
    }
}

// The checkbox registry.

QCheckBox* SettingsWindow::makeCheckbox(const char* title, const QString& key) {
    // A title's "&" is a character, not a mnemonic ("Hide & lock the Dock").
    auto* box = new QCheckBox(localized(title).replace('&', QStringLiteral("&&")));
    box->setObjectName(key);
    QPointer<QCheckBox> guarded(box);
    QObject::connect(box, &QCheckBox::clicked, this, [this, guarded] {
        if (guarded) checkboxToggled(guarded);
    });
    checks_[key].append(box);
    return box;
}

QList<QCheckBox*> SettingsWindow::checkboxes(const QString& key) const {
    QList<QCheckBox*> out;
    for (const auto& box : checks_.value(key))
        if (box) out.append(box);
    return out;
}

void SettingsWindow::checkboxToggled(QCheckBox* sender) {
    const QString key = sender->objectName();
    if (key.isEmpty()) return;
    bool value = sender->isChecked();
    if (key == QLatin1String("loginItem")) {
        if (!LoginItemManager::setEnabled(value)) value = loginItemEnabled();
        sender->setChecked(value);
        return;
    }
    if (AppSettingsHost* h = host()) h->applySetting(key, value);
    if (key == QLatin1String("taskbarEnabled")) enableTaskbarDependents();
}

void SettingsWindow::enableTaskbarDependents() {
    const bool on = Settings::shared().flag(K::taskbarEnabled, false);
    for (const auto& control : taskbarDependents_)
        if (control) control->setEnabled(on);
}

bool SettingsWindow::settingValue(const QString& key) {
    static const QHash<QString, bool> table = [] {
        QHash<QString, bool> t;
        for (K k :
             {K::languageSwitchEnabled, K::copyKeysEnabled, K::autoEnableOnLaunch, K::autoSwitchLayoutEnabled,
              K::punctuationRemapsEnabled, K::folderPeekEnabled, K::desktopFolderIconsEnabled,
              K::autoSnapMouseDragEnabled, K::fnNavigationRemapsEnabled, K::showDesktopHotkeyEnabled,
              K::pasteToFileEnabled, K::dictationEnabled, K::startAppleLogoEnabled,
              K::taskbarThumbnailsEnabled, K::taskbarMinimizeHidesEnabled, K::dirazireZadidurTrayEnabled,
              K::composerPanelEnabled, K::autoUpdateEnabled, K::showLayoutFlagEnabled})
            t.insert(Settings::rawName(k), true);
        for (K k : {K::sleepBlockerEnabled, K::invertMouseWheelEnabled, K::invertTrackpadScrollEnabled,
                    K::restoreWindowPositionsEnabled, K::oneCDoubleClickToF2Enabled,
                    K::closeButtonQuitsAppEnabled, K::taskbarEnabled, K::dockHiddenLockedEnabled,
                    K::stageStripOnRightEnabled, K::taskbarAutoHideEnabled, K::isolatedAppsModeEnabled})
            t.insert(Settings::rawName(k), false);
        return t;
    }();
    const auto found = table.constFind(key);
    if (found == table.constEnd()) return false;
    return Settings::shared().flag(*Settings::keyFromRaw(key), found.value());
}

void SettingsWindow::refreshStates() {
    for (auto it = checks_.cbegin(); it != checks_.cend(); ++it) {
        const bool value =
            it.key() == QLatin1String("loginItem") ? loginItemEnabled() : settingValue(it.key());
        for (const auto& box : it.value())
            if (box) box->setChecked(value);
    }
    enableTaskbarDependents();
    updateToolbarTints();
    updateModelUI();
}

void SettingsWindow::externalChange() {
    QPointer<SettingsWindow> self(this);
    platform::service<platform::Scheduler>().async([self] {
        if (self) self->refreshStates();
    });
}

// Page building blocks.

QLabel* SettingsWindow::sectionHeader(const char* title) {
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

QLabel* SettingsWindow::hintLabel(const char* text) {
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

QScrollArea* SettingsWindow::scrollWrap(QWidget* page) {
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setWidgetResizable(true);
    scroll->setWidget(page);
    return scroll;
}

} // namespace tovrika
