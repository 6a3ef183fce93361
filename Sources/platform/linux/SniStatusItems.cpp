#include "platform/linux/SniStatusItems.h"
#include "platform/Log.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QFileInfo>

namespace tovrika::platform::linux_backend {
namespace {

constexpr const char* kWatcherService = "org.kde.StatusNotifierWatcher";
constexpr const char* kWatcherPath = "/StatusNotifierWatcher";
constexpr const char* kWatcherInterface = "org.kde.StatusNotifierWatcher";
constexpr const char* kItemInterface = "org.kde.StatusNotifierItem";
constexpr const char* kMenuInterface = "com.canonical.dbusmenu";
constexpr const char* kProperties = "org.freedesktop.DBus.Properties";

// "service/path": a service name never holds a slash, an object path always begins with one.
std::pair<QString, QString> splitEntry(const QString& entry) {
    const qsizetype slash = entry.indexOf('/');
    if (slash < 0) return {entry, QStringLiteral("/StatusNotifierItem")};
    return {entry.left(slash), entry.mid(slash)};
}

// Menu labels mark their access key with "_"; "__" is a literal underscore.
QString plainLabel(const QString& label) {
    QString out;
    for (qsizetype i = 0; i < label.size(); ++i) {
        if (label[i] == '_') {
            if (i + 1 < label.size() && label[i + 1] == '_') {
                out += '_';
                ++i;
            }
            continue;
        }
        out += label[i];
    }
    return out;
}

// The largest picture of an a(iiay) list of ARGB32 pixels in network byte order.
QImage pixmapFrom(const QVariant& value) {
    if (!value.canConvert<QDBusArgument>()) return {};
    const QDBusArgument arg = value.value<QDBusArgument>();
    QImage best;
    arg.beginArray();
    while (!arg.atEnd()) {
        int w = 0, h = 0;
        QByteArray bytes;
        arg.beginStructure();
        arg >> w >> h >> bytes;
        arg.endStructure();
        if (w <= 0 || h <= 0 || w > 1024 || h > 1024 || bytes.size() != qsizetype(w) * h * 4) continue;
        if (!best.isNull() && best.width() * best.height() >= w * h) continue;
        QImage img(w, h, QImage::Format_ARGB32);
        const auto* p = reinterpret_cast<const uchar*>(bytes.constData());
        for (int y = 0; y < h; ++y) {
            auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
            for (int x = 0; x < w; ++x, p += 4)
                line[x] = qRgba(p[1], p[2], p[3], p[0]);
        }
        best = img;
    }
    arg.endArray();
    return best;
}

struct LayoutEntry {
    int id = 0;
    StatusItems::MenuEntry entry;
    bool visible = true;
};

// The root's direct children of a GetLayout answer, (ia{sv}av); deeper levels are skipped.
QList<LayoutEntry> topLevel(const QDBusArgument& root) {
    QList<LayoutEntry> out;
    int rootId = 0;
    QVariantMap rootProps;
    root.beginStructure();
    root >> rootId >> rootProps;
    root.beginArray();
    while (!root.atEnd()) {
        QDBusVariant v;
        root >> v;
        if (!v.variant().canConvert<QDBusArgument>()) continue;
        const QDBusArgument child = v.variant().value<QDBusArgument>();
        LayoutEntry e;
        QVariantMap props;
        child.beginStructure();
        child >> e.id >> props;
        child.beginArray();
        while (!child.atEnd()) {
            QDBusVariant skipped;
            child >> skipped;
        }
        child.endArray();
        child.endStructure();
        e.entry.separator = props.value("type").toString() == QLatin1String("separator");
        e.entry.title = e.entry.separator ? QString() : plainLabel(props.value("label").toString());
        e.entry.enabled = !props.contains("enabled") || props.value("enabled").toBool();
        e.visible = !props.contains("visible") || props.value("visible").toBool();
        out.append(e);
    }
    root.endArray();
    root.endStructure();
    return out;
}

} // namespace

// ---------------------------------------------------------------- the watcher

void SniWatcher::RegisterStatusNotifierItem(const QString& serviceOrPath) {
    QString service = serviceOrPath;
    QString path = QStringLiteral("/StatusNotifierItem");
    if (serviceOrPath.startsWith('/')) {
        service = message().service();
        path = serviceOrPath;
    }
    // Listed by the unique name, so a name handed on to another process never inherits the entry.
    const QString owner = connection().interface()->serviceOwner(service).value();
    if (owner.isEmpty()) return;
    const QString entry = owner + path;
    if (items_.contains(entry)) return;
    items_.append(entry);
    Q_EMIT StatusNotifierItemRegistered(entry);
}

void SniWatcher::RegisterStatusNotifierHost(const QString&) {
    Q_EMIT StatusNotifierHostRegistered();
}

void SniWatcher::removeService(const QString& service) {
    for (qsizetype i = items_.size() - 1; i >= 0; --i)
        if (splitEntry(items_[i]).first == service) {
            const QString entry = items_.takeAt(i);
            Q_EMIT StatusNotifierItemUnregistered(entry);
        }
}

// ---------------------------------------------------------------- the host

SniStatusItems::SniStatusItems() : SniStatusItems(QDBusConnection::sessionBus()) {}

SniStatusItems::SniStatusItems(const QDBusConnection& bus) : bus_(bus) {
    if (!bus_.isConnected()) return;
    services_ = new QDBusServiceWatcher(this);
    services_->setConnection(bus_);
    services_->setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
    connect(services_, &QDBusServiceWatcher::serviceUnregistered, this, &SniStatusItems::onServiceGone);
    hostName_ = QStringLiteral("org.kde.StatusNotifierHost-%1").arg(QCoreApplication::applicationPid());
    bus_.registerService(hostName_);
    becomeWatcherOrHost();
}

SniStatusItems::~SniStatusItems() {
    if (!bus_.isConnected()) return;
    for (const Tracked& t : std::as_const(tracked_))
        connectItem(t, false);
    if (watcher_) {
        bus_.unregisterObject(kWatcherPath);
        bus_.unregisterService(kWatcherService);
    }
    bus_.unregisterService(hostName_);
}

void SniStatusItems::becomeWatcherOrHost() {
    if (bus_.registerService(kWatcherService)) {
        watcher_ = new SniWatcher(this);
        bus_.registerObject(kWatcherPath, watcher_,
                            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals |
                                QDBusConnection::ExportAllProperties);
        connect(watcher_, &SniWatcher::StatusNotifierItemRegistered, this, &SniStatusItems::onItemRegistered);
        connect(watcher_, &SniWatcher::StatusNotifierItemUnregistered, this,
                &SniStatusItems::onItemUnregistered);
        Q_EMIT watcher_->StatusNotifierHostRegistered();
        return;
    }
    // Someone else watches: follow it, and take over should it go away.
    services_->addWatchedService(kWatcherService);
    bus_.connect(kWatcherService, kWatcherPath, kWatcherInterface, "StatusNotifierItemRegistered", this,
                 SLOT(onItemRegistered(QString)));
    bus_.connect(kWatcherService, kWatcherPath, kWatcherInterface, "StatusNotifierItemUnregistered", this,
                 SLOT(onItemUnregistered(QString)));
    QDBusMessage hello = QDBusMessage::createMethodCall(kWatcherService, kWatcherPath, kWatcherInterface,
                                                        "RegisterStatusNotifierHost");
    hello << hostName_;
    bus_.asyncCall(hello);
    QDBusMessage get = QDBusMessage::createMethodCall(kWatcherService, kWatcherPath, kProperties, "Get");
    get << QString(kWatcherInterface) << QStringLiteral("RegisteredStatusNotifierItems");
    auto* call = new QDBusPendingCallWatcher(bus_.asyncCall(get), this);
    connect(call, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        QDBusPendingReply<QDBusVariant> reply = *w;
        if (reply.isError()) return;
        for (const QString& entry : reply.value().variant().toStringList())
            onItemRegistered(entry);
    });
}

