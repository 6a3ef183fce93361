#include "startmenu/launcher/AppLauncher.h"
#include "platform/Applications.h"

#include "platform/Bundle.h"
#include "platform/GlobalPointer.h"
#include "platform/Scheduler.h"
#include "platform/Screens.h"
#include "platform/SymbolImages.h"
#include "platform/Workspace.h"
#include "ui/RoundedShape.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace tovrika::startmenu {

namespace {

constexpr int kWidth = LauncherModel::panelWidth;
constexpr int kFieldHeight = LauncherModel::fieldHeight;
constexpr int kRowHeight = LauncherModel::rowHeight;

// The panel's frame in Qt coordinates with the launcher's width and the field's height, or none
// without a screen: centred, its lower edge 12% of the visible height above the middle.
std::optional<QRect> initialFrame(platform::Screens* screens) {
    if (screens) {
        const auto all = screens->screens();
        if (all.isEmpty()) return std::nullopt;
        const platform::Screen s = screens->primary().value_or(all.first());
        const QRectF v = s.visibleFrame;
        const double bottom = v.center().y() - 0.12 * v.height();
        const QPointF topLeft(v.center().x() - kWidth / 2.0, bottom - kFieldHeight);
        return QRect(topLeft.toPoint(), QSize(kWidth, kFieldHeight));
    }
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return std::nullopt;
    const QRect v = screen->availableGeometry();
    const int top = int(v.center().y() - 0.12 * v.height()) - kFieldHeight;
    return QRect(v.center().x() - kWidth / 2, top, kWidth, kFieldHeight);
}

} // namespace

KeyPanel::KeyPanel(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating, false);
    setFocusPolicy(Qt::StrongFocus);
    keepRoundedShape(this, 18);
}

void KeyPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 18, 18);
    QColor fill = palette().color(QPalette::Window);
    fill.setAlpha(242);
    p.fillPath(path, fill);
    p.setPen(QColor(128, 128, 128, 90));
    p.drawPath(path);
}

