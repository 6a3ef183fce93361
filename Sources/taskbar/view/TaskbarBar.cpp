#include "taskbar/view/TaskbarBar.h"
#include "api/ShowDesktopControl.h"
#include "platform/DockWindows.h"
#include "platform/SymbolImages.h"
#include "taskbar/DrawnIcons.h"
#include "taskbar/TaskbarComponents.h"
#include "taskbar/TaskbarModel.h"
#include "taskbar/view/ClockCalendarPopover.h"
#include "taskbar/view/TrayMenuView.h"

#include <QApplication>
#include <QFileInfo>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QIcon>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace tovrika {

// ---------------------------------------------------------------- the bar

TaskbarBar::TaskbarBar(TaskbarComponents& parts)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus), parts_(parts),
      appearance_(parts.services.appearance), docks_(parts.services.docks) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_X11NetWmWindowTypeDock);
    setWindowTitle(QStringLiteral("Tovrika taskbar"));
}

TaskbarBar::~TaskbarBar() = default;

void TaskbarBar::build(const QRectF& frame, int barHeight) {
    height_ = barHeight;
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    leftStrip_ = new HoverButton(this);
    leftStrip_->cornerRadius = 0;
    leftStrip_->setFixedWidth(8);
    leftStrip_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    leftStrip_->tip = tr("Show desktop");
    connect(leftStrip_, &QPushButton::clicked, this, [this] {
        if (auto* showDesktop = parts_.stage.showDesktop()) showDesktop->slide();
    });
    outer->addWidget(leftStrip_);

    start_ = new HoverButton(this);
    start_->setFixedSize(36, 36);
    start_->tip = tr("All applications");
    start_->setIcon(QIcon(QPixmap::fromImage(TaskbarArt::startIcon())));
    start_->setIconSize(QSize(24, 24));
    start_->onRightClick = [this] { popUpStatusMenuAbove(start_); };
    connect(start_, &QPushButton::clicked, this, [this] { parts_.stage.showAllApps(); });
    outer->addWidget(start_, 0, Qt::AlignVCenter);
    outer->addSpacing(10);

    rowLayout_ = new QHBoxLayout;
    rowLayout_->setSpacing(4);
    outer->addLayout(rowLayout_);
    outer->addStretch(1);
    outer->addSpacing(12);

    trayLayout_ = new QHBoxLayout;
    trayLayout_->setSpacing(3);
    outer->addLayout(trayLayout_);
    outer->addSpacing(12);

    clock_ = new QLabel(this);
    clock_->setObjectName(QStringLiteral("taskbarClock"));
    QFont f = clock_->font();
    f.setPixelSize(13);
    f.setWeight(QFont::Medium);
    f.setStyleHint(QFont::Monospace);
    clock_->setFont(f);
    clock_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    outer->addWidget(clock_);
    installClockClick(clock_, parts_);
    outer->addSpacing(10);

    rightStrip_ = new HoverButton(this);
    rightStrip_->cornerRadius = 0;
    rightStrip_->setFixedWidth(14);
    rightStrip_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    rightStrip_->tip = tr("Show desktop");
    connect(rightStrip_, &QPushButton::clicked, this, [this] {
        if (auto* showDesktop = parts_.stage.showDesktop()) showDesktop->toggle();
    });
    outer->addWidget(rightStrip_);

    setAcceptDrops(true); // an application dropped on the bar is pinned
    installEventFilter(new BundleDrop(this, parts_.appRow));

    const QRect qt = frame.toAlignedRect();
    setGeometry(qt);
    setFixedSize(qt.size());
    // A dock window reserves its strip before it is first shown, so the window manager places
    // the others above it from the start.
    if (auto* docks = docks_) docked_ = docks->makeDock(winId(), platform::DockWindows::Edge::bottom, qt);
    show();
    move(qt.topLeft());
}

void TaskbarBar::close() {
    hideTooltip();
    hide(); // the panel owns and deletes the bar
}

void TaskbarBar::setFrame(const QRectF& frame) {
    const QRect qt = frame.toAlignedRect();
    setFixedSize(qt.size());
    setGeometry(qt);
    if (auto* docks = docks_) docks->makeDock(winId(), platform::DockWindows::Edge::bottom, qt);
}

bool TaskbarBar::isShown() const {
    return isVisible();
}
void TaskbarBar::setShown(bool shown) {
    setVisible(shown);
}
void TaskbarBar::setStackedAbove(std::optional<quint64> window) {
    if (auto* docks = docks_) docks->stackAbove(winId(), window.value_or(0));
}
QRectF TaskbarBar::frame() const {
    return QRectF(geometry());
}

void TaskbarBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QColor label = palette().color(QPalette::WindowText);
    p.fillRect(rect(), palette().color(QPalette::Window));
    QColor hair = label;
    hair.setAlphaF(0.35f);
    p.fillRect(QRect(0, 0, width(), 1), hair); // the top hairline
    QColor line = label;
    line.setAlphaF(0.25f);
    if (rightStrip_) p.fillRect(QRect(rightStrip_->x(), 6, 1, height_ - 12), line);
}

// An application's picture at `side` points (drawn at twice that); `base` is the bar's font.
static QImage appIcon(const AppButton& b, int side, const QFont& base) {
    QIcon icon;
    if (!b.iconName.isEmpty())
        icon = QFileInfo(b.iconName).isAbsolute() ? QIcon(b.iconName) : QIcon::fromTheme(b.iconName);
    if (!icon.isNull()) return icon.pixmap(side * 2, side * 2).toImage();
    // No icon: the name's first letter on a tile coloured from the name.
    QImage img(side * 2, side * 2, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor tile = QColor::fromHsv(int(qHash(b.name) % 360), 150, 200);
    p.setPen(Qt::NoPen);
    p.setBrush(tile);
    p.drawRoundedRect(QRectF(img.rect()), side / 2.5, side / 2.5);
    QFont f = base;
    f.setPixelSize(side);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(img.rect(), Qt::AlignCenter,
               b.name.isEmpty() ? QStringLiteral("?") : b.name.left(1).toUpper());
    return img;
}

// A button's state and looks from its application; `label` is the bar's text colour.
static void applyButtonState(TaskbarIconButton* b, const AppButton& button, QColor label) {
    b->bundlePath = button.bundlePath;
    b->pid = button.pid;
    b->isPinnedSection = button.isPinnedSection;
    b->running = button.pid.has_value();
    b->active = button.active;
    b->tip = button.name;
    b->setAccessibleName(button.name);
    b->baseBackgroundColor.reset();
    if (button.active) {
        label.setAlphaF(0.22f);
        b->baseBackgroundColor = label;
    }
    if (button.hidden && !b->graphicsEffect()) {
        auto* dim = new QGraphicsOpacityEffect(b);
        dim->setOpacity(0.8);
        b->setGraphicsEffect(dim);
    } else if (!button.hidden && b->graphicsEffect()) {
        b->setGraphicsEffect(nullptr);
    }
}

void TaskbarBar::setRow(const QList<RowEntry>& row) {
    // A click's own button may be replaced by the rebuild it causes: delete later, not now.
    // Its picture goes now: a burst of rebuilds (many applications starting) would otherwise keep
    // every row's pictures until the deletions run.
    for (QWidget* w : rowWidgets_) {
        w->hide();
        rowLayout_->removeWidget(w);
        if (auto* b = qobject_cast<TaskbarIconButton*>(w)) b->picture = QImage();
        w->deleteLater();
    }
    rowWidgets_.clear();
    rowEntries_.clear();
    const int h = height_;
    for (qsizetype i = 0; i < row.size(); ++i) {
        const RowEntry& e = row[i];
        if (e.separator) {
            auto* sep = new QFrame(this);
            sep->setFrameShape(QFrame::VLine);
            sep->setFixedSize(1, h - 18);
            rowLayout_->addWidget(sep, 0, Qt::AlignVCenter);
            sep->show();
            rowWidgets_.append(sep);
            rowEntries_.append(sep);
            continue;
        }
        auto* b = new TaskbarIconButton(this);
        b->previews = parts_.stage.peers().previews;
        b->picture = appIcon(e.button, h - 16, font());
        b->pictureSide = h - 16;
        b->setFixedSize(h - 8, h - 2);
        applyButtonState(b, e.button, palette().color(QPalette::WindowText));
        configureAppButton(b, e.button);
        const int index = int(i);
        connect(b, &QPushButton::clicked, this, [this, index] {
            parts_.appRow.iconClicked(index, QApplication::keyboardModifiers() & Qt::ShiftModifier);
        });
        rowLayout_->addWidget(b, 0, Qt::AlignVCenter);
        b->show();
        rowWidgets_.append(b);
        rowEntries_.append(b);
    }
    layout()->activate(); // places the new buttons now, so hit tests see them at once
}

void TaskbarBar::updateButton(int rowIndex, const AppButton& button) {
    if (rowIndex < 0 || rowIndex >= rowEntries_.size()) return;
    auto* b = qobject_cast<TaskbarIconButton*>(rowEntries_[rowIndex]);
    if (!b) return;
    applyButtonState(b, button, palette().color(QPalette::WindowText));
    configureAppButton(b, button);
    b->update();
}

void TaskbarBar::setTray(const QList<TrayItem>& items) {
    for (auto* b : trayButtons_) {
        b->hide();
        trayLayout_->removeWidget(b);
        b->deleteLater();
    }
    trayButtons_.clear();
    for (const TrayItem& t : items) {
        auto* b = new TaskbarIconButton(this);
        b->previews = parts_.stage.peers().previews;
        b->cornerRadius = 5;
        b->trayKey = t.key;
        b->bundlePath = t.bundlePath;
        b->pid = t.pid;
        b->ncClientId = t.ncClientId;
        b->tip = t.tooltip;
        b->setAccessibleName(t.tooltip);
        b->setFixedSize(t.width, t.height);
        if (!t.image.isNull()) {
            b->picture = t.image;
            b->pictureSide = 22;
            if (t.image.text(QStringLiteral("template")) == QLatin1String("true")) {
                b->pictureSide = t.image.deviceIndependentSize().width();
                b->tint = t.tint;
            }
        } else if (!t.symbol.isEmpty()) {
            const QString path = platform::SymbolImages::path(t.symbol);
            if (!path.isNull()) {
                const int px = int(t.symbolPointSize * 2);
                b->picture = QIcon(path).pixmap(px, px).toImage();
                b->pictureSide = t.symbolPointSize;
                b->tint = t.tint;
            }
        } else if (!t.iconName.isEmpty()) {
            AppButton a;
            a.iconName = t.iconName;
            a.name = t.tooltip;
            b->picture = appIcon(a, 18, font());
            b->pictureSide = 18;
        }
        const int index = int(trayButtons_.size());
        auto* tracker = new TrayButtonTracker(
            b, {[this, index](QPoint at) { parts_.trayArrangement.handleDrag(index, QPointF(at)); },
                [this, index](QPoint at) { parts_.trayArrangement.finishDrag(index, QPointF(at)); },
                [this, index] { parts_.trayArea.itemContextMenu(index); }});
        connect(b, &QPushButton::clicked, this,
                [this, index, tracker] { parts_.trayArea.itemClicked(index, tracker->takeClickCount()); });
        trayLayout_->addWidget(b, 0, Qt::AlignVCenter);
        b->show();
        trayButtons_.append(b);
    }
    layout()->activate();
}

void TaskbarBar::setBadge(int rowIndex, const std::optional<QString>& badge) {
    if (rowIndex < 0 || rowIndex >= rowEntries_.size()) return;
    if (auto* b = qobject_cast<TaskbarIconButton*>(rowEntries_[rowIndex])) b->setBadge(badge);
}

void TaskbarBar::setClockText(const QString& text) {
    if (clock_) clock_->setText(text);
}

void TaskbarBar::applyHover(const QPointF& global) {
    const QPoint at = global.toPoint();
    for (HoverButton* b : findChildren<HoverButton*>()) {
        if (!b->isVisible()) continue; // hidden buttons keep their state
        const bool inside = QRect(b->mapToGlobal(QPoint(0, 0)), b->size()).contains(at);
        if (inside == b->hovering) continue; // untouched while the state holds
        b->hovering = inside;
        b->update();
    }
}

std::optional<QString> TaskbarBar::tooltipAt(const QPointF& global) const {
    QWidget* w = childAt(mapFromGlobal(global.toPoint()));
    for (; w && w != this; w = w->parentWidget())
        if (auto* b = qobject_cast<HoverButton*>(w); b && !b->tip.isEmpty()) return b->tip;
    return std::nullopt;
}

QSizeF TaskbarBar::tooltipTextSize(const QString& text) const {
    QFont f = font();
    f.setPixelSize(12);
    const QFontMetricsF fm(f);
    return {fm.horizontalAdvance(text), fm.height()};
}

void TaskbarBar::showTooltip(const QString& text, const QRectF& frame) {
    tip_ = std::make_unique<QWidget>(nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
    tip_->setAttribute(Qt::WA_ShowWithoutActivating);
    tip_->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* label = new QLabel(text, tip_.get());
    QFont f = font();
    f.setPixelSize(12);
    label->setFont(f);
    label->move(8, 4);
    label->adjustSize();
    tip_->setGeometry(frame.toAlignedRect());
    tip_->show();
}

void TaskbarBar::hideTooltip() {
    tip_.reset();
}

bool TaskbarBar::popupOpen() const {
    if (QApplication::activePopupWidget()) return true;
    // A menu counts from its show event on, before it becomes the active popup.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && (w->windowType() == Qt::Popup || w->property("barPopup").toBool())) return true;
    return false;
}

std::optional<QRectF> TaskbarBar::trayButtonRect(const QString& key) const {
    for (auto* b : trayButtons_)
        if (b->trayKey == key && !b->isHidden())
            return QRectF(QRect(b->mapToGlobal(QPoint(0, 0)), b->size()));
    return std::nullopt;
}

QList<std::pair<qint64, QRectF>> TaskbarBar::appButtonRects() const {
    QList<std::pair<qint64, QRectF>> out;
    for (QWidget* w : rowWidgets_)
        if (auto* b = qobject_cast<TaskbarIconButton*>(w); b && b->pid)
            out.append({*b->pid, QRectF(QRect(b->mapToGlobal(QPoint(0, 0)), b->size()))});
    return out;
}

// ---------------------------------------------------------------- tray menus and arrangement

static bool popUpMenuAbove(QMenu* menu, QWidget* anchor, double gap) {
    if (!menu || !anchor || !anchor->isVisible()) return false;
    const QPoint at = anchor->mapToGlobal(QPoint(0, 0));
    menu->popup(QPoint(at.x(), at.y() - int(gap) - menu->sizeHint().height()));
    return true;
}

bool TaskbarBar::popUpTrayMenu(int trayIndex, const TrayMenu& menu, double gap) {
    if (trayIndex < 0 || trayIndex >= trayButtons_.size() || !trayButtons_[trayIndex]->isVisible())
        return false;
    auto* widget = new TrayMenuWidget(menu);
    widget->setObjectName(QStringLiteral("trayMenu"));
    popUpAbove(widget, trayButtons_[trayIndex]->mapToGlobal(QPoint(0, 0)), int(gap));
    return true;
}

bool TaskbarBar::popUpShellMenu(int trayIndex, QObject* menu, double gap) {
    if (trayIndex < 0 || trayIndex >= trayButtons_.size()) return false;
    return popUpMenuAbove(qobject_cast<QMenu*>(menu), trayButtons_[trayIndex], gap);
}

bool TaskbarBar::popUpStatusMenuAbove(QWidget* anchor, double gap) {
    return popUpMenuAbove(qobject_cast<QMenu*>(parts_.stage.statusMenu()), anchor, gap);
}

void TaskbarBar::mousePressEvent(QMouseEvent* event) {
    // A right click on the bar's empty background shows the suite's menu above the bar.
    if (event->button() == Qt::RightButton && popUpStatusMenuAbove(this)) {
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

QList<std::pair<int, QRectF>> TaskbarBar::trayArrangement() const {
    QList<std::pair<int, QRectF>> out;
    if (!isVisible()) return out;
    for (int i = 0; i < trayLayout_->count(); ++i)
        if (auto* b = qobject_cast<TaskbarIconButton*>(trayLayout_->itemAt(i)->widget()))
            out.append(
                {int(trayButtons_.indexOf(b)), QRectF(QRect(b->mapToGlobal(QPoint(0, 0)), b->size()))});
    return out;
}

void TaskbarBar::arrangeTray(const QList<int>& order) {
    // Whole slots, no animation: take the buttons out and put them back in the new order.
    for (int index : order) {
        if (index < 0 || index >= trayButtons_.size()) continue;
        trayLayout_->removeWidget(trayButtons_[index]);
        trayLayout_->addWidget(trayButtons_[index], 0, Qt::AlignVCenter);
    }
    layout()->activate();
}

void TaskbarBar::setStartButtonPressed(bool pressed) {
    if (!start_) return;
    if (pressed) {
        QColor c = palette().color(QPalette::WindowText);
        c.setAlphaF(0.22f);
        start_->baseBackgroundColor = c;
    } else {
        start_->baseBackgroundColor.reset();
    }
    start_->update();
}

std::optional<QRectF> TaskbarBar::startButtonRect() const {
    if (!start_ || !start_->isVisible()) return std::nullopt;
    return QRectF(QRect(start_->mapToGlobal(QPoint(0, 0)), start_->size()));
}

std::optional<QRectF> TaskbarBar::clockRect() const {
    if (!clock_) return std::nullopt;
    return QRectF(QRect(clock_->mapToGlobal(QPoint(0, 0)), clock_->size()));
}

void TaskbarBar::setStartButtonImage(const QImage& image) {
    if (!start_ || image.isNull()) return;
    start_->setIcon(QIcon(QPixmap::fromImage(image)));
    start_->setIconSize(QSize(24, 24));
}

TaskbarParts taskbarBarParts() {
    TaskbarParts parts;
    parts.view = [](TaskbarComponents& parts) { return std::make_unique<TaskbarBar>(parts); };
    parts.popup = taskbarPopupFactory();
    return parts;
}

} // namespace tovrika
