#include "windows/ComposerPanel.h"
#include "api/TaskbarControl.h"
#include "app/Settings.h"
#include "app/SystemTheme.h"
#include "platform/Accessibility.h"
#include "platform/GlobalPointer.h"
#include "platform/Processes.h"
#include "platform/Workspace.h"
#include "windows/ApplicationIcons.h"
#include "windows/ComposerGroups.h"
#include "windows/ThumbnailCard.h"

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPropertyAnimation>
#include <QToolButton>
#include <QVBoxLayout>

namespace tovrika {

using namespace platform;

namespace {

constexpr const char* kOnePrefix = "one:";

std::optional<RunningApplication> runningApp(Workspace& workspace, qint64 pid) {
    for (const RunningApplication& app : workspace.runningApplications())
        if (app.pid == pid && !app.terminated) return app;
    return std::nullopt;
}

std::optional<RunningApplication> runningApp(Workspace& workspace, const QString& bundleID) {
    for (const RunningApplication& app : workspace.runningApplications())
        if (app.bundleIdentifier == bundleID && !app.terminated) return app;
    return std::nullopt;
}

// The panel's background: a gradient that fades upwards; it takes member cards dragged out of a
// group and closes the panel on a click.
class DropZoneView : public QWidget {
public:
    std::function<void(const QString&)> onDropSingle;
    std::function<void()> onBackgroundClick;

    explicit DropZoneView(const platform::Defaults& defaults) : defaults_(defaults) {
        setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                       Qt::WindowDoesNotAcceptFocus | Qt::X11BypassWindowManagerHint);
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_DeleteOnClose);
        setAcceptDrops(true);
    }
    static std::optional<QString> singleID(const QMimeData* data) {
        if (!data || !data->hasFormat(ThumbnailCard::cardPasteboardType)) return std::nullopt;
        const QString s = QString::fromUtf8(data->data(ThumbnailCard::cardPasteboardType));
        if (!s.startsWith(kOnePrefix)) return std::nullopt;
        return s.mid(4);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const double white = SystemTheme::isDark(&defaults_) ? 0.18 : 0.42;
        QLinearGradient g(QPointF(width() / 2.0, height()), QPointF(width() / 2.0, 0));
        const double stops[][2] = {{0, 0.86}, {0.06, 0.78}, {0.45, 0.40}, {1, 0}};
        for (const auto& s : stops)
            g.setColorAt(s[0], QColor::fromRgbF(white, white, white, s[1]));
        p.fillRect(rect(), g);
    }
    void mousePressEvent(QMouseEvent*) override {
        if (onBackgroundClick) onBackgroundClick();
    }
    void dragEnterEvent(QDragEnterEvent* e) override {
        if (singleID(e->mimeData()))
            e->acceptProposedAction();
        else
            e->ignore();
    }
    void dropEvent(QDropEvent* e) override {
        auto id = singleID(e->mimeData());
        if (!id) {
            e->ignore();
            return;
        }
        e->acceptProposedAction();
        if (onDropSingle) onDropSingle(*id);
    }

private:
    const platform::Defaults& defaults_;
};

// The box around a group's member cards.
class GroupBoxView : public QWidget {
public:
    GroupBoxView(const platform::Defaults& defaults, QWidget* parent)
        : QWidget(parent), defaults_(defaults) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor bg = SystemTheme::isDark(&defaults_)
                              ? [&] {
                                    QColor c = palette().color(QPalette::Window);
                                    c.setAlphaF(0.94);
                                    return c;
                                }()
                              : QColor::fromRgbF(0.96, 0.96, 0.96, 0.94);
        p.setBrush(bg);
        p.setPen(QPen(palette().color(QPalette::Mid), 1));
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    }

private:
    const platform::Defaults& defaults_;
};

} // namespace

ComposerPanel::~ComposerPanel() {
    // Widgets can be deleted only while the application object exists; an owner may outlive it.
    if (panel_ && QCoreApplication::instance()) delete panel_.data();
}

void ComposerPanel::cancel(std::optional<TimerId>& timer) {
    if (timer) scheduler_.cancel(*timer);
    timer.reset();
}

int ComposerPanel::limitFor(double screenWidth) {
    return std::max(1, int((screenWidth * 0.9 - 16) / 214));
}

int ComposerPanel::cardHeight(int members) {
    const int n = members == 0 ? 1 : std::min(members, 3);
    return n * 150 + (n - 1) * 4 + (members >= 2 ? 8 : 0);
}

