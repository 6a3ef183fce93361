#include "startmenu/view/StartMenu.h"
#include "app/Settings.h"
#include "app/SystemTheme.h"
#include "desktop/SleepBlocker.h"
#include "keyboard/EventSynthesizer.h"
#include "platform/Bundle.h"
#include "platform/EventTaps.h"
#include "platform/FileManager.h"
#include "platform/GlobalPointer.h"
#include "platform/Log.h"
#include "platform/Pasteboard.h"
#include "platform/Processes.h"
#include "platform/Provider.h"
#include "platform/Screens.h"
#include "platform/Services.h"
#include "platform/SessionPower.h"
#include "platform/Workspace.h"
#include "platform/linux/DesktopEntry.h"
#include "shell/ShellActions.h"
#include "startmenu/AppLauncherControl.h"
#include "startmenu/view/StartMenuArt.h"
#include "taskbar/TaskbarPanel.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QMouseEvent>
#include <QPainter>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <QWindow>

namespace tovrika::startmenu {
namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("StartMenu", text);
}

platform::Screens* screens() {
    return platform::services().find<platform::Screens>();
}

std::optional<platform::Screen> menuScreen() {
    auto* s = screens();
    return s ? s->primary() : std::nullopt;
}

QColor labelColor(double alpha = 1.0) {
    QColor c = QApplication::palette().color(QPalette::WindowText);
    c.setAlphaF(float(alpha));
    return c;
}

// Asks for one line of text in a small modal dialog; nothing when cancelled.
std::optional<QString> askLine(const QString& message, const QString& initial, const QString& placeholder,
                               const QString& accept, int fieldWidth) {
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Tovrika"));
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(message, &dialog));
    auto* field = new QLineEdit(initial, &dialog);
    field->setPlaceholderText(placeholder);
    field->setFixedSize(fieldWidth, 24);
    layout->addWidget(field);
    auto* buttons = new QDialogButtonBox(&dialog);
    QPushButton* ok = buttons->addButton(accept, QDialogButtonBox::AcceptRole);
    buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    field->setFocus();
    dialog.activateWindow();
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return field->text();
}

bool askConfirmation(const QString& message, const QString& informative, const QString& accept) {
    QMessageBox box;
    box.setIcon(QMessageBox::Warning);
    box.setText(message);
    if (!informative.isEmpty()) box.setInformativeText(informative);
    QPushButton* yes = box.addButton(accept, QMessageBox::AcceptRole);
    box.addButton(tr("Cancel"), QMessageBox::RejectRole);
    box.activateWindow();
    box.exec();
    return box.clickedButton() == yes;
}

QImage letterTile(const QString& name) {
    QImage img(44, 44, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromHsv(int(qHash(name) % 360), 150, 200));
    p.drawRoundedRect(QRectF(img.rect()), 10, 10);
    QFont f;
    f.setPixelSize(24);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(img.rect(), Qt::AlignCenter, name.isEmpty() ? QStringLiteral("?") : name.left(1).toUpper());
    return img;
}

// The icon of an application, folder or file: the desktop entry's, a bundle's picture, the
// theme's icon for the type, else a letter tile.
QIcon iconForPath(const QString& path, const QString& title) {
    const QFileInfo fi(path);
    QIcon icon;
    if (fi.suffix() == QLatin1String("desktop")) {
        if (auto entry = platform::linux_backend::DesktopEntry::read(path); entry && !entry->icon.isEmpty())
            icon = QFileInfo(entry->icon).isAbsolute() ? QIcon(entry->icon) : QIcon::fromTheme(entry->icon);
    } else if (fi.suffix() == QLatin1String("app")) {
        const QFileInfoList pictures =
            QDir(path + "/Contents/Resources").entryInfoList({"*.png", "*.svg"}, QDir::Files, QDir::Name);
        if (!pictures.isEmpty()) icon = QIcon(pictures.first().filePath());
    } else if (fi.isDir()) {
        icon = QIcon::fromTheme("folder");
        if (icon.isNull()) icon = QIcon(QPixmap::fromImage(symbolPicture("folder.fill", 18)));
    } else {
        const QMimeType type = QMimeDatabase().mimeTypeForFile(fi, QMimeDatabase::MatchExtension);
        icon = QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName()));
    }
    if (icon.isNull()) icon = QIcon(QPixmap::fromImage(letterTile(title)));
    return icon;
}

QFrame* separatorLine(Qt::Orientation o) {
    auto* line = new QFrame;
    line->setObjectName(o == Qt::Horizontal ? "startMenuSeparator" : "startMenuColumnSeparator");
    line->setFrameShape(o == Qt::Horizontal ? QFrame::HLine : QFrame::VLine);
    line->setFrameShadow(QFrame::Plain);
    QPalette pal = line->palette();
    pal.setColor(QPalette::WindowText, labelColor(0.15));
    line->setPalette(pal);
    return line;
}

} // namespace

// ---------------------------------------------------------------- life cycle

static std::function<void()>& appLauncher() {
    static std::function<void()> open;
    return open;
}

void StartMenu::setAppLauncher(std::function<void()> open) {
    appLauncher() = std::move(open);
}

StartMenuHooks StartMenu::defaultHooks() {
    StartMenuHooks h;
    h.openAppLauncher = [] {
        if (appLauncher())
            appLauncher()();
        else
            platform::callProvider(&AppLauncherControl::openAppLauncher);
    };
    h.askRunCommand = [] { return askLine(tr("Run command:"), {}, tr("ls -la"), tr("Run"), 320); };
    h.confirmPower = [](const QString& question, const QString& button) {
        return askConfirmation(question, {}, button);
    };
    h.promptFolderName = [](const QString& initial) {
        return askLine(tr("New folder name:"), initial, {}, tr("Create"), 220);
    };
    h.confirmDelete = [] {
        return askConfirmation(tr("Delete this folder?"), tr("Its apps will move to favorites."),
                               tr("Delete"));
    };
    h.createWebApp = [] { platform::callProvider(&ShellActions::createWebApp); };
    h.fileManagerPid = []() -> std::optional<qint64> {
        QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
        const QString name = QStringLiteral("org.freedesktop.FileManager1");
        if (!bus || !bus->isServiceRegistered(name).value()) return std::nullopt;
        const auto pid = bus->servicePid(name);
        if (!pid.isValid() || pid.value() == 0) return std::nullopt;
        return qint64(pid.value());
    };
    h.terminal = [] { return findTerminal(qEnvironmentVariable("TERMINAL")); };
    h.shell = [] { return qEnvironmentVariable("SHELL"); };
    return h;
}