void SniStatusItems::onItemRegistered(const QString& entry) {
    const auto [service, path] = splitEntry(entry);
    const QString owner = bus_.interface()->serviceOwner(service).value();
    if (owner.isEmpty()) return;
    const QString id = owner + path;
    if (tracked_.contains(id)) return;
    Tracked t;
    t.entry = entry;
    t.service = owner;
    t.path = path;
    t.item.id = id;
    t.item.pid = bus_.interface()->servicePid(owner).value();
    if (t.item.pid > 0)
        t.item.executablePath = QFileInfo(QStringLiteral("/proc/%1/exe").arg(t.item.pid)).symLinkTarget();
    tracked_.insert(id, t);
    order_.append(id);
    services_->addWatchedService(owner);
    connectItem(t, true);
    fetchProperties(id);
    notify();
}

void SniStatusItems::connectItem(const Tracked& t, bool on) {
    for (const char* signal : {"NewTitle", "NewIcon", "NewToolTip", "NewStatus", "NewMenu"}) {
        if (on)
            bus_.connect(t.service, t.path, kItemInterface, signal, this, SLOT(onItemChanged(QDBusMessage)));
        else
            bus_.disconnect(t.service, t.path, kItemInterface, signal, this,
                            SLOT(onItemChanged(QDBusMessage)));
    }
    if (t.menuPath.isEmpty()) return;
    if (on)
        bus_.connect(t.service, t.menuPath, kMenuInterface, "LayoutUpdated", this,
                     SLOT(onLayoutUpdated(uint, int, QDBusMessage)));
    else
        bus_.disconnect(t.service, t.menuPath, kMenuInterface, "LayoutUpdated", this,
                        SLOT(onLayoutUpdated(uint, int, QDBusMessage)));
}

