// A small tray program for the tests: it registers a StatusNotifierItem with a com.canonical.dbusmenu
// menu on the session bus (waiting for a watcher if there is none yet) and prints "clicked <id>
// <label>" for every menu entry pressed, "activated" for a press of an item without menu.
#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <cstdio>
#include <vector>

struct SniPixmap {
    int width = 0;
    int height = 0;
    QByteArray argb; // network byte order
};
using SniPixmaps = QList<SniPixmap>;
Q_DECLARE_METATYPE(SniPixmap)
Q_DECLARE_METATYPE(SniPixmaps)

QDBusArgument& operator<<(QDBusArgument& a, const SniPixmap& p) {
    a.beginStructure();
    a << p.width << p.height << p.argb;
    a.endStructure();
    return a;
}
const QDBusArgument& operator>>(const QDBusArgument& a, SniPixmap& p) {
    a.beginStructure();
    a >> p.width >> p.height >> p.argb;
    a.endStructure();
    return a;
}

struct MenuLayout {
    int id = 0;
    QVariantMap properties;
    std::vector<MenuLayout> children;
};
Q_DECLARE_METATYPE(MenuLayout)

QDBusArgument& operator<<(QDBusArgument& a, const MenuLayout& l) {
    a.beginStructure();
    a << l.id << l.properties;
    a.beginArray(qMetaTypeId<QDBusVariant>());
    for (const MenuLayout& c : l.children)
        a << QDBusVariant(QVariant::fromValue(c));
    a.endArray();
    a.endStructure();
    return a;
}
const QDBusArgument& operator>>(const QDBusArgument& a, MenuLayout& l) {
    a.beginStructure();
    a >> l.id >> l.properties;
    a.beginArray();
    while (!a.atEnd()) {
        QDBusVariant skipped;
        a >> skipped;
    }
    a.endArray();
    a.endStructure();
    return a;
}

namespace {

void say(const QString& line) {
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

const QList<std::pair<int, QString>> kEntries = {{1, "Say _hello"}, {2, ""}, {3, "Show status"}};

} // namespace

class ItemAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierItem")
    Q_PROPERTY(QString Category READ category)
    Q_PROPERTY(QString Id READ id)
    Q_PROPERTY(QString Title READ title)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(QString IconName READ iconName)
    Q_PROPERTY(SniPixmaps IconPixmap READ iconPixmap)
    Q_PROPERTY(bool ItemIsMenu READ itemIsMenu)
    Q_PROPERTY(QDBusObjectPath Menu READ menu)
public:
    explicit ItemAdaptor(QObject* parent) : QDBusAbstractAdaptor(parent) {}
    QString category() const { return "ApplicationStatus"; }
    QString id() const { return "tovrika-test-tray"; }
    QString title() const { return "Test tray"; }
    QString status() const { return "Active"; }
    QString iconName() const { return {}; }
    SniPixmaps iconPixmap() const {
        // An orange disc on transparent ground, 22 x 22.
        SniPixmap p;
        p.width = p.height = 22;
        for (int y = 0; y < 22; ++y)
            for (int x = 0; x < 22; ++x) {
                const bool in = (x - 10.5) * (x - 10.5) + (y - 10.5) * (y - 10.5) <= 100;
                p.argb.append(char(in ? 255 : 0)).append(char(255)).append(char(140)).append(char(0));
            }
        return {p};
    }
    bool itemIsMenu() const { return false; }
    QDBusObjectPath menu() const { return QDBusObjectPath("/MenuBar"); }

public Q_SLOTS:
    void Activate(int, int) { say("activated"); }
    void SecondaryActivate(int, int) {}
    void ContextMenu(int, int) {}
    void Scroll(int, const QString&) {}

Q_SIGNALS:
    void NewTitle();
    void NewIcon();
    void NewStatus(const QString& status);
};

class MenuAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.canonical.dbusmenu")
    Q_PROPERTY(uint Version READ version)
    Q_PROPERTY(QString Status READ status)
public:
    explicit MenuAdaptor(QObject* parent) : QDBusAbstractAdaptor(parent) {}
    uint version() const { return 3; }
    QString status() const { return "normal"; }

public Q_SLOTS:
    uint GetLayout(int parentId, int depth, const QStringList&, MenuLayout& layout) {
        layout.id = parentId;
        layout.properties = {{"children-display", "submenu"}};
        if (parentId == 0 && depth != 0)
            for (const auto& [id, label] : kEntries) {
                MenuLayout child;
                child.id = id;
                if (label.isEmpty())
                    child.properties = {{"type", "separator"}};
                else
                    child.properties = {{"label", label}, {"enabled", true}};
                layout.children.push_back(child);
            }
        return 1;
    }
    bool AboutToShow(int) { return false; }
    void Event(int id, const QString& eventId, const QDBusVariant&, uint) {
        if (eventId != QLatin1String("clicked")) return;
        for (const auto& [entry, label] : kEntries)
            if (entry == id) say(QStringLiteral("clicked %1 %2").arg(id).arg(QString(label).remove('_')));
    }

Q_SIGNALS:
    void LayoutUpdated(uint revision, int parent);
};

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    qDBusRegisterMetaType<SniPixmap>();
    qDBusRegisterMetaType<SniPixmaps>();
    qDBusRegisterMetaType<MenuLayout>();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        say("no session bus");
        return 2;
    }
    const QString name =
        QStringLiteral("org.kde.StatusNotifierItem-%1-1").arg(QCoreApplication::applicationPid());
    QObject item, menu;
    new ItemAdaptor(&item);
    new MenuAdaptor(&menu);
    bus.registerObject("/StatusNotifierItem", &item);
    bus.registerObject("/MenuBar", &menu);
    bus.registerService(name);
    auto registerWithWatcher = [&] {
        QDBusMessage call =
            QDBusMessage::createMethodCall("org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher",
                                           "org.kde.StatusNotifierWatcher", "RegisterStatusNotifierItem");
        call << name;
        const QDBusMessage reply = bus.call(call, QDBus::Block, 3000);
        if (reply.type() == QDBusMessage::ReplyMessage) say("registered");
    };
    QDBusServiceWatcher watcher("org.kde.StatusNotifierWatcher", bus,
                                QDBusServiceWatcher::WatchForRegistration);
    QObject::connect(&watcher, &QDBusServiceWatcher::serviceRegistered, registerWithWatcher);
    if (bus.interface()->isServiceRegistered("org.kde.StatusNotifierWatcher")) registerWithWatcher();
    return app.exec();
}

#include "TrayProgram.moc"