StartMenu::StartMenu(TaskbarPanel& bar, StartMenuHooks hooks) : bar_(bar), hooks_(std::move(hooks)) {
    if (!hooks_.appSources) hooks_.appSources = [this] { return defaultAppSources(ownBundlePath()); };
    store_ = std::make_unique<FavoritesStore>(platform::service<platform::Defaults>(), ownBundlePath());
    FolderCommandHooks ch;
    ch.promptFolderName = hooks_.promptFolderName;
    ch.confirmDelete = hooks_.confirmDelete;
    ch.refreshStartMenu = [this] { refreshStartMenu(); };
    ch.closeStartMenu = [this] { closeStartMenu(); };
    catalog_ = std::make_unique<AppCatalogCache>(platform::service<platform::Scheduler>(),
                                                 [this] { return hooks_.appSources(); });
    ch.allApplications = [this] { return catalog_->apps(); };
    commands_ = std::make_unique<FolderCommands>(*store_, std::move(ch));
}

StartMenu::~StartMenu() {
    *alive_ = false;
    destroyStartMenu();
}

QString StartMenu::ownBundlePath() const {
    auto* bundle = platform::services().find<platform::Bundle>();
    return bundle ? bundle->bundlePath() : QString();
}

// Windows go away after the event that asked for it: a row may be closing its own window.
static void retire(std::unique_ptr<StartMenuWindow>& window) {
    if (!window) return;
    window->hide();
    window.release()->deleteLater();
}

QRectF StartMenu::globalFrame(const QWidget* w) const {
    const QRectF qt(w->mapToGlobal(QPoint(0, 0)), w->size());
    auto* s = screens();
    return s ? s->coordinateSpace().qtToGlobal(qt) : qt;
}

static QRect toQt(const QRectF& global) {
    auto* s = screens();
    return (s ? s->coordinateSpace().globalToQt(global) : global).toRect();
}

QList<StartRowButton*> StartMenu::rows() const {
    QList<StartRowButton*> out;
    for (const auto& r : rows_)
        if (r) out << r;
    return out;
}

QList<StartRowButton*> StartMenu::favoriteRows() const {
    QList<StartRowButton*> out;
    for (const auto& r : favoriteRows_)
        if (r) out << r;
    return out;
}

void StartMenu::showPanelAt(const QPointF& origin) {
    const QRectF current = globalFrame(panel_.get());
    panel_->setGeometry(toQt(QRectF(origin.x(), origin.y(), current.width(), current.height())));
    panel_->show();
    panel_->raise();
}

void StartMenu::showAllApps() {
    if (visible_) {
        closeStartMenu();
        return;
    }
    destroyStartMenu();
    buildStartMenu();
    if (!panel_) return;
    if (auto screen = menuScreen())
        showPanelAt({screen->frame.x() + 8, barTop(screen->frame, TaskbarPanel::barHeight()) + 8});
    visible_ = true;
    bar_.setStartButtonPressed(true);
    installStartMenuMonitors();
}

void StartMenu::closeStartMenu() {
    endRowDrag();
    removeStartMenuMonitors();
    closeFlyoutLevels(0);
    if (panel_) panel_->hide();
    visible_ = false;
    for (const auto& r : rows_)
        if (r) r->setHovering(false);
    bar_.setStartButtonPressed(false);
}

void StartMenu::destroyStartMenu() {
    closeStartMenu();
    rows_.clear();
    favoriteRows_.clear();
    retire(panel_);
    baseTitles_.clear();
    allApps_.clear();
}

void StartMenu::refreshStartMenu() {
    if (!visible_ || !panel_) return;
    const QRectF old = globalFrame(panel_.get());
    destroyStartMenu();
    buildStartMenu();
    if (!panel_) return;
    showPanelAt(old.topLeft()); // y up: the bottom-left corner stays
    visible_ = true;
    installStartMenuMonitors();
}

void StartMenu::resizeStartMenuToFit() {
    auto screen = menuScreen();
    if (!panel_ || !screen) return;
    const double top = barTop(screen->frame, TaskbarPanel::barHeight());
    const double room = screen->visibleFrame.y() + screen->visibleFrame.height() - top - 16;
    const double h = std::min(room, panel_->contentHeight());
    const QRectF current = globalFrame(panel_.get());
    panel_->setGeometry(toQt(QRectF(current.x(), top + 8, current.width(), h)));
}

// ---------------------------------------------------------------- build

void StartMenu::buildStartMenu() {
    auto screen = menuScreen();
    if (!screen) return;
    rows_.clear();
    favoriteRows_.clear();
    baseTitles_.clear();
    allApps_ = catalog_->apps();
    panel_ = std::make_unique<StartMenuWindow>();
    panel_->setWindowTitle(QStringLiteral("Tovrika start menu"));

    QStringList favorites;
    for (const QString& f : store_->startFavoritePaths()) {
        const QString real = resolvedPath(f);
        QString found;
        for (const AppInfo& a : allApps_)
            if (resolvedPath(a.path) == real) {
                found = a.path;
                break;
            }
        if (found.isEmpty() && QFileInfo::exists(f)) found = f;
        if (!found.isEmpty()) favorites << found;
    }

    addAllProgramsRow();
    prepareFavoriteFolders(*store_, allApps_, translateCategory);
    if (!store_->favoriteFolders().isEmpty() || !favorites.isEmpty()) {
        addSeparator();
        addFavoriteFolderRows();
        for (const QString& f : favorites)
            addFullWidth(buildFavoriteAppRow(f));
    }

    addSeparator();
    const QString home = QDir::homePath();
    struct HomeFolder {
        QString path, title, symbol;
    };
    auto location = [](QStandardPaths::StandardLocation l) { return QStandardPaths::writableLocation(l); };
    const QList<HomeFolder> folders = {
        {home, QFileInfo(home).fileName(), "house.fill"},
        {location(QStandardPaths::DocumentsLocation), tr("My Documents"), "doc.text.fill"},
        {location(QStandardPaths::PicturesLocation), tr("My Pictures"), "photo.fill"},
        {location(QStandardPaths::DownloadLocation), tr("Downloads"), "arrow.down.circle.fill"},
        {location(QStandardPaths::MusicLocation), tr("My Music"), "music.note"},
        {location(QStandardPaths::MoviesLocation), tr("My Videos"), "film.fill"},
    };
    for (int i = 0; i < folders.size(); ++i) {
        const HomeFolder& f = folders[i];
        // A folder the user's settings point at the home folder itself stands once, as home.
        if (f.path.isEmpty() || !QFileInfo(f.path).isDir() || (i > 0 && QDir(f.path) == QDir(home))) continue;
        addFolderRow(f.path, f.title, f.symbol);
    }

    addSeparator();
    addSearchRow();
    addWebAppRow();
    addRunRow();
    addSeparator();
    addPowerRows();

    panel_->rows = rows_;
    const QRectF frame = startMenuFrame(screen->frame, screen->visibleFrame, TaskbarPanel::barHeight(),
                                        panel_->contentHeight());
    panel_->setGeometry(toQt(frame));
}