void SniStatusItems::onItemUnregistered(const QString& entry) {
    for (auto it = tracked_.begin(); it != tracked_.end();) {
        if (it->entry == entry) {
            connectItem(*it, false);
            order_.removeAll(it.key());
            it = tracked_.erase(it);
        } else {
            ++it;
        }
    }
    notify();
}

void SniStatusItems::onServiceGone(const QString& service) {
    if (service == QLatin1String(kWatcherService)) {
        services_->removeWatchedService(service);
        bus_.disconnect(kWatcherService, kWatcherPath, kWatcherInterface, "StatusNotifierItemRegistered",
                        this, SLOT(onItemRegistered(QString)));
        bus_.disconnect(kWatcherService, kWatcherPath, kWatcherInterface, "StatusNotifierItemUnregistered",
                        this, SLOT(onItemUnregistered(QString)));
        becomeWatcherOrHost();
        return;
    }
    services_->removeWatchedService(service);
    bool changed = false;
    for (auto it = tracked_.begin(); it != tracked_.end();) {
        if (it->service == service) {
            connectItem(*it, false);
            order_.removeAll(it.key());
            it = tracked_.erase(it);
            changed = true;
        } else {
            ++it;
        }
    }
    if (watcher_) watcher_->removeService(service);
    if (changed) notify();
}

void SniStatusItems::fetchProperties(const QString& id) {
    Tracked* t = find(id);
    if (!t) return;
    QDBusMessage getAll = QDBusMessage::createMethodCall(t->service, t->path, kProperties, "GetAll");
    getAll << QString(kItemInterface);
    auto* call = new QDBusPendingCallWatcher(bus_.asyncCall(getAll), this);
    connect(call, &QDBusPendingCallWatcher::finished, this, [this, id](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        QDBusPendingReply<QVariantMap> reply = *w;
        Tracked* t = find(id);
        if (!t || reply.isError()) return;
        const QVariantMap p = reply.value();
        const QString title = p.value("Title").toString();
        t->item.title = title.isEmpty() ? p.value("Id").toString() : title;
        t->item.iconName = p.value("IconName").toString();
        t->item.icon = pixmapFrom(p.value("IconPixmap"));
        t->itemIsMenu = p.value("ItemIsMenu").toBool();
        const QString menu = p.value("Menu").value<QDBusObjectPath>().path();
        if (menu != t->menuPath) {
            connectItem(*t, false);
            t->menuPath = menu == QLatin1String("/") ? QString() : menu;
            connectItem(*t, true);
        }
        notify();
    });
}