void ComposerPanel::start() {
    if (isRunning()) return;
    std::weak_ptr<int> alive = alive_;
    auto& workspace = workspace_;
    activationObserver_ =
        workspace.addObserver([this, alive](Workspace::Event e, const RunningApplication& app) {
            if (alive.expired()) return;
            if (e == Workspace::Event::activated) activated(app);
            if (e == Workspace::Event::terminated) {
                // A process id can come back for another program: nothing of the old one is kept.
                mruPids_.removeAll(app.pid);
                suppressedPids_.remove(app.pid);
                lastAppCard_.remove(app.pid);
            }
        });
    // The recent list is seeded from the running applications when it is first read: listing
    // them can mean reading every process, too slow for a start that may come many times a second.
    seeded_ = false;
    if (auto* pointer = pointer_)
        mouseMonitors_.append(pointer->addMonitor([this, alive](const PointerEvent& e) {
            if (!alive.expired() && e.type == PointerEvent::Type::moved) mouseMoved(e.location);
        }));
    else
        mouseMonitors_.append(0); // started, with nothing to watch
    if (auto* notifications = notifications_)
        themeObserver_ = SystemTheme::observe(*notifications, scheduler_, [this, alive] {
            if (alive.expired() || !isShown()) return;
            rebuild();
        });
}

void ComposerPanel::stop() {
    if (auto* pointer = pointer_)
        for (ObserverToken t : mouseMonitors_)
            if (t) pointer->removeMonitor(t);
    mouseMonitors_.clear();
    if (activationObserver_) workspace_.removeObserver(*activationObserver_);
    activationObserver_.reset();
    if (themeObserver_) SystemTheme::removeObserver(notifications_, *themeObserver_);
    themeObserver_.reset();
    dismiss();
    mruPids_.clear();
}

void ComposerPanel::activated(const RunningApplication& app) {
    if (app.activationPolicy != ActivationPolicy::Regular) return;
    suppressedPids_.remove(app.pid);
    mruPids_.removeAll(app.pid);
    mruPids_.prepend(app.pid);
}

void ComposerPanel::mouseMoved(const QPointF& p) {
    const QList<Screen> screens = screens_.screens();
    if (screens.isEmpty()) return;
    const Screen* screen = &screens.first();
    for (const Screen& s : screens)
        if (p.x() >= s.frame.left() && p.x() < s.frame.right() && p.y() >= s.frame.top() &&
            p.y() < s.frame.bottom()) {
            screen = &s;
            break;
        }
    if (isShown()) {
        for (ThumbnailCard* card : cards_)
            card->setHovering(cardGlobalRect(card).contains(p));
        if (p.y() < frame_.top() - 40 && !draggingCard) dismiss();
        return;
    }
    const QRectF s = screen->frame;
    const bool triggers =
        p.y() >= s.bottom() - 2 && p.x() > s.left() + s.width() / 4 && p.x() < s.right() - s.width() / 4;
    if (!triggers) {
        cancel(showTimer_);
        return;
    }
    if (showTimer_) return;
    std::weak_ptr<int> alive = alive_;
    showTimer_ = scheduler_.after(showDelay, [this, alive, target = *screen] {
        if (alive.expired()) return;
        showTimer_.reset();
        // The refresh or 0.6 s, whichever is first, shows the panel.
        auto done = std::make_shared<bool>(false);
        auto once = [this, alive, done, target] {
            if (alive.expired() || std::exchange(*done, true)) return;
            show(target);
        };
        thumbnails_.warmAllVisibleWindows(once);
        scheduler_.after(refreshWait, once);
    });
}

std::optional<ComposerPanel::Entry> ComposerPanel::memberEntry(const QString& bundleID) {
    auto app = runningApp(workspace_, bundleID);
    if (!app) return std::nullopt;
    const QString name = app->name.isEmpty() ? bundleID : app->name;
    Entry e;
    e.pid = app->pid;
    e.appName = name;
    e.appIcon = applicationIcon(*app);
    e.bundleID = bundleID;
    auto& thumbnails = thumbnails_;
    for (const auto& w : thumbnails.windowEntries(app->pid)) {
        auto image = thumbnails.thumbnailCache().constFind(w.windowID);
        if (image == thumbnails.thumbnailCache().constEnd()) continue;
        e.win = w;
        e.title = w.title.isEmpty() ? name : w.title;
        e.image = *image;
        lastAppCard_.insert(app->pid, {e.image, e.title});
        return e;
    }
    if (auto last = lastAppCard_.constFind(app->pid); last != lastAppCard_.constEnd()) {
        e.title = last->title;
        e.image = last->image;
        return e;
    }
    return std::nullopt;
}