StartRowButton* StartMenu::makeRow(const QString& title, bool bold) {
    auto* row = new StartRowButton;
    row->setText(title);
    row->setAccessibleName(title);
    row->setFixedHeight(int(menuRowHeight));
    row->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    if (bold) {
        QFont f = row->font();
        f.setBold(true);
        row->setFont(f);
    }
    return row;
}

void StartMenu::setFlyoutAction(StartRowButton* row, const QString& key,
                                void (StartMenu::*action)(StartRowButton*)) {
    row->flyoutKey = key;
    row->openFlyout = [this, row, action] { (this->*action)(row); };
    connect(row, &QPushButton::clicked, this, [row] { row->openFlyout(); });
}

void StartMenu::addFullWidth(QWidget* w) {
    panel_->list()->addWidget(w);
}

void StartMenu::addSeparator() {
    auto* line = separatorLine(Qt::Horizontal);
    line->setFixedHeight(1);
    panel_->list()->addWidget(line);
}

void StartMenu::addGridRow(const QList<StartRowButton*>& cells) {
    if (cells.isEmpty()) return;
    auto* line = new QWidget;
    line->setFixedHeight(int(menuRowHeight));
    auto* h = new QHBoxLayout(line);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(0);
    for (int i = 0; i < cells.size(); ++i) {
        if (i > 0) {
            auto* sep = separatorLine(Qt::Vertical);
            sep->setFixedSize(1, int(menuRowHeight));
            h->addWidget(sep);
            h->addSpacing(7);
        }
        h->addWidget(cells[i], 1); // equal columns
    }
    panel_->list()->addWidget(line);
}

StartRowButton* StartMenu::makeOpenButton(const QString& path) {
    auto* b = new StartRowButton;
    b->bundlePath = path;
    b->iconOnly = true;
    b->managesOwnHover = true;
    b->cornerRadius = 5;
    b->symbolImage = symbolPicture("arrow.up.forward.app", 12);
    b->tint = labelColor(0.55);
    b->setToolTip(tr("Open in file manager"));
    connect(b, &QPushButton::clicked, this, [this, b] { flyoutFileClicked(b); });
    return b;
}

StartRowButton* StartMenu::makeFavoriteStar(const QString& path) {
    auto* star = new StartRowButton;
    star->bundlePath = path;
    star->iconOnly = true;
    star->managesOwnHover = true;
    star->cornerRadius = 5;
    star->setToolTip(tr("Add to favorites"));
    star->setFixedSize(24, 24);
    updateStar(star, store_->isFavorite(path));
    connect(star, &QPushButton::clicked, this, [this, star] { toggleFavoriteStar(star); });
    return star;
}

void StartMenu::updateStar(StartRowButton* star, bool isFav) {
    star->setProperty("favorite", isFav);
    star->symbolImage = symbolPicture(isFav ? "star.fill" : "star", 13);
    star->tint = isFav ? QColor(255, 204, 0, 230) : labelColor(0.4);
    star->update();
}

void StartMenu::addAllProgramsRow() {
    const QString title = tr("All programs");
    auto* row = makeRow(title + closedMark(), true);
    row->symbolImage = columnSymbol("folder.fill", 15);
    row->tint = startAzure();
    setFlyoutAction(row, "apps", &StartMenu::allProgramsRowClicked);
    auto* open = makeOpenButton(QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation));
    open->setFixedSize(22, 22);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 6, 0);
    h->addStretch(1);
    h->addWidget(open, 0, Qt::AlignVCenter);
    row->setProperty("trailingReserve", 28);
    addFullWidth(row);
    rows_ << row;
    baseTitles_.insert("apps", title);
}

void StartMenu::addFavoriteFolderRows() {
    const Forest forest = store_->favoriteFolders();
    for (int i = 0; i < forest.size(); ++i) {
        const QVariantMap node = forest[i].toMap();
        auto* row = makeRow(translateCategory(nodeName(node)) + closedMark());
        const QVariant symbol = node.value("symbol");
        row->symbolImage =
            columnSymbol(symbol.typeId() == QMetaType::QString ? symbol.toString() : defaultFolderSymbol, 15);
        row->tint = startAzure();
        row->bundlePath = "favfolder:" + QString::number(i);
        row->favNodePath = FavPath{i};
        row->favParentPath = FavPath{};
        row->favChildIndex = i;
        setFlyoutAction(row, row->bundlePath, &StartMenu::favFolderClicked);
        row->menuProvider = [this, i] { return makeFolderContextMenu({i}); };
        makeDraggable(row, DragRowKind::topFolder);
        addFullWidth(row);
        rows_ << row;
    }
}

StartRowButton* StartMenu::buildFavoriteAppRow(const QString& path) {
    const QString title = displayName(path, allApps_);
    auto* row = makeRow(title);
    row->bundlePath = path;
    row->iconLoader = [path, title] { return iconForPath(path, title); };
    connect(row, &QPushButton::clicked, this, [this, row] { startMenuRowClicked(row); });
    row->menuProvider = [this, path] { return makeStartItemMenu(path, true); };
    makeDraggable(row, DragRowKind::favoriteApp);
    auto* star = makeFavoriteStar(path);
    star->setFixedSize(22, 22);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 8, 0);
    h->addStretch(1);
    h->addWidget(star, 0, Qt::AlignVCenter);
    row->setProperty("trailingReserve", 30);
    rows_ << row;
    favoriteRows_ << row;
    if (panel_) panel_->rows = rows_;
    return row;
}

void StartMenu::addFolderRow(const QString& path, const QString& title, const QString& symbol) {
    auto* row = makeRow(title + closedMark());
    row->bundlePath = path;
    row->symbolImage = columnSymbol(symbol, 15);
    row->tint = startFolderTeal();
    setFlyoutAction(row, path, &StartMenu::startFolderRowClicked);
    row->menuProvider = [this, path] { return makeStartItemMenu(path, false); };
    auto* open = makeOpenButton(path);
    open->setFixedSize(24, 24);
    auto* container = new QWidget;
    container->setFixedHeight(int(menuRowHeight));
    auto* h = new QHBoxLayout(container);
    h->setContentsMargins(0, 0, 4, 0);
    h->setSpacing(2);
    h->addWidget(row, 1);
    h->addWidget(open, 0, Qt::AlignVCenter);
    addFullWidth(container);
    rows_ << row;
    baseTitles_.insert(path, title);
}