void SniStatusItems::onItemChanged(const QDBusMessage& message) {
    const QString id = message.service() + message.path();
    if (tracked_.contains(id)) fetchProperties(id);
}

void SniStatusItems::onLayoutUpdated(uint, int, const QDBusMessage& message) {
    for (auto it = tracked_.begin(); it != tracked_.end(); ++it)
        if (it->service == message.service() && it->menuPath == message.path() && it->open)
            readMenu(it.key());
}

QList<StatusItems::Item> SniStatusItems::items() const {
    QList<Item> out;
    for (const QString& id : order_)
        out.append(tracked_.value(id).item);
    return out;
}

SniStatusItems::Tracked* SniStatusItems::find(const QString& id) {
    const auto it = tracked_.find(id);
    return it == tracked_.end() ? nullptr : &*it;
}

bool SniStatusItems::pressItem(const QString& id) {
    Tracked* t = find(id);
    if (!t) return false;
    if (t->menuPath.isEmpty()) {
        QDBusMessage activate =
            QDBusMessage::createMethodCall(t->service, t->path, kItemInterface, "Activate");
        activate << 0 << 0;
        bus_.asyncCall(activate);
        return true;
    }
    readMenu(id);
    return true;
}

void SniStatusItems::readMenu(const QString& id) {
    Tracked* t = find(id);
    if (!t) return;
    // Until the fresh answer arrives the menu counts as not open, so nothing stale is read.
    t->open.reset();
    t->openIds.clear();
    const quint64 generation = ++t->readGeneration;
    QDBusMessage show =
        QDBusMessage::createMethodCall(t->service, t->menuPath, kMenuInterface, "AboutToShow");
    show << 0;
    bus_.asyncCall(show);
    QDBusMessage layout =
        QDBusMessage::createMethodCall(t->service, t->menuPath, kMenuInterface, "GetLayout");
    layout << 0 << 1 << QStringList{"type", "label", "enabled", "visible"};
    auto* call = new QDBusPendingCallWatcher(bus_.asyncCall(layout), this);
    connect(call, &QDBusPendingCallWatcher::finished, this,
            [this, id, generation](QDBusPendingCallWatcher* w) {
                w->deleteLater();
                const QDBusMessage reply = w->reply();
                Tracked* t = find(id);
                if (!t || t->readGeneration != generation) return;
                if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() < 2 ||
                    !reply.arguments().at(1).canConvert<QDBusArgument>()) {
                    log(QStringLiteral("Tovrika: the menu of status item %1 could not be read: %2")
                            .arg(id, reply.errorMessage()));
                    return;
                }
                QList<MenuEntry> entries;
                QList<int> ids;
                for (const LayoutEntry& e : topLevel(reply.arguments().at(1).value<QDBusArgument>())) {
                    if (!e.visible) continue;
                    entries.append(e.entry);
                    ids.append(e.id);
                }
                t->open = entries;
                t->openIds = ids;
                menuObservers_.forEach([&](const MenuHandler& h) { h(id); });
            });
}

std::optional<QList<StatusItems::MenuEntry>> SniStatusItems::openMenu(const QString& id) const {
    const auto it = tracked_.find(id);
    if (it == tracked_.end()) return std::nullopt;
    return it->open;
}

bool SniStatusItems::pressMenuEntry(const QString& id, int index) {
    Tracked* t = find(id);
    if (!t || !t->open || index < 0 || index >= t->open->size() || (*t->open)[index].separator) return false;
    QDBusMessage event = QDBusMessage::createMethodCall(t->service, t->menuPath, kMenuInterface, "Event");
    event << t->openIds[index] << QStringLiteral("clicked") << QVariant::fromValue(QDBusVariant(QString()))
          << uint(0);
    bus_.asyncCall(event);
    t->open.reset(); // a pressed menu closes
    t->openIds.clear();
    return true;
}

void SniStatusItems::notify() {
    observers_.forEach([](const Handler& h) { h(); });
}

} // namespace tovrika::platform::linux_backend