void ComposerPanel::seedRecentList() {
    if (seeded_) return;
    seeded_ = true;
    auto& workspace = workspace_;
    // Activations seen since the start are already at the front.
    if (auto front = workspace.frontmostApplication();
        front && front->activationPolicy == ActivationPolicy::Regular && !mruPids_.contains(front->pid))
        mruPids_.append(front->pid);
    for (const RunningApplication& app : workspace.runningApplications())
        if (app.activationPolicy == ActivationPolicy::Regular && !mruPids_.contains(app.pid))
            mruPids_.append(app.pid);
}

QList<ComposerPanel::Entry> ComposerPanel::collectEntries(int limit) {
    seedRecentList();
    QList<Entry> out;
    QSet<int> usedGroups;
    const ComposerGroupList groups = composerGroups(settings_);
    const qint64 own = processes_.currentPid();
    auto& thumbnails = thumbnails_;
    for (qint64 pid : mruPids_) {
        if (out.size() >= limit) break;
        if (pid == own || suppressedPids_.contains(pid)) continue;
        auto app = runningApp(workspace_, pid);
        if (!app || app->activationPolicy != ActivationPolicy::Regular) continue;
        const QString b = app->bundleIdentifier;
        int group = -1;
        if (!b.isEmpty())
            for (int i = 0; i < groups.size() && group < 0; ++i)
                if (groups[i].contains(b)) group = i;
        if (group >= 0) {
            if (usedGroups.contains(group)) continue;
            QString leader;
            for (const QString& id : groups[group])
                if (runningApp(workspace_, id)) {
                    leader = id;
                    break;
                }
            if (leader != b) continue;
            usedGroups.insert(group);
            QList<Entry> members;
            for (const QString& id : groups[group])
                if (auto m = memberEntry(id)) members.prepend(*m); // the last stored member first
            if (members.size() < 2) continue;
            Entry e;
            e.pid = app->pid;
            e.groupIDs = groups[group];
            for (Entry& m : members)
                m.groupIDs = groups[group];
            e.members = members;
            e.image = members.first().image;
            e.appName = app->name;
            e.appIcon = applicationIcon(*app);
            e.bundleID = b;
            e.title = app->name;
            out.append(e);
            continue;
        }
        const QIcon icon = applicationIcon(*app);
        bool added = false;
        for (const auto& w : thumbnails.windowEntries(pid)) {
            if (out.size() >= limit) break;
            auto image = thumbnails.thumbnailCache().constFind(w.windowID);
            if (image == thumbnails.thumbnailCache().constEnd()) continue;
            Entry e;
            e.win = w;
            e.pid = pid;
            e.appName = app->name;
            e.appIcon = icon;
            e.title = w.title.isEmpty() ? app->name : w.title;
            e.image = *image;
            e.bundleID = b;
            if (!added) lastAppCard_.insert(pid, {e.image, e.title});
            added = true;
            out.append(e);
        }
        if (!added)
            if (auto last = lastAppCard_.constFind(pid); last != lastAppCard_.constEnd()) {
                Entry e;
                e.pid = pid;
                e.appName = app->name;
                e.appIcon = icon;
                e.title = last->title;
                e.image = last->image;
                e.bundleID = b;
                out.append(e);
            }
    }
    return out;
}

QRectF ComposerPanel::cardGlobalRect(ThumbnailCard* card) const {
    if (!panel_ || !card) return {};
    const QRect local(card->mapTo(panel_, QPoint(0, 0)), card->size());
    return QRectF(frame_.topLeft() + local.topLeft(), QSizeF(local.size()));
}