StartRowButton* StartMenu::makeActionRow(const QString& title, const QString& symbol, double pointSize,
                                         const QColor& tint, void (StartMenu::*action)()) {
    auto* row = makeRow(title);
    row->symbolImage = columnSymbol(symbol, pointSize);
    row->tint = tint;
    connect(row, &QPushButton::clicked, this, action);
    rows_ << row;
    return row;
}

void StartMenu::addSearchRow() {
    auto* apps = makeActionRow(tr("Search apps…"), "sparkle.magnifyingglass", 14, labelColor(),
                               &StartMenu::openAppLauncher);
    auto* files =
        makeActionRow(tr("Search files…"), "magnifyingglass", 14, labelColor(), &StartMenu::startMenuSearch);
    addGridRow({apps, files});
    addSeparator();
}

void StartMenu::addWebAppRow() {
    addFullWidth(makeActionRow(tr("Create web app from URL…"), "globe.badge.chevron.backward", 15,
                               startAzure(), &StartMenu::startMenuCreateWebApp));
}

void StartMenu::addRunRow() {
    addFullWidth(makeActionRow(tr("Run…"), "terminal", 15, startAzure(), &StartMenu::startMenuRun));
}

void StartMenu::addPowerRows() {
    const bool on = Settings::shared().flag(Settings::Key::sleepBlockerEnabled, false);
    const QColor onTint = SystemTheme::isDark() ? QColor::fromRgbF(0.2f, 0.85f, 0.36f)
                                                : QColor::fromRgbF(0.125f, 0.471f, 0.251f);
    auto* awake = makeActionRow(tr("Keep awake (lid closed)"), on ? "moon.zzz.fill" : "moon.zzz", 14,
                                on ? onTint : labelColor(0.55), &StartMenu::startToggleSleepBlocker);
    awake->setProperty("keepAwakeOn", on);
    addFullWidth(awake);
    addSeparator();
    auto* lock = makeActionRow(tr("Lock screen"), "lock.fill", 14, labelColor(), &StartMenu::startLockScreen);
    auto* logOut = makeActionRow(tr("Log out"), "rectangle.portrait.and.arrow.right", 14, labelColor(),
                                 &StartMenu::startLogOut);
    addGridRow({lock, logOut});
    addSeparator();
    auto* restart =
        makeActionRow(tr("Restart"), "arrow.clockwise.circle", 14, labelColor(), &StartMenu::startRestart);
    auto* shutDown =
        makeActionRow(tr("Shut down"), "power", 14, QColor(255, 59, 48), &StartMenu::startShutdown);
    addGridRow({restart, shutDown});
}

// ---------------------------------------------------------------- closing monitors and hover

StartMenuWindow* StartMenu::menuWindowOf(QObject* o) const {
    auto* w = qobject_cast<QWidget*>(o);
    if (!w) return nullptr;
    QWidget* top = w->window();
    if (top == panel_.get()) return panel_.get();
    for (const auto& level : flyoutStack_)
        if (top == level->panel.get()) return level->panel.get();
    return nullptr;
}

bool StartMenu::insideMenu(const QPoint& globalQt) const {
    if (panel_ && panel_->isVisible() && panel_->frameGeometry().contains(globalQt)) return true;
    for (const auto& level : flyoutStack_)
        if (level->panel && level->panel->isVisible() && level->panel->frameGeometry().contains(globalQt))
            return true;
    return false;
}

void StartMenu::installStartMenuMonitors() {
    removeStartMenuMonitors();
    // Clicks in other programs: every press outside the program's own windows closes the menu
    // (presses in the program's windows are the local monitor's).
    if (auto* pointer = platform::services().find<platform::GlobalPointer>()) {
        std::weak_ptr<bool> alive = alive_;
        globalMonitor_ = pointer->addMonitor([this, alive](const platform::PointerEvent& e) {
            if (alive.expired() || !*alive.lock() || e.type != platform::PointerEvent::Type::down) return;
            if (e.button != 0 && e.button != 1) return;
            auto* s = screens();
            const QPoint at = (s ? s->coordinateSpace().globalToQt(e.location) : e.location).toPoint();
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible() && w->frameGeometry().contains(at)) return;
            closeStartMenu();
        });
    }
    qApp->installEventFilter(this);
    filterInstalled_ = true;
    focusWatch_ = connect(qApp, &QGuiApplication::focusWindowChanged, this, [this] { updateKeyboardGrab(); });
    updateKeyboardGrab();
}

void StartMenu::removeStartMenuMonitors() {
    if (globalMonitor_)
        if (auto* pointer = platform::services().find<platform::GlobalPointer>())
            pointer->removeMonitor(*globalMonitor_);
    globalMonitor_.reset();
    if (filterInstalled_ && qApp) qApp->removeEventFilter(this);
    filterInstalled_ = false;
    disconnect(focusWatch_);
    if (panel_ && QWidget::keyboardGrabber() == panel_.get()) panel_->releaseKeyboard();
    hoverRowChanged(nullptr);
}

void StartMenu::updateKeyboardGrab() {
    if (!panel_) return;
    // The menu never takes the focus, so while no window of the program is active its keys go to
    // another program. It holds the keyboard then, as menus do, so that Escape reaches it; a window
    // of the program that becomes active (a dialog opened from the menu) gets its keys again.
    // The grab itself makes the menu's window the focus window on X11: that one does not count.
    QWindow* focus = QGuiApplication::focusWindow();
    bool otherActive = focus && focus != panel_->windowHandle();
    for (const auto& level : flyoutStack_)
        if (focus && level->panel && focus == level->panel->windowHandle()) otherActive = false;
    const bool hold = visible_ && panel_->isVisible() && !otherActive;
    if (hold && QWidget::keyboardGrabber() != panel_.get())
        panel_->grabKeyboard();
    else if (!hold && QWidget::keyboardGrabber() == panel_.get())
        panel_->releaseKeyboard();
}

void StartMenu::hoverRowChanged(StartRowButton* row) {
    if (row == hoverRow_) return;
    hoverRow_ = row;
    auto* scheduler = platform::services().find<platform::Scheduler>();
    if (hoverTimer_ && scheduler) scheduler->cancel(*hoverTimer_);
    hoverTimer_.reset();
    if (!row || !row->openFlyout || !scheduler) return;
    std::weak_ptr<bool> alive = alive_;
    hoverTimer_ = scheduler->after(flyoutHoverDelay, [this, alive, target = QPointer<StartRowButton>(row)] {
        if (alive.expired() || !*alive.lock()) return;
        hoverTimer_.reset();
        if (!visible_ || !target || target != hoverRow_) return;
        // Resting opens; only a click closes.
        for (const auto& level : flyoutStack_)
            if (level->owner == target->flyoutKey) return;
        target->openFlyout();
    });
}