void SearchField::keyPressEvent(QKeyEvent* event) {
    QString command;
    switch (event->key()) {
    case Qt::Key_Down:
        command = "moveDown:";
        break;
    case Qt::Key_Up:
        command = "moveUp:";
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        command = "insertNewline:";
        break;
    case Qt::Key_Escape:
        command = "cancelOperation:";
        break;
    default:
        break;
    }
    if (!command.isEmpty() && onCommand && onCommand(command)) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

AppLauncher::~AppLauncher() {
    close();
}

QList<QPushButton*> AppLauncher::rows() const {
    QList<QPushButton*> out;
    if (!resultsStack_) return out;
    for (int i = 0; i < resultsStack_->count(); ++i)
        if (auto* b = qobject_cast<QPushButton*>(resultsStack_->itemAt(i)->widget())) out << b;
    return out;
}

AppSources AppLauncher::currentSources() const {
    if (sources_) return sources_();
    auto* bundle = services_.bundle;
    auto* applications = services_.applications;
    if (!applications) return {};
    return defaultAppSources(*applications, bundle ? bundle->bundlePath() : QString());
}

AppCatalogCache* AppLauncher::catalog() {
    auto* scheduler = services_.scheduler;
    auto* applications = services_.applications;
    if (!scheduler || !applications) return nullptr;
    if (!catalog_)
        catalog_ =
            std::make_unique<AppCatalogCache>(*scheduler, *applications, [this] { return currentSources(); });
    return catalog_.get();
}

void AppLauncher::prime() {
    if (auto* cache = catalog()) cache->refresh();
}

void AppLauncher::open() {
    if (panel_) close();
    if (auto* cache = catalog())
        model_.setApps(cache->apps());
    else
        model_.setApps({});
    icons_.clear();
    const auto frame = initialFrame(services_.screens);
    if (!frame) return;

    auto* panel = new KeyPanel;
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setObjectName("appLauncherPanel");
    panel->setWindowTitle(tr("Search apps…"));
    panel->setGeometry(*frame);

    auto* icon = new QLabel(panel);
    icon->setGeometry(22, 15, 26, 26);
    const QString glass = platform::SymbolImages::path("magnifyingglass");
    if (!glass.isEmpty()) icon->setPixmap(QIcon(glass).pixmap(22, 22));
    icon->setAlignment(Qt::AlignCenter);

    auto* field = new SearchField(panel);
    field->setObjectName("appLauncherField");
    QFont font = field->font();
    font.setPixelSize(26);
    font.setWeight(QFont::Light);
    field->setFont(font);
    field->setFrame(false);
    field->setAttribute(Qt::WA_MacShowFocusRect, false);
    field->setStyleSheet("QLineEdit { background: transparent; border: none; }");
    field->setPlaceholderText(tr("Search apps…"));
    const int fieldX = 22 + 26 + 14;
    field->setGeometry(fieldX, 8, kWidth - fieldX - 18, 40);
    QPointer<AppLauncher> self(this);
    field->onCommand = [self](const QString& command) { return self && self->handleCommand(command); };
    connect(field, &QLineEdit::textChanged, this, [this](const QString& text) { updateResults(text); });

    auto* container = new QWidget(panel);
    container->setGeometry(0, kFieldHeight, kWidth, 0);
    auto* stack = new QVBoxLayout(container);
    stack->setContentsMargins(8, 6, 8, 0);
    stack->setSpacing(0);
    stack->setAlignment(Qt::AlignTop);

    panel_ = panel;
    field_ = field;
    resultsContainer_ = container;
    resultsStack_ = stack;
    // Closed from outside (the window manager): forget it like a close() would.
    connect(panel, &QObject::destroyed, this, [this] {
        removeMonitors();
        resultsStack_ = nullptr;
        model_.clear();
    });

    panel->show();
    panel->raise();
    panel->activateWindow();
    field->setFocus(Qt::ActiveWindowFocusReason);
    installMonitors();
    updateResults(QString());
}

void AppLauncher::close() {
    removeMonitors();
    if (panel_) {
        KeyPanel* p = panel_;
        panel_ = nullptr;
        // Its later destruction must not clear the state of a launcher opened meanwhile.
        QObject::disconnect(p, nullptr, this, nullptr);
        p->hide();
        p->deleteLater();
    }
    field_ = nullptr;
    resultsStack_ = nullptr;
    resultsContainer_ = nullptr;
    model_.clear();
}

namespace {
constexpr double openingGrace = 0.3; // seconds
} // namespace

void AppLauncher::installMonitors() {
    qApp->installEventFilter(this);
    keyMonitor_ = true;
    if (auto* pointer = services_.pointer) {
        QPointer<AppLauncher> self(this);
        auto* scheduler = services_.scheduler;
        monitorsSince_ = scheduler ? scheduler->now() : 0;
        outsideMonitor_ = pointer->addMonitor([self](const platform::PointerEvent& e) {
            if (!self || !self->panel_) return;
            if (e.type != platform::PointerEvent::Type::down || (e.button != 0 && e.button != 1)) return;
            // The system's pointer events can arrive a moment after the program's own: the press
            // on the start menu row that opened the launcher must not close it again.
            if (e.timestamp - self->monitorsSince_ < openingGrace) return;
            const QPointF at = e.location;
            // Clicks in the program's own windows leave the launcher open.
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible() && w->frameGeometry().contains(at.toPoint())) return;
            self->close();
        });
    }
}

void AppLauncher::removeMonitors() {
    if (keyMonitor_) qApp->removeEventFilter(this);
    keyMonitor_ = false;
    if (outsideMonitor_)
        if (services_.pointer) services_.pointer->removeMonitor(*outsideMonitor_);
    outsideMonitor_.reset();
}

bool AppLauncher::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !panel_) return false;
    // Keys typed into the program's other windows (the calculator, settings) are theirs: the
    // launcher acts only while its own window has the keyboard.
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != panel_ || QApplication::activeWindow() != panel_) return false;
    return handleKey(static_cast<QKeyEvent*>(event)->key());
}

bool AppLauncher::handleKey(int qtKey) {
    switch (qtKey) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        launchSelected();
        return true;
    case Qt::Key_Escape:
        close();
        return true;
    case Qt::Key_Down:
        move(+1);
        return true;
    case Qt::Key_Up:
        move(-1);
        return true;
    default:
        return false;
    }
}