void ComposerPanel::show(const Screen& s) {
    dismiss();
    const QList<Entry> entries = collectEntries(limitFor(s.frame.width()));
    if (entries.isEmpty()) return;
    int tallest = 0;
    for (const Entry& e : entries)
        tallest = std::max(tallest, cardHeight(int(e.members.size())));
    const double bottom = (taskbar_ ? taskbar_->barTopEdge(s.frame) : std::optional<double>())
                              .value_or(std::min(s.visibleFrame.bottom(), s.frame.bottom()));
    const double height = tallest + 24;
    frame_ = QRectF(s.frame.left(), bottom - height, s.frame.width(), height);

    auto* zone = new DropZoneView(defaults_);
    std::weak_ptr<int> alive = alive_;
    zone->onDropSingle = [this, alive](const QString& id) {
        if (!alive.expired()) dropOnBackground(id);
    };
    zone->onBackgroundClick = [this, alive] {
        if (!alive.expired() && !draggingCard) dismiss();
    };
    auto* outer = new QVBoxLayout(zone);
    outer->setContentsMargins(0, 0, 0, 16);
    outer->addStretch();
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    row->addStretch();
    for (const Entry& e : entries) {
        QWidget* card = e.members.size() < 2
                            ? buildCard(e, true)
                            : buildGroupCard(e, cardWidth, cardHeight(int(e.members.size())));
        card->setParent(zone);
        card->setFixedSize(cardWidth, cardHeight(int(e.members.size())));
        row->addWidget(card, 0, Qt::AlignBottom);
    }
    row->addStretch();
    outer->addLayout(row);
    zone->setGeometry(frame_.toAlignedRect());
    zone->setWindowOpacity(0);
    zone->show();
    auto* rise = new QPropertyAnimation(zone, "windowOpacity", zone);
    rise->setDuration(180);
    rise->setEndValue(1.0);
    rise->setEasingCurve(QEasingCurve::OutCubic);
    rise->start(QAbstractAnimation::DeleteWhenStopped);
    panel_ = zone;
    panelScreen_ = s;
    installClickMonitors();
}

ThumbnailCard* ComposerPanel::buildCard(const Entry& entry, bool boxed) {
    auto* card = new ThumbnailCard(&defaults_);
    card->setBoxed(boxed);
    card->setTitle(entry.title);
    card->setIcon(entry.appIcon);
    card->setImage(entry.image);
    card->minimizeButton()->show();
    std::weak_ptr<int> alive = alive_;
    QPointer<ThumbnailCard> weakCard = card;
    card->onClick = [this, alive, entry] {
        if (!alive.expired()) commit(entry);
    };
    card->onClose = [this, alive, entry, weakCard] {
        if (!alive.expired()) closeWindow(entry, weakCard);
    };
    card->onMinimize = [this, alive, entry, weakCard] {
        if (!alive.expired()) minimizeApp(entry, weakCard);
    };
    card->onDrop = [this, alive, entry](const QString& payload) {
        if (!alive.expired()) dropOnCard(payload, entry);
    };
    card->onDragStateChanged = [this, alive](bool dragging) {
        if (!alive.expired()) draggingCard = dragging;
    };
    card->setAcceptsCards(true);
    if (!entry.bundleID.isEmpty()) card->dragPayload = entry.bundleID;
    cards_.append(card);
    return card;
}

QWidget* ComposerPanel::buildGroupCard(const Entry& entry, int width, int height) {
    auto* box = new GroupBoxView(defaults_, nullptr);
    box->setFixedSize(width, height);
    auto* stack = new QVBoxLayout(box);
    stack->setContentsMargins(4, 4, 4, 4);
    stack->setSpacing(4);
    for (const Entry& member : entry.members) {
        ThumbnailCard* card = buildCard(member, false);
        card->setParent(box);
        card->dragPayload.reset();
        if (!member.bundleID.isEmpty()) card->dragPayload = kOnePrefix + member.bundleID;
        std::weak_ptr<int> alive = alive_;
        Entry withGroup = member;
        withGroup.groupIDs = entry.groupIDs;
        card->onClick = [this, alive, withGroup] {
            if (!alive.expired()) commit(withGroup);
        };
        card->setContextMenuPolicy(Qt::CustomContextMenu);
        QObject::connect(card, &QWidget::customContextMenuRequested, card,
                         [this, alive, entry, card](QPoint at) {
                             if (alive.expired()) return;
                             if (QMenu* menu = groupMenu(entry, card)) menu->popup(card->mapToGlobal(at));
                         });
        stack->addWidget(card, 1);
    }
    box->setContextMenuPolicy(Qt::CustomContextMenu);
    std::weak_ptr<int> alive = alive_;
    QObject::connect(box, &QWidget::customContextMenuRequested, box, [this, alive, entry, box](QPoint at) {
        if (alive.expired()) return;
        if (QMenu* menu = groupMenu(entry, box)) menu->popup(box->mapToGlobal(at));
    });
    return box;
}