bool StartMenu::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && drag_) {
            cancelRowDrag();
            return true;
        }
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && visible_) {
            // Command-Escape is the menu's own hotkey, whose toggle closes it.
            if (static_cast<QKeyEvent*>(event)->modifiers() & Qt::MetaModifier) return false;
            closeStartMenu();
            return true;
        }
        return false;
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() != Qt::LeftButton && e->button() != Qt::RightButton) return false;
        auto* w = qobject_cast<QWidget*>(watched);
        if (!w || menuWindowOf(w)) return false;
        // A context menu opened from a row belongs to the menu.
        if (qobject_cast<QMenu*>(w->window())) return false;
        if (auto start = bar_.startButtonScreenRect()) {
            auto* s = screens();
            const QPointF at = s ? s->coordinateSpace().qtToGlobal(e->globalPosition()) : e->globalPosition();
            if (start->contains(at)) return false; // the button's own action closes it
        }
        closeStartMenu();
        return false;
    }
    case QEvent::MouseMove:
        if (auto* window = menuWindowOf(watched)) {
            auto* e = static_cast<QMouseEvent*>(event);
            window->hoverAt(e->globalPosition().toPoint());
            // A held button drags or presses; only a free pointer opens flyouts.
            hoverRowChanged(e->buttons() == Qt::NoButton ? window->hoveredRow() : nullptr);
        }
        return false;
    case QEvent::Hide:
        // A window of the program that goes away can leave none active without a focus change
        // being reported (a dialog destroyed right after it closed).
        if (auto* w = qobject_cast<QWidget*>(watched); w && w->isWindow() && !menuWindowOf(w))
            QMetaObject::invokeMethod(
                this, [this] { updateKeyboardGrab(); }, Qt::QueuedConnection);
        return false;
    case QEvent::Leave:
        if (auto* window = menuWindowOf(watched); window && watched == window) {
            window->clearHover();
            hoverRowChanged(nullptr);
        }
        return false;
    default:
        return false;
    }
}

// ---------------------------------------------------------------- flyouts

void StartMenu::toggleFlyout(const QString& owner, StartRowButton* ownerRow, const QList<FlyoutItem>& items) {
    std::optional<QRectF> ownerRect;
    if (ownerRow && ownerRow->window() && ownerRow->window()->isVisible()) ownerRect = globalFrame(ownerRow);
    for (size_t i = 0; i < flyoutStack_.size(); ++i)
        if (flyoutStack_[i]->owner == owner) {
            closeFlyoutLevels(int(i));
            return;
        }
    int containing = -1;
    for (size_t i = 0; i < flyoutStack_.size() && containing < 0; ++i)
        for (const auto& r : flyoutStack_[i]->rows)
            if (r == ownerRow) {
                containing = int(i);
                break;
            }
    closeFlyoutLevels(containing >= 0 ? containing + 1 : 0);
    if (!panel_) return;
    auto screen = menuScreen();
    if (!screen) return;

    auto level = std::make_unique<FlyoutLevel>();
    level->owner = owner;
    level->ownerRow = ownerRow;
    const bool parentLeft = containing >= 0 && flyoutStack_[containing]->cascadesLeft;
    const FlyoutPlacement place =
        flyoutFrame(screen->frame, screen->visibleFrame, TaskbarPanel::barHeight(), int(items.size()),
                    ownerRect, globalFrame(panel_.get()), parentLeft);
    level->cascadesLeft = place.cascadesLeft;
    level->panel = makeFlyoutPanel(*level, items);
    level->panel->setGeometry(toQt(place.frame));
    level->panel->show();
    level->panel->raise();
    flyoutStack_.push_back(std::move(level));
    if (ownerRow && baseTitles_.contains(owner)) ownerRow->setText(baseTitles_.value(owner) + openMark());
}

void StartMenu::closeFlyoutLevels(int from) {
    if (from < 0 || from >= int(flyoutStack_.size())) return;
    for (size_t i = size_t(from); i < flyoutStack_.size(); ++i) {
        FlyoutLevel& level = *flyoutStack_[i];
        if (level.panel) level.panel->hide();
        if (level.ownerRow && baseTitles_.contains(level.owner))
            level.ownerRow->setText(baseTitles_.value(level.owner) + closedMark());
        retire(level.panel);
    }
    flyoutStack_.resize(size_t(from));
}

std::unique_ptr<StartMenuWindow> StartMenu::makeFlyoutPanel(FlyoutLevel& level,
                                                            const QList<FlyoutItem>& items) {
    auto window = std::make_unique<StartMenuWindow>();
    window->setWindowTitle(QStringLiteral("Tovrika start menu folder"));
    for (const FlyoutItem& item : items) {
        auto* row = makeRow(item.title + (item.opensFlyout() ? closedMark() : QString()));
        row->bundlePath = item.subPath ? "favfolder:" + favPathString(*item.subPath) : item.path;
        row->favParentPath = item.favParent;
        row->favChildIndex = item.childIndex;
        row->favNodePath = item.subPath;
        if (item.subPath) {
            row->symbolImage = columnSymbol(item.symbol.value_or(defaultFolderSymbol), 14);
            row->tint = startAzure();
        } else if (!item.isMore) {
            row->iconLoader = [path = item.path, title = item.title] { return iconForPath(path, title); };
        }
        QWidget* placed = row;
        if (item.isMore) {
            QFont f = row->font();
            f.setItalic(true);
            row->setFont(f);
            connect(row, &QPushButton::clicked, this, [this, row] { flyoutFileClicked(row); });
        } else if (item.subPath) {
            const FavPath sub = *item.subPath;
            setFlyoutAction(row, row->bundlePath, &StartMenu::favFolderClicked);
            row->menuProvider = [this, sub] { return makeFolderContextMenu(sub); };
            makeDraggable(row, DragRowKind::subfolder);
        } else if (item.isApp) {
            const QString path = item.path;
            connect(row, &QPushButton::clicked, this, [this, row] { startMenuRowClicked(row); });
            row->menuProvider = [this, path] { return makeStartItemMenu(path, true); };
            makeDraggable(row, item.favParent ? DragRowKind::folderApp : DragRowKind::otherApp);
            auto* container = new QWidget;
            container->setFixedHeight(int(menuRowHeight));
            auto* h = new QHBoxLayout(container);
            h->setContentsMargins(0, 0, 6, 0);
            h->setSpacing(2);
            h->addWidget(row, 1);
            h->addWidget(makeFavoriteStar(path), 0, Qt::AlignVCenter);
            placed = container;
        } else {
            const QString path = item.path;
            if (item.isDir)
                setFlyoutAction(row, path, &StartMenu::startFolderRowClicked);
            else
                connect(row, &QPushButton::clicked, this, [this, row] { flyoutFileClicked(row); });
            row->menuProvider = [this, path] { return makeStartItemMenu(path, false); };
        }
        window->list()->addWidget(placed);
        level.rows << row;
    }
    window->rows = level.rows;
    return window;
}

