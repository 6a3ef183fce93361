#pragma once
// Other programs' status items over the session bus: StatusNotifierItem objects and their
// com.canonical.dbusmenu menus. The first instance on a bus without a StatusNotifierWatcher acts
// as the watcher itself; otherwise it registers as a host with the one there is and follows it.
#include "platform/StatusItems.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <memory>

class QDBusServiceWatcher;
class QDBusMessage;

namespace tovrika::platform::linux_backend {

// The watcher object exported at /StatusNotifierWatcher while this process is the watcher.
class SniWatcher : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ registeredItems)
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
public:
    explicit SniWatcher(QObject* parent) : QObject(parent) {}
    QStringList registeredItems() const { return items_; }
    bool hostRegistered() const { return true; }
    int protocolVersion() const { return 0; }
    void removeService(const QString& service);

public Q_SLOTS:
    void RegisterStatusNotifierItem(const QString& serviceOrPath);
    void RegisterStatusNotifierHost(const QString& service);

Q_SIGNALS:
    void StatusNotifierItemRegistered(const QString& item);
    void StatusNotifierItemUnregistered(const QString& item);
    void StatusNotifierHostRegistered();

private:
    QStringList items_;
};

class SniStatusItems : public QObject, public StatusItems {
    Q_OBJECT
public:
    SniStatusItems();
    explicit SniStatusItems(const QDBusConnection& bus);
    ~SniStatusItems() override;
    bool connected() const { return bus_.isConnected(); }
    bool isWatcher() const { return watcher_ != nullptr; }

    QList<Item> items() const override;
    bool pressItem(const QString& id) override;
    bool pressShowsMenu() const override { return false; }
    std::optional<QList<MenuEntry>> openMenu(const QString& id) const override;
    bool pressMenuEntry(const QString& id, int index) override;
    ObserverToken addObserver(Handler handler) override { return observers_.add(std::move(handler)); }
    void removeObserver(ObserverToken token) override { observers_.remove(token); }
    ObserverToken addMenuObserver(MenuHandler handler) override {
        return menuObservers_.add(std::move(handler));
    }
    void removeMenuObserver(ObserverToken token) override { menuObservers_.remove(token); }

private Q_SLOTS:
    void onItemRegistered(const QString& entry);
    void onItemUnregistered(const QString& entry);
    void onServiceGone(const QString& service);
    void onItemChanged(const QDBusMessage& message);
    void onLayoutUpdated(uint revision, int parent, const QDBusMessage& message);

private:
    struct Tracked {
        Item item;
        QString entry;   // as the watcher lists it
        QString service; // the unique bus name
        QString path;
        QString menuPath;
        bool itemIsMenu = false;
        std::optional<QList<MenuEntry>> open;
        QList<int> openIds; // the dbusmenu ids of the open entries
        quint64 readGeneration = 0;
    };
    void becomeWatcherOrHost();
    void fetchProperties(const QString& id);
    void connectItem(const Tracked& t, bool on);
    void readMenu(const QString& id);
    void notify();
    Tracked* find(const QString& id);

    QDBusConnection bus_;
    QPointer<SniWatcher> watcher_;
    QDBusServiceWatcher* services_ = nullptr;
    QString hostName_;
    QList<QString> order_;
    QHash<QString, Tracked> tracked_;
    ObserverList<Handler> observers_;
    ObserverList<MenuHandler> menuObservers_;
};

// Made on first use, so only a process that asks for status items (the bar) becomes the watcher.
class LazySniStatusItems : public StatusItems {
public:
    QList<Item> items() const override { return get().items(); }
    bool pressItem(const QString& id) override { return get().pressItem(id); }
    bool pressShowsMenu() const override { return false; }
    std::optional<QList<MenuEntry>> openMenu(const QString& id) const override { return get().openMenu(id); }
    bool pressMenuEntry(const QString& id, int index) override { return get().pressMenuEntry(id, index); }
    ObserverToken addObserver(Handler handler) override { return get().addObserver(std::move(handler)); }
    void removeObserver(ObserverToken token) override { get().removeObserver(token); }
    ObserverToken addMenuObserver(MenuHandler handler) override {
        return get().addMenuObserver(std::move(handler));
    }
    void removeMenuObserver(ObserverToken token) override { get().removeMenuObserver(token); }

private:
    SniStatusItems& get() const {
        if (!real_) real_ = std::make_unique<SniStatusItems>();
        return *real_;
    }
    mutable std::unique_ptr<SniStatusItems> real_;
};

} // namespace tovrika::platform::linux_backend