QMenu* ComposerPanel::groupMenu(const Entry& entry, QWidget* parent) {
    if (!entry.groupIDs) return nullptr;
    auto* menu = new QMenu(parent);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    std::weak_ptr<int> alive = alive_;
    for (const QString& id : *entry.groupIDs) {
        auto app = runningApp(workspace_, id);
        const QString name = app && !app->name.isEmpty() ? app->name : id;
        QAction* take = menu->addAction(
            QCoreApplication::translate("ComposerPanel", "Take %1 out of the group").arg(name));
        if (app) take->setIcon(applicationIcon(*app));
        take->setData(id);
        QObject::connect(take, &QAction::triggered, menu, [this, alive, id] {
            if (alive.expired()) return;
            composerGroupRemove(settings_, id);
            rebuild();
        });
    }
    menu->addSeparator();
    QAction* ungroup = menu->addAction(QCoreApplication::translate("ComposerPanel", "Ungroup"));
    ungroup->setData(*entry.groupIDs);
    QObject::connect(ungroup, &QAction::triggered, menu, [this, alive, ids = *entry.groupIDs] {
        if (alive.expired() || ids.isEmpty()) return;
        composerGroupDissolve(settings_, ids.first());
        rebuild();
    });
    return menu;
}

void ComposerPanel::dropOnCard(const QString& payload, const Entry& target) {
    if (target.bundleID.isEmpty()) return;
    if (payload.startsWith(kOnePrefix)) {
        const QString x = payload.mid(4);
        if (x == target.bundleID) return;
        composerGroupRemove(settings_, x);
        composerGroupMerge(settings_, x, target.bundleID);
    } else {
        composerGroupMerge(settings_, payload, target.bundleID);
    }
    rebuild();
}

void ComposerPanel::dropOnBackground(const QString& bundleID) {
    composerGroupRemove(settings_, bundleID);
    rebuild();
}

void ComposerPanel::rebuild() {
    auto screen = panelScreen_;
    dismiss();
    if (screen) show(*screen);
}

void ComposerPanel::commit(const Entry& entry) {
    dismiss();
    auto& workspace = workspace_;
    if (entry.groupIDs)
        for (const RunningApplication& app : workspace.runningApplications())
            if (entry.groupIDs->contains(app.bundleIdentifier) && app.pid != entry.pid && !app.terminated) {
                workspace.unhide(app.pid);
                workspace.activate(app.pid);
            }
    auto* ax = accessibility_;
    if (entry.win && entry.win->minimized && entry.win->hasElement && ax)
        ax->setMinimized(entry.win->windowID, false);
    auto app = runningApp(workspace_, entry.pid);
    if (!app) return;
    workspace.unhide(app->pid);
    workspace.activate(app->pid);
    if (!entry.win) {
        const QString path = !app->bundlePath.isEmpty() ? app->bundlePath : app->desktopEntryPath;
        if (!path.isEmpty()) workspace.openApplication(path);
    } else if (entry.win->hasElement && ax) {
        ax->raise(entry.win->windowID);
    }
}

void ComposerPanel::closeWindow(const Entry& entry, ThumbnailCard* card) {
    if (entry.win) {
        if (entry.win->hasElement)
            if (auto* ax = accessibility_) ax->close(entry.win->windowID);
        std::weak_ptr<int> alive = alive_;
        scheduler_.after(0.3, [this, alive, pid = entry.pid] {
            if (alive.expired()) return;
            if (thumbnails_.windowEntries(pid).isEmpty()) workspace_.terminate(pid);
        });
    } else {
        lastAppCard_.remove(entry.pid);
        workspace_.terminate(entry.pid);
    }
    card ? removeCard(card) : dismiss();
}

void ComposerPanel::minimizeApp(const Entry& entry, ThumbnailCard* card) {
    thumbnails_.warmWindows(entry.pid, [pid = entry.pid, &workspace = workspace_] { workspace.hide(pid); });
    suppressedPids_.insert(entry.pid);
    card ? removeCard(card) : dismiss();
}

void ComposerPanel::removeCard(ThumbnailCard* card) {
    cards_.removeAll(card);
    card->hide();
    card->deleteLater();
    if (cards_.isEmpty()) dismiss();
}

void ComposerPanel::installClickMonitors() {
    auto* pointer = pointer_;
    if (!pointer) return;
    std::weak_ptr<int> alive = alive_;
    clickMonitor_ = pointer->addMonitor([this, alive](const PointerEvent& e) {
        if (alive.expired() || e.type != PointerEvent::Type::down || e.button > 1 || draggingCard) return;
        if (frame_.contains(e.location)) return; // the panel's own clicks
        scheduler_.async([this, alive] {
            if (!alive.expired() && !draggingCard) dismiss();
        });
    });
}

void ComposerPanel::dismiss() {
    panelScreen_.reset();
    draggingCard = false;
    cancel(showTimer_);
    if (clickMonitor_)
        if (auto* pointer = pointer_) pointer->removeMonitor(*clickMonitor_);
    clickMonitor_.reset();
    cards_.clear();
    if (QWidget* panel = panel_.data()) {
        panel_ = nullptr;
        panel->close();
    }
}

} // namespace tovrika