void StartMenu::allProgramsRowClicked(StartRowButton* sender) {
    toggleFlyout("apps", sender, allProgramsItems(allApps_));
}

void StartMenu::startFolderRowClicked(StartRowButton* sender) {
    if (!sender || sender->bundlePath.isEmpty()) return;
    toggleFlyout(sender->bundlePath, sender, directoryItems(sender->bundlePath, allApps_));
}

void StartMenu::favFolderClicked(StartRowButton* sender) {
    if (!sender || !sender->bundlePath.startsWith("favfolder:")) return;
    const FavPath path = favPathInts(sender->bundlePath.mid(int(qstrlen("favfolder:"))));
    const auto node = store_->favNode(path);
    if (!node) return;
    toggleFlyout("favfolder:" + favPathString(path), sender,
                 favoriteFolderItems(childrenOf(*node), path, allApps_, translateCategory));
}

void StartMenu::flyoutFileClicked(StartRowButton* sender) {
    if (!sender || sender->bundlePath.isEmpty()) return;
    const QString path = sender->bundlePath;
    closeStartMenu();
    platform::service<platform::Workspace>().openFile(path);
}

void StartMenu::startMenuRowClicked(StartRowButton* sender) {
    if (!sender || sender->bundlePath.isEmpty()) return;
    const QString path = sender->bundlePath;
    closeStartMenu();
    platform::service<platform::Workspace>().openApplication(path);
}

// ---------------------------------------------------------------- favourite stars

void StartMenu::toggleFavoriteStar(StartRowButton* star) {
    if (!star || star->bundlePath.isEmpty()) return;
    const QString path = star->bundlePath;
    toggleStartFavorite(path);
    updateStar(star, store_->isFavorite(path));
}

void StartMenu::toggleStartFavorite(const QVariant& value) {
    if (value.typeId() != QMetaType::QString) return;
    const QString path = value.toString();
    const QString real = resolvedPath(path);
    const bool was = store_->isFavorite(path);
    if (was) {
        store_->updateFavorites([&](QStringList& list) {
            list.removeIf([&](const QString& f) { return resolvedPath(f) == real; });
        });
        store_->mutateForest([&](Forest& forest) { forest = removeAppFromForest(real, forest); });
        liveRemoveFavorite(path);
    } else {
        store_->updateFavorites([&](QStringList& list) { list << path; });
        liveAddFavorite(path);
    }
}

void StartMenu::liveAddFavorite(const QString& path) {
    if (!panel_) return;
    for (const auto& r : favoriteRows_)
        if (r && sameApplication(r->bundlePath, path)) return;
    QVBoxLayout* list = panel_->list();
    QWidget* anchor = nullptr;
    for (const auto& r : favoriteRows_)
        if (r) anchor = r;
    if (!anchor)
        for (int i = list->count() - 1; i >= 0 && !anchor; --i)
            if (auto* b = qobject_cast<StartRowButton*>(list->itemAt(i)->widget());
                b && b->bundlePath.startsWith("favfolder:"))
                anchor = b;
    StartRowButton* row = buildFavoriteAppRow(path);
    int index = anchor ? list->indexOf(anchor) : -1;
    if (index >= 0) {
        ++index;
    } else {
        index = list->count();
        for (int i = 0; i < list->count(); ++i)
            if (auto* w = list->itemAt(i)->widget(); w && w->objectName() == "startMenuSeparator") {
                index = i + 1;
                break;
            }
    }
    list->insertWidget(std::min(index, int(list->count())), row);
    row->show(); // counted in the list's height at once
    panel_->rows = rows_;
    resizeStartMenuToFit();
}

void StartMenu::liveRemoveFavorite(const QString& path) {
    if (!panel_) return;
    StartRowButton* found = nullptr;
    for (const auto& r : favoriteRows_)
        if (r && sameApplication(r->bundlePath, path)) {
            found = r;
            break;
        }
    if (!found) return;
    panel_->list()->removeWidget(found);
    found->hide();
    found->deleteLater(); // its star may be the sender of this very change
    favoriteRows_.removeAll(found);
    rows_.removeAll(found);
    panel_->rows = rows_;
    resizeStartMenuToFit();
}

// ---------------------------------------------------------------- action rows

void StartMenu::openAppLauncher() {
    closeStartMenu();
    if (hooks_.openAppLauncher) hooks_.openAppLauncher();
}

void StartMenu::startMenuSearch() {
    closeStartMenu();
    const QString home = QDir::homePath();
    auto& workspace = platform::service<platform::Workspace>();
    if (auto* fm = platform::services().find<platform::FileManager>(); !fm || !fm->showFolder(home))
        workspace.openFile(home);
    // The search keystroke goes only to the file manager: with none running, or with another
    // program in front by the time it would be sent, nothing is typed anywhere.
    const std::optional<qint64> manager = hooks_.fileManagerPid ? hooks_.fileManagerPid() : std::nullopt;
    if (!manager) return;
    workspace.activate(*manager);
    const int generation = ++searchGeneration_;
    std::weak_ptr<bool> alive = alive_;
    platform::service<platform::Scheduler>().after(0.6, [this, alive, generation, pid = *manager] {
        if (alive.expired() || !*alive.lock() || generation != searchGeneration_) return;
        auto& ws = platform::service<platform::Workspace>();
        const auto front = ws.frontmostApplication();
        if (!front || front->pid != pid) return;
        auto* taps = platform::services().find<platform::EventTaps>();
        if (!taps) return;
        auto source = taps->createSource();
        if (source) source->userData = EventSynthesizer::tag;
        for (bool down : {true, false}) {
            platform::Event e = platform::Event::keyboard(source.get(), 3, down); // F
            e.setFlags(platform::EventFlags::Control);
            taps->post(e);
        }
    });
}

void StartMenu::startMenuCreateWebApp() {
    closeStartMenu();
    if (hooks_.createWebApp) hooks_.createWebApp();
}

void StartMenu::startMenuRun() {
    closeStartMenu();
    if (!hooks_.askRunCommand) return;
    const auto typed = hooks_.askRunCommand();
    if (!typed || typed->trimmed().isEmpty()) return;
    const auto terminal = hooks_.terminal ? hooks_.terminal() : std::nullopt;
    if (!terminal) {
        platform::log(QStringLiteral("Tovrika: no terminal program found for the run command"));
        return;
    }
    const auto line = runInTerminal(*typed, *terminal, hooks_.shell ? hooks_.shell() : QString());
    if (line) platform::service<platform::Processes>().startDetached(line->program, line->arguments);
}