bool AppLauncher::handleCommand(const QString& command) {
    if (command == QLatin1String("moveDown:"))
        move(+1);
    else if (command == QLatin1String("moveUp:"))
        move(-1);
    else if (command == QLatin1String("insertNewline:"))
        launchSelected();
    else if (command == QLatin1String("cancelOperation:"))
        close();
    else
        return false;
    return true;
}

void AppLauncher::updateResults(const QString& query) {
    model_.updateResults(query);
    rebuildRows();
    resizePanel();
}

void AppLauncher::move(int step) {
    if (model_.matches().isEmpty()) return;
    model_.move(step);
    paintHighlight();
}

void AppLauncher::launchSelected() {
    const AppInfo* app = model_.selectedApp();
    if (!app) return;
    const QString path = app->path;
    close();
    // A failed launch is not reported: the launcher has already gone.
    if (auto* ws = services_.workspace) ws->openApplication(path, {});
}

void AppLauncher::rowClicked(int index) {
    model_.setSelected(index);
    launchSelected();
}

QIcon AppLauncher::iconFor(const AppInfo& app) {
    auto it = icons_.constFind(app.path);
    if (it != icons_.constEnd()) return *it;
    QIcon icon;
    if (app.path.endsWith(QLatin1String(".desktop"))) {
        const QString& name = app.icon;
        if (QFileInfo(name).isAbsolute())
            icon = QIcon(name);
        else if (!name.isEmpty() && QIcon::hasThemeIcon(name))
            icon = QIcon::fromTheme(name);
    } else {
        for (const char* candidate : {"/Contents/Resources/AppIcon.png", "/Contents/Resources/icon.png"})
            if (QFileInfo::exists(app.path + candidate)) icon = QIcon(app.path + candidate);
    }
    if (icon.isNull()) icon = QIcon::fromTheme("application-x-executable");
    // Without an icon theme (a bare X session) the rows still get a picture.
    if (icon.isNull()) icon = QIcon(platform::SymbolImages::path("arrow.up.forward.app"));
    icons_.insert(app.path, icon);
    return icon;
}

void AppLauncher::rebuildRows() {
    if (!resultsStack_) return;
    while (QLayoutItem* item = resultsStack_->takeAt(0)) {
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
    const auto& matches = model_.matches();
    for (int i = 0; i < matches.size(); ++i) {
        auto* row = new QPushButton("  " + matches[i].name, resultsContainer_);
        row->setFlat(true);
        row->setFocusPolicy(Qt::NoFocus);
        row->setIcon(iconFor(matches[i]));
        row->setIconSize(QSize(28, 28));
        row->setFixedHeight(kRowHeight);
        QFont font = row->font();
        font.setPixelSize(16);
        row->setFont(font);
        row->setProperty("launcherIndex", i);
        connect(row, &QPushButton::clicked, this, [this, i] { rowClicked(i); });
        resultsStack_->addWidget(row);
    }
    paintHighlight();
}

void AppLauncher::paintHighlight() {
    const QList<QPushButton*> all = rows();
    QColor selected = QApplication::palette().color(QPalette::Highlight);
    selected.setAlphaF(0.85);
    const QString base =
        "QPushButton { text-align: left; border: none; border-radius: 8px; padding-left: 6px;"
        " background: %1; color: %2; }";
    for (int i = 0; i < all.size(); ++i) {
        const bool on = i == model_.selected();
        all[i]->setStyleSheet(base.arg(
            on ? selected.name(QColor::HexArgb) : QString("transparent"),
            QApplication::palette().color(on ? QPalette::HighlightedText : QPalette::WindowText).name()));
        all[i]->setProperty("highlighted", on);
    }
}

void AppLauncher::resizePanel() {
    if (!panel_) return;
    const int height = model_.panelHeight();
    QRect g = panel_->geometry();
    g.setHeight(height); // the top edge stays where it is
    panel_->setGeometry(g);
    if (resultsContainer_) resultsContainer_->setGeometry(0, kFieldHeight, kWidth, height - kFieldHeight);
    panel_->update();
}

} // namespace tovrika::startmenu