void StartMenu::startToggleSleepBlocker() {
    const bool target = !Settings::shared().flag(Settings::Key::sleepBlockerEnabled, false);
    std::weak_ptr<bool> alive = alive_;
    SleepBlocker::requestToggle(target, [this, alive](bool) {
        platform::service<platform::Scheduler>().async([this, alive] {
            if (alive.expired() || !*alive.lock()) return;
            if (!visible_ || !panel_) return;
            const QRectF old = globalFrame(panel_.get());
            destroyStartMenu();
            buildStartMenu();
            if (!panel_) return;
            showPanelAt(old.topLeft());
            visible_ = true;
            installStartMenuMonitors();
        });
    });
}

void StartMenu::startLockScreen() {
    closeStartMenu();
    if (auto* power = platform::services().find<platform::SessionPower>()) power->lockScreen();
}

void StartMenu::confirmPower(const QString& question, const QString& button,
                             bool (platform::SessionPower::*request)()) {
    closeStartMenu();
    if (!hooks_.confirmPower || !hooks_.confirmPower(question, button)) return;
    if (auto* power = platform::services().find<platform::SessionPower>()) (power->*request)();
}

void StartMenu::startLogOut() {
    confirmPower(tr("Log out?"), tr("Log out"), &platform::SessionPower::logOut);
}
void StartMenu::startRestart() {
    confirmPower(tr("Restart the computer?"), tr("Restart"), &platform::SessionPower::restart);
}
void StartMenu::startShutdown() {
    confirmPower(tr("Shut down the computer?"), tr("Shut down"), &platform::SessionPower::shutDown);
}

// ---------------------------------------------------------------- menus

QMenu* StartMenu::makeStartItemMenu(const QString& path, bool isApp) {
    auto* menu = new QMenu;
    auto add = [&](QMenu* into, const QString& title, const QVariant& data,
                   std::function<void(QVariant)> act) {
        QAction* a = into->addAction(title);
        a->setData(data);
        connect(a, &QAction::triggered, this, [a, act] { act(a->data()); });
        return a;
    };
    if (isApp) {
        add(menu, store_->isFavorite(path) ? tr("Remove from favorites") : tr("Add to favorites"), path,
            [this](const QVariant& v) { toggleStartFavorite(v); });
        QMenu* folders = menu->addMenu(tr("Add to folder"));
        const Forest forest = store_->favoriteFolders();
        for (const FolderMenuEntry& entry : folderMenuEntries(forest, path, translateCategory))
            add(folders, entry.title, entry.represented,
                [this](const QVariant& v) { commands_->addAppToFolder(v); });
        if (!forest.isEmpty()) folders->addSeparator();
        add(folders, tr("New folder…"), path, [this](const QVariant& v) { commands_->newFolderWithApp(v); });
        menu->addSeparator();
    }
    add(menu, tr("Open enclosing folder"), path, [this](const QVariant& v) { ctxOpenEnclosing(v); });
    add(menu, tr("Copy path"), path, [this](const QVariant& v) { ctxCopyPath(v); });
    add(menu, tr("Get Info"), path, [this](const QVariant& v) { ctxGetInfo(v); });
    if (!isApp && QFileInfo(path).isDir()) {
        menu->addSeparator();
        add(menu, tr("New folder"), path, [this](const QVariant& v) { commands_->ctxNewFolder(v); });
    }
    return menu;
}

QMenu* StartMenu::makeFolderContextMenu(const FavPath& nodePath) {
    auto* menu = new QMenu;
    const QString pathString = favPathString(nodePath);
    auto add = [&](QMenu* into, const QString& title, const QVariant& data,
                   std::function<void(QVariant)> act) {
        QAction* a = into->addAction(title);
        a->setData(data);
        connect(a, &QAction::triggered, this, [a, act] { act(a->data()); });
        return a;
    };
    add(menu, tr("Rename folder"), pathString, [this](const QVariant& v) { commands_->renameFavFolder(v); });
    add(menu, tr("New subfolder…"), pathString,
        [this](const QVariant& v) { commands_->newSubfolderInFolder(v); });
    QMenu* create = menu->addMenu(tr("Create folder"));
    for (const AppCategory& c : appCategories())
        add(create, translateCategory(c.name), c.name,
            [this](const QVariant& v) { commands_->createPresetFolder(v); });
    QMenu* icons = menu->addMenu(tr("Choose icon"));
    for (const QString& symbol : folderIconChoices()) {
        QAction* a = add(icons, QStringLiteral(" "), QVariantMap{{"path", pathString}, {"symbol", symbol}},
                         [this](const QVariant& v) { commands_->chooseFolderIcon(v); });
        const QImage picture = symbolPicture(symbol, 15);
        if (!picture.isNull()) a->setIcon(QIcon(QPixmap::fromImage(picture)));
        a->setToolTip(symbol);
    }
    menu->addSeparator();
    add(menu, tr("Delete folder"), pathString, [this](const QVariant& v) { commands_->deleteFavFolder(v); });
    return menu;
}

void StartMenu::ctxOpenEnclosing(const QVariant& value) {
    if (value.typeId() != QMetaType::QString) return;
    closeStartMenu();
    const QString path = value.toString();
    if (auto* fm = platform::services().find<platform::FileManager>(); fm && fm->reveal({path})) return;
    platform::service<platform::Workspace>().reveal(path);
}

void StartMenu::ctxCopyPath(const QVariant& value) {
    if (value.typeId() != QMetaType::QString) return;
    auto& pasteboard = platform::service<platform::Pasteboard>();
    pasteboard.clearContents();
    pasteboard.setString(value.toString());
}

void StartMenu::ctxGetInfo(const QVariant& value) {
    if (value.typeId() != QMetaType::QString) return;
    closeStartMenu();
    if (auto* fm = platform::services().find<platform::FileManager>())
        fm->showItemProperties({value.toString()});
}

// ---------------------------------------------------------------- installation

void installStartMenu() {
    TaskbarPanel::setStartMenuFactory([](TaskbarPanel& bar) { return std::make_unique<StartMenu>(bar); });
    TaskbarPanel::setStartIconProvider(&currentStartIcon);
}

// ---------------------------------------------------------------- drag and drop

void StartMenu::makeDraggable(StartRowButton* row, DragRowKind kind) {
    row->dragKind = kind;
    row->onDrag = [this](StartRowButton* r, const QPointF& p) { rowDragged(r, p); };
    row->onDragEnd = [this](StartRowButton* r, const QPointF& p) { rowDropped(r, p); };
}

DragRow StartMenu::dragRowOf(const StartRowButton* row) const {
    const bool shown = row->window() && row->window()->isVisible();
    const QRectF rect = shown ? QRectF(row->mapToGlobal(QPoint(0, 0)), row->size()) : QRectF();
    const auto id = quintptr(row);
    switch (row->dragKind) {
    case DragRowKind::favoriteApp:
        return DragRow::favoriteApp(row->bundlePath, rect, id);
    case DragRowKind::topFolder:
        if (auto k = topFolderIndex(row->bundlePath)) return DragRow::topFolder(*k, rect, id);
        break;
    case DragRowKind::subfolder:
        if (row->favNodePath) return DragRow::subfolder(*row->favNodePath, rect, id);
        break;
    case DragRowKind::folderApp:
        if (row->favParentPath)
            return DragRow::folderApp(row->bundlePath, *row->favParentPath, row->favChildIndex, rect, id);
        break;
    case DragRowKind::otherApp:
        return DragRow::otherApp(row->bundlePath, rect, id);
    case DragRowKind::other:
        break;
    }
    DragRow plain;
    plain.bundlePath = row->bundlePath;
    plain.screenRect = rect;
    plain.id = id;
    return plain;
}

DragScene StartMenu::dragScene() const {
    DragScene scene;
    if (panel_ && panel_->isVisible()) scene.startMenuFrame = QRectF(panel_->frameGeometry());
    for (const auto& r : rows_)
        if (r) scene.startMenuRows << dragRowOf(r);
    for (const auto& level : flyoutStack_) {
        if (!level->panel) continue;
        scene.flyoutFrames << QRectF(level->panel->frameGeometry());
        QList<DragRow> rows;
        for (const auto& r : level->rows)
            if (r) rows << dragRowOf(r);
        scene.flyoutRows << rows;
    }
    return scene;
}

void StartMenu::highlightFolderRows(std::optional<int> topFolder) {
    for (const auto& r : rows_)
        if (r)
            if (auto k = topFolderIndex(r->bundlePath)) r->setDropHighlight(topFolder && *topFolder == *k);
}

void StartMenu::highlightNodeRows(const std::optional<FavPath>& node) {
    for (const auto& r : rows_)
        if (r && r->favNodePath) r->setDropHighlight(node && *node == *r->favNodePath);
    for (const auto& level : flyoutStack_)
        for (const auto& r : level->rows)
            if (r && r->favNodePath) r->setDropHighlight(node && *node == *r->favNodePath);
}

// The favourite rows stand together in the list; the dragged one takes its new place among them
// and its neighbours close up at once.
void StartMenu::moveFavoriteRow(StartRowButton* row, int slot) {
    QVBoxLayout* list = panel_->list();
    list->removeWidget(row);
    int first = -1;
    for (const auto& r : favoriteRows_)
        if (r && r != row) {
            const int at = list->indexOf(r);
            if (at >= 0 && (first < 0 || at < first)) first = at;
        }
    list->insertWidget(std::min(std::max(first, 0) + slot, list->count()), row);
    favoriteRows_.removeAll(row);
    favoriteRows_.insert(std::min(slot, int(favoriteRows_.size())), row);
    list->activate();
}

void StartMenu::rowDragged(StartRowButton* row, const QPointF& p) {
    if (!row || !panel_) return;
    if (drag_ && drag_->row != row) endRowDrag();
    if (!drag_) drag_.emplace().row = row;
    drag_->lastPointer = p;
    const DragScene scene = dragScene();
    const DragRow dragged = dragRowOf(row);
    if (row->dragKind == DragRowKind::favoriteApp) {
        // The row itself moves; it is never pictured.
        const int at = favoriteRows_.indexOf(row);
        if (favoriteRows_.size() >= 2 && at >= 0) {
            QList<DragRow> favorites;
            for (const auto& r : favoriteRows_)
                if (r) favorites << dragRowOf(r);
            const int slot = favoriteSlotAt(favorites, dragged, p.y());
            if (slot != at) {
                moveFavoriteRow(row, slot);
                drag_->reordered = true;
            }
        }
        highlightFolderRows(favoriteFolderIndexAt(scene, p));
        return;
    }
    if (!drag_->ghost && row->width() > 1 && row->height() > 1) {
        auto* ghost = new QLabel;
        ghost->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus |
                              Qt::WindowTransparentForInput);
        ghost->setAttribute(Qt::WA_TransparentForMouseEvents);
        ghost->setAttribute(Qt::WA_ShowWithoutActivating);
        ghost->setAttribute(Qt::WA_TranslucentBackground);
        ghost->setObjectName(QStringLiteral("startMenuDragGhost"));
        ghost->setPixmap(row->undimmedPicture());
        ghost->setFixedSize(row->size());
        ghost->setWindowOpacity(0.9);
        drag_->ghost.reset(ghost);
    }
    if (QWidget* ghost = drag_->ghost.get()) {
        ghost->move(dragGhostTopLeft(p, QSizeF(row->size())).toPoint());
        if (!ghost->isVisible()) ghost->show();
        ghost->raise();
    }
    if (row->dragKind == DragRowKind::otherApp)
        highlightFolderRows(favoriteFolderIndexAt(scene, p));
    else
        highlightNodeRows(folderTargetUnder(scene, p, dragged));
}

void StartMenu::endRowDrag() {
    if (!drag_) return;
    if (drag_->row) drag_->row->cancelDrag();
    if (drag_->ghost) drag_->ghost->hide();
    drag_.reset();
    highlightFolderRows(std::nullopt);
    highlightNodeRows(std::nullopt);
}

void StartMenu::cancelRowDrag() {
    if (!drag_) return;
    const bool reordered = drag_->reordered;
    endRowDrag();
    if (reordered) refreshStartMenu();
}

void StartMenu::rowDropped(StartRowButton* row, const QPointF& p) {
    if (!row || !drag_ || drag_->row != row) return;
    // The drop acts where the last move left the pointer.
    Q_UNUSED(p);
    const QPointF at = drag_->lastPointer;
    if (drag_->ghost) drag_->ghost->hide();
    drag_.reset();
    highlightFolderRows(std::nullopt);
    highlightNodeRows(std::nullopt);
    const DragScene scene = dragScene();
    const DragRow dragged = dragRowOf(row);
    bool rebuild = false;
    switch (row->dragKind) {
    case DragRowKind::favoriteApp: {
        QStringList order;
        for (const auto& r : favoriteRows_)
            if (r) order << r->bundlePath;
        rebuild = finishFavoriteDrag(*store_, scene, dragged, at, order);
        break;
    }
    case DragRowKind::otherApp:
        rebuild = finishFlyoutDrag(*store_, scene, dragged, at);
        break;
    case DragRowKind::topFolder:
    case DragRowKind::subfolder:
    case DragRowKind::folderApp:
        rebuild = finishFavNodeDrag(*store_, scene, dragged, at);
        break;
    case DragRowKind::other:
        break;
    }
    if (rebuild) refreshStartMenu();
}

} // namespace tovrika::startmenu
