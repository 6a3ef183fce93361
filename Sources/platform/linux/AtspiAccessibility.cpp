#include "platform/linux/AtspiAccessibility.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/Screens.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tovrika::platform::linux_backend {

namespace {

const QString kLog = QStringLiteral("Tovrika accessibility: ");
const QString kAccessible = QStringLiteral("org.a11y.atspi.Accessible");
const QString kComponent = QStringLiteral("org.a11y.atspi.Component");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kAppRoot = QStringLiteral("/org/a11y/atspi/accessible/root");

// AT-SPI's numbers (atspi-constants.h).
namespace state {
constexpr int checked = 4, editable = 7, focused = 12, iconified = 15, showing = 25, visible = 30,
              readOnly = 43;
}
namespace role {
constexpr uint checkBox = 7, comboBox = 11, frame = 23, icon = 26, list = 31, listItem = 32, menu = 33,
               menuBar = 34, passwordText = 40, popupMenu = 41, pushButton = 43, table = 55, tableCell = 56,
               text = 61, toggleButton = 62, tree = 65, treeTable = 66, entry = 79, treeItem = 91;
}

bool has(quint64 states, int bit) {
    return (states >> bit) & 1u;
}

AtspiNode readNode(const QDBusArgument& arg) {
    AtspiNode n;
    QDBusObjectPath path;
    arg.beginStructure();
    arg >> n.service >> path;
    arg.endStructure();
    n.path = path.path();
    return n;
}

AtspiNode nodeFromVariant(const QVariant& v) {
    QVariant inner = v;
    if (inner.canConvert<QDBusVariant>() && inner.userType() == qMetaTypeId<QDBusVariant>())
        inner = inner.value<QDBusVariant>().variant();
    if (inner.userType() != qMetaTypeId<QDBusArgument>()) return {};
    return readNode(inner.value<QDBusArgument>());
}

quint64 statesFrom(const QDBusMessage& reply) {
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return 0;
    QList<uint> words;
    const QVariant v = reply.arguments().first();
    if (v.userType() == qMetaTypeId<QDBusArgument>()) {
        const QDBusArgument arg = v.value<QDBusArgument>();
        arg.beginArray();
        while (!arg.atEnd()) {
            uint w = 0;
            arg >> w;
            words << w;
        }
        arg.endArray();
    } else {
        words = v.value<QList<uint>>();
    }
    quint64 states = 0;
    if (words.size() > 0) states |= words[0];
    if (words.size() > 1) states |= quint64(words[1]) << 32;
    return states;
}

// A folder named by a location bar's text: a path, "~/..." or a file address of an existing folder.
std::optional<QString> folderFromText(QString text) {
    text = text.trimmed();
    if (text.startsWith(QLatin1String("file://"))) {
        const QUrl url(text);
        if (!url.isLocalFile()) return std::nullopt;
        text = url.toLocalFile();
    } else if (text == QLatin1String("~") || text.startsWith(QLatin1String("~/"))) {
        text = Paths::home() + text.mid(1);
    }
    if (!QDir::isAbsolutePath(text) || !QFileInfo(text).isDir()) return std::nullopt;
    return QDir::cleanPath(QFileInfo(text).absoluteFilePath());
}

bool isItemRole(uint r) {
    return r == role::listItem || r == role::tableCell || r == role::icon || r == role::treeItem;
}

// Containers whose children are items or menus, never a location bar.
bool skipsChildren(uint r) {
    return r == role::list || r == role::table || r == role::tree || r == role::treeTable ||
           r == role::menuBar || r == role::popupMenu || r == role::menu || r == role::comboBox;
}

// org.a11y.Status IsEnabled: whether the session's programs are asked to export their elements.
bool exportRequested(const QDBusConnection& session) {
    auto get = QDBusMessage::createMethodCall("org.a11y.Bus", "/org/a11y/bus", kProperties, "Get");
    get.setArguments({QStringLiteral("org.a11y.Status"), QStringLiteral("IsEnabled")});
    const QDBusMessage value = session.call(get, QDBus::Block, 2000);
    return value.type() == QDBusMessage::ReplyMessage && !value.arguments().isEmpty() &&
           value.arguments().first().value<QDBusVariant>().variant().toBool();
}

// Qt ends a program whose display went away with exit(), where nothing of Qt may be used any
// more (its threads still run) and the owner of the switch is never destroyed. So while this
// program has the switch on, a handler at exit turns it off through a program of its own; the
// arguments are fixed text and nothing is allocated.
std::atomic<bool> exportOffAtExit{false};

void turnExportOffAtExit() {
    if (!exportOffAtExit.exchange(false)) return;
    static const char* const argv[] = {"dbus-send",
                                       "--session",
                                       "--dest=org.a11y.Bus",
                                       "--type=method_call",
                                       "--print-reply",
                                       "--reply-timeout=2000",
                                       "/org/a11y/bus",
                                       "org.freedesktop.DBus.Properties.Set",
                                       "string:org.a11y.Status",
                                       "string:IsEnabled",
                                       "variant:boolean:false",
                                       nullptr};
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    if (posix_spawnp(&child, argv[0], &quiet, nullptr, const_cast<char* const*>(argv), environ) == 0)
        while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
        }
    posix_spawn_file_actions_destroy(&quiet);
}

// Armed only for the session bus, the one the program at exit reaches.
void armExportOffAtExit(const QDBusConnection& session) {
    if (session.name() != QDBusConnection::sessionBus().name()) return;
    static const bool registered = std::atexit(turnExportOffAtExit) == 0;
    exportOffAtExit = registered;
}

bool requestExport(const QDBusConnection& session, bool on) {
    auto set = QDBusMessage::createMethodCall("org.a11y.Bus", "/org/a11y/bus", kProperties, "Set");
    set.setArguments({QStringLiteral("org.a11y.Status"), QStringLiteral("IsEnabled"),
                      QVariant::fromValue(QDBusVariant(on))});
    return session.call(set, QDBus::Block, 2000).type() == QDBusMessage::ReplyMessage;
}

} // namespace

bool takesTypedText(uint r, quint64 states, const QStringList& interfaces) {
    // Dictated text never goes into a password field.
    if (r == role::passwordText || has(states, state::readOnly) || !has(states, state::editable))
        return false;
    return interfaces.contains(QLatin1String("org.a11y.atspi.EditableText")) ||
           interfaces.contains(QLatin1String("org.a11y.atspi.Text"));
}

std::shared_ptr<AtspiElements> AtspiElements::connect(const QDBusConnection& session, bool askToExport,
                                                      std::shared_ptr<Accessibility> windows) {
    if (!session.isConnected()) return nullptr;
    const QDBusMessage reply = session.call(
        QDBusMessage::createMethodCall("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress"),
        QDBus::Block, 2000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return nullptr;
    const QString address = reply.arguments().first().toString();
    if (address.isEmpty()) return nullptr;
    // Toolkits export their widgets while IsEnabled is on. ScreenReaderEnabled says a screen reader
    // runs, which changes how other programs behave: it is never touched.
    const bool turnedOn = askToExport && !exportRequested(session) && requestExport(session, true);
    if (turnedOn)
        logOnce(QStringLiteral("atspi-enable-IsEnabled"),
                kLog + "asked the session's programs to export their elements (IsEnabled)");
    static int serial = 0; // static: Qt's connection names are per process, each must be new
    const QDBusConnection bus =
        QDBusConnection::connectToBus(address, QStringLiteral("tovrika-a11y-%1").arg(++serial));
    if (!bus.isConnected()) {
        if (turnedOn) requestExport(session, false);
        return nullptr;
    }
    std::shared_ptr<AtspiElements> elements(new AtspiElements(bus, std::move(windows)));
    if (turnedOn) {
        elements->turnedExportOn_ = session;
        armExportOffAtExit(session);
    }
    return elements;
}

AtspiElements::AtspiElements(const QDBusConnection& bus, std::shared_ptr<Accessibility> windows)
    : bus_(bus), windows_(std::move(windows)) {
    bus_.connect(QString(), QString(), "org.a11y.atspi.Event.Object", "StateChanged", this,
                 SLOT(onStateChanged(QDBusMessage)));
    bus_.connect(QString(), QString(), "org.a11y.atspi.Event.Focus", "Focus", this,
                 SLOT(onStateChanged(QDBusMessage)));
    registerEvents();
}

AtspiElements::~AtspiElements() {
    QDBusConnection::disconnectFromBus(bus_.name());
    // What this program turned on goes back off when it ends.
    if (turnedExportOn_) {
        exportOffAtExit = false;
        requestExport(*turnedExportOn_, false);
    }
}

void AtspiElements::registerEvents() {
    // Programs send only the events someone registered for.
    for (const QString& event :
         {QStringLiteral("Object:StateChanged:Focused"), QStringLiteral("Object:StateChanged:Editable"),
          QStringLiteral("Object:StateChanged:ReadOnly"), QStringLiteral("Focus:")}) {
        auto m = QDBusMessage::createMethodCall("org.a11y.atspi.Registry", "/org/a11y/atspi/registry",
                                                "org.a11y.atspi.Registry", "RegisterEvent");
        m.setArguments({event, QStringList(), QString()});
        auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(m, 2000), this);
        QObject::connect(
            watcher, &QDBusPendingCallWatcher::finished, this, [this, event](QDBusPendingCallWatcher* w) {
                if (w->isError()) {
                    // An older registry takes the event name alone.
                    auto retry =
                        QDBusMessage::createMethodCall("org.a11y.atspi.Registry", "/org/a11y/atspi/registry",
                                                       "org.a11y.atspi.Registry", "RegisterEvent");
                    retry.setArguments({event});
                    bus_.asyncCall(retry, 2000);
                }
                w->deleteLater();
            });
    }
}

void AtspiElements::onStateChanged(const QDBusMessage& message) {
    const AtspiNode node{message.service(), message.path()};
    const QVariantList args = message.arguments();
    const QString kind = args.value(0).toString();
    const int detail = args.value(1).toInt();
    if (message.member() == QLatin1String("Focus") || (kind == QLatin1String("focused") && detail == 1)) {
        focus_ = Focus{node, std::nullopt, std::nullopt};
        readFocus(node);
    } else if (focus_ && focus_->node == node) {
        if (kind == QLatin1String("focused"))
            focus_.reset();
        else if (kind == QLatin1String("editable") || kind == QLatin1String("read-only"))
            readFocus(node);
    }
}

void AtspiElements::readFocus(const AtspiNode& node) {
    // Read while the focus is fresh and without waiting: the answer is ready when dictation asks.
    const quint64 serial = ++focusSerial_;
    struct Reading {
        uint role = 0;
        quint64 states = 0;
        QStringList interfaces;
        std::optional<qint64> pid;
        int left = 4;
    };
    auto reading = std::make_shared<Reading>();
    auto done = [this, serial, reading] {
        if (--reading->left > 0 || serial != focusSerial_ || !focus_) return;
        focus_->pid = reading->pid;
        focus_->takesText = takesTypedText(reading->role, reading->states, reading->interfaces);
        if (onFocusKnown) onFocusKnown();
    };
    auto ask = [&](QDBusMessage m, std::function<void(const QDBusMessage&)> take) {
        auto* w = new QDBusPendingCallWatcher(bus_.asyncCall(m, 1000), this);
        QObject::connect(w, &QDBusPendingCallWatcher::finished, this,
                         [take, done](QDBusPendingCallWatcher* w) {
                             take(w->reply());
                             w->deleteLater();
                             done();
                         });
    };
    auto method = [&](const QString& name) {
        return QDBusMessage::createMethodCall(node.service, node.path, kAccessible, name);
    };
    ask(method("GetRole"), [reading](const QDBusMessage& r) {
        if (r.type() == QDBusMessage::ReplyMessage) reading->role = r.arguments().value(0).toUInt();
    });
    ask(method("GetState"), [reading](const QDBusMessage& r) { reading->states = statesFrom(r); });
    ask(method("GetInterfaces"), [reading](const QDBusMessage& r) {
        if (r.type() == QDBusMessage::ReplyMessage)
            reading->interfaces = r.arguments().value(0).toStringList();
    });
    if (pids_.contains(node.service)) {
        reading->pid = pids_.value(node.service);
        done();
    } else {
        auto m = QDBusMessage::createMethodCall("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                "org.freedesktop.DBus", "GetConnectionUnixProcessID");
        m.setArguments({node.service});
        const QString service = node.service;
        ask(m, [this, reading, service](const QDBusMessage& r) {
            if (r.type() != QDBusMessage::ReplyMessage) return;
            reading->pid = r.arguments().value(0).toLongLong();
            pids_.insert(service, *reading->pid);
        });
    }
}

std::optional<bool> AtspiElements::focusTakesText(qint64 activePid) const {
    if (!focus_ || !focus_->pid || !focus_->takesText || *focus_->pid != activePid) return std::nullopt;
    return focus_->takesText;
}

QDBusMessage AtspiElements::call(const AtspiNode& node, const QString& interface, const QString& method,
                                 const QVariantList& args, int timeoutMs) const {
    if (node.isNull() || isOwnProcess(node))
        return QDBusMessage::createError(QStringLiteral("org.tovrika.Error"), QStringLiteral("not asked"));
    auto m = QDBusMessage::createMethodCall(node.service, node.path, interface, method);
    m.setArguments(args);
    return bus_.call(m, QDBus::Block, timeoutMs);
}

std::optional<qint64> AtspiElements::pidOf(const QString& service) const {
    if (auto it = pids_.constFind(service); it != pids_.constEnd()) return *it;
    auto m = QDBusMessage::createMethodCall("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                            "org.freedesktop.DBus", "GetConnectionUnixProcessID");
    m.setArguments({service});
    const QDBusMessage r = bus_.call(m, QDBus::Block, 1000);
    if (r.type() != QDBusMessage::ReplyMessage || r.arguments().isEmpty()) return std::nullopt;
    const qint64 pid = r.arguments().first().toLongLong();
    pids_.insert(service, pid);
    return pid;
}

bool AtspiElements::isOwnProcess(const AtspiNode& node) const {
    // The registry's own objects are served by the registry daemon.
    if (node.service == QLatin1String("org.a11y.atspi.Registry")) return false;
    const auto pid = pidOf(node.service);
    return pid && *pid == QCoreApplication::applicationPid();
}

QList<AtspiNode> AtspiElements::children(const AtspiNode& node) const {
    QList<AtspiNode> out;
    const QDBusMessage r = call(node, kAccessible, "GetChildren");
    if (r.type() != QDBusMessage::ReplyMessage || r.arguments().isEmpty()) return out;
    const QDBusArgument arg = r.arguments().first().value<QDBusArgument>();
    arg.beginArray();
    while (!arg.atEnd()) {
        const AtspiNode child = readNode(arg);
        if (!child.isNull()) out << child;
    }
    arg.endArray();
    return out;
}

std::optional<AtspiNode> AtspiElements::application(qint64 pid) const {
    for (const AtspiNode& app : children({"org.a11y.atspi.Registry", kAppRoot}))
        if (pidOf(app.service) == pid) return app;
    return std::nullopt;
}

std::optional<AtspiNode> AtspiElements::parentNode(const AtspiNode& node) const {
    const QDBusMessage r = call(node, kProperties, "Get", {kAccessible, QStringLiteral("Parent")});
    if (r.type() != QDBusMessage::ReplyMessage || r.arguments().isEmpty()) return std::nullopt;
    const AtspiNode parent = nodeFromVariant(r.arguments().first());
    if (parent.isNull()) return std::nullopt;
    return parent;
}

std::optional<AtspiElements::NodeFacts> AtspiElements::facts(const AtspiNode& node) const {
    const QDBusMessage r = call(node, kAccessible, "GetRole");
    if (r.type() != QDBusMessage::ReplyMessage) return std::nullopt;
    NodeFacts f;
    f.role = r.arguments().value(0).toUInt();
    f.states = statesFrom(call(node, kAccessible, "GetState"));
    const QDBusMessage name = call(node, kProperties, "Get", {kAccessible, QStringLiteral("Name")});
    if (name.type() == QDBusMessage::ReplyMessage && !name.arguments().isEmpty())
        f.name = name.arguments().first().value<QDBusVariant>().variant().toString();
    return f;
}

std::optional<QRectF> AtspiElements::extents(const AtspiNode& node) const {
    const QDBusMessage r = call(node, kComponent, "GetExtents", {uint(0)}); // screen coordinates
    if (r.type() != QDBusMessage::ReplyMessage || r.arguments().isEmpty()) return std::nullopt;
    const QDBusArgument arg = r.arguments().first().value<QDBusArgument>();
    int x = 0, y = 0, w = 0, h = 0;
    arg.beginStructure();
    arg >> x >> y >> w >> h;
    arg.endStructure();
    if (w <= 0 || h <= 0) return std::nullopt;
    return QRectF(x, y, w, h);
}

std::optional<QString> AtspiElements::text(const AtspiNode& node) const {
    const QString iface = QStringLiteral("org.a11y.atspi.Text");
    const QDBusMessage count = call(node, kProperties, "Get", {iface, QStringLiteral("CharacterCount")});
    if (count.type() != QDBusMessage::ReplyMessage || count.arguments().isEmpty()) return std::nullopt;
    const int n = count.arguments().first().value<QDBusVariant>().variant().toInt();
    const QDBusMessage r = call(node, iface, "GetText", {0, n});
    if (r.type() != QDBusMessage::ReplyMessage || r.arguments().isEmpty()) return std::nullopt;
    return r.arguments().first().toString();
}

std::optional<AtspiNode> AtspiElements::topLevel(const AtspiNode& node) const {
    AtspiNode n = node;
    for (int i = 0; i < 64; ++i) {
        const auto p = parentNode(n);
        if (!p) return std::nullopt;
        if (p->path == kAppRoot) return n;
        n = *p;
    }
    return std::nullopt;
}

std::optional<AtspiNode> AtspiElements::frameFor(const WindowElement& window) const {
    const auto app = application(window.pid);
    if (!app) return std::nullopt;
    std::optional<AtspiNode> byName, byPlace;
    for (const AtspiNode& top : children(*app)) {
        const auto f = facts(top);
        if (!f || !has(f->states, state::showing)) continue;
        const auto rect = extents(top);
        const bool overlaps = rect && rect->intersects(window.frame);
        if (f->name == window.title && (overlaps || !byName)) byName = top;
        if (overlaps && rect->contains(window.frame.center()) && !byPlace) byPlace = top;
    }
    return byName ? byName : byPlace;
}

std::optional<QString> AtspiElements::location(const AtspiNode& frame) const {
    const QString key = frame.service + frame.path;
    if (auto it = locations_.constFind(key); it != locations_.constEnd() && it->age.elapsed() < 1000)
        return it->folder;
    // A location entry holding a folder's path, or a row of path buttons from "/" to the checked one.
    struct Crumb {
        QString name;
        double x = 0;
        bool checked = false;
    };
    QHash<QString, QList<Crumb>> rows;
    QList<QPair<AtspiNode, QString>> queue{{frame, QString()}};
    std::optional<QString> found;
    for (int visited = 0; !queue.isEmpty() && visited < 600 && !found; ++visited) {
        const auto [node, parentKey] = queue.takeFirst();
        const auto f = facts(node);
        if (!f || (!has(f->states, state::showing) && !(node == frame))) continue;
        if (f->role == role::text || f->role == role::entry) {
            if (const auto t = text(node)) found = folderFromText(*t);
            continue;
        }
        if ((f->role == role::checkBox || f->role == role::toggleButton || f->role == role::pushButton) &&
            !f->name.isEmpty()) {
            if (const auto r = extents(node))
                rows[parentKey].append({f->name, r->x(), has(f->states, state::checked)});
            continue;
        }
        if (skipsChildren(f->role)) continue;
        for (const AtspiNode& c : children(node))
            queue.append({c, node.path});
    }
    for (auto it = rows.begin(); it != rows.end() && !found; ++it) {
        auto crumbs = *it;
        std::sort(crumbs.begin(), crumbs.end(), [](const Crumb& a, const Crumb& b) { return a.x < b.x; });
        const auto root =
            std::find_if(crumbs.begin(), crumbs.end(), [](const Crumb& c) { return c.name == "/"; });
        if (root == crumbs.end()) continue;
        QString path = "/";
        bool reached = root->checked;
        for (auto c = root + 1; c != crumbs.end() && !reached; ++c) {
            path = QDir::cleanPath(path + "/" + c->name);
            reached = c->checked;
        }
        if (reached) found = folderFromText(path);
    }
    locations_[key] = {found, {}};
    locations_[key].age.start();
    return found;
}

UiElementRef AtspiElements::refFor(const AtspiNode& node) const {
    for (auto it = refs_.constBegin(); it != refs_.constEnd(); ++it)
        if (it.value() == node) return it.key();
    // Refs live for a hit test and its walk; old ones go once many have gathered.
    if (refs_.size() > 4096) refs_.clear();
    refs_.insert(nextRef_, node);
    return nextRef_++;
}

std::optional<AtspiNode> AtspiElements::nodeOf(UiElementRef ref) const {
    if (auto it = refs_.constFind(ref); it != refs_.constEnd()) return *it;
    return std::nullopt;
}

std::optional<UiElementRef> AtspiElements::elementAt(const QPointF& point, double timeoutSeconds) const {
    if (!windows_) return std::nullopt;
    const auto window = windows_->windowAtPoint(point);
    if (!window || window->pid == QCoreApplication::applicationPid()) return std::nullopt;
    const auto frame = frameFor(*window);
    if (!frame) {
        logOnce(QStringLiteral("atspi-none-%1").arg(window->pid),
                kLog +
                    QStringLiteral("process %1 (\"%2\") exports no elements; nothing is found in its windows")
                        .arg(window->pid)
                        .arg(window->title));
        return std::nullopt;
    }
    const int timeoutMs = std::max(20, int(timeoutSeconds * 1000));
    AtspiNode node = *frame;
    // Some toolkits answer the direct child only: go down until the answer stays.
    for (int depth = 0; depth < 32; ++depth) {
        const QDBusMessage r = call(node, kComponent, "GetAccessibleAtPoint",
                                    {int(point.x()), int(point.y()), uint(0)}, timeoutMs);
        if (r.type() != QDBusMessage::ReplyMessage || r.arguments().isEmpty()) break;
        const AtspiNode child = readNode(r.arguments().first().value<QDBusArgument>());
        if (child.isNull() || child == node) break;
        node = child;
    }
    return refFor(node);
}

std::optional<UiElementRef> AtspiElements::parent(UiElementRef element) const {
    const auto node = nodeOf(element);
    if (!node) return std::nullopt;
    const auto p = parentNode(*node);
    if (!p || p->path == kAppRoot) return std::nullopt;
    return refFor(*p);
}

std::optional<QString> AtspiElements::url(UiElementRef element) const {
    // Icons and rows carry their file's name; the folder is the window's location.
    const auto node = nodeOf(element);
    if (!node) return std::nullopt;
    const auto f = facts(*node);
    if (!f || !isItemRole(f->role) || f->name.isEmpty() || f->name.contains('/') || f->name == "." ||
        f->name == "..")
        return std::nullopt;
    const auto top = topLevel(*node);
    if (!top) return std::nullopt;
    const auto folder = location(*top);
    if (!folder) return std::nullopt;
    const QString path = QDir(*folder).filePath(f->name);
    if (!QFileInfo::exists(path)) return std::nullopt;
    return QUrl::fromLocalFile(path).toString();
}

std::optional<QRectF> AtspiElements::frame(UiElementRef element) const {
    const auto node = nodeOf(element);
    return node ? extents(*node) : std::nullopt;
}

std::optional<QString> AtspiElements::windowLocation(const WindowElement& window) const {
    if (window.pid == QCoreApplication::applicationPid()) return std::nullopt;
    const auto frame = frameFor(window);
    if (!frame) return std::nullopt;
    locations_.remove(frame->service + frame->path);
    return location(*frame);
}

QList<WindowElement> AtspiElements::applicationWindows(qint64 pid) const {
    QList<WindowElement> out;
    if (pid == QCoreApplication::applicationPid()) return out;
    const auto app = application(pid);
    if (!app) return out;
    for (const AtspiNode& top : children(*app)) {
        const auto f = facts(top);
        if (!f || !(has(f->states, state::showing) || has(f->states, state::visible) ||
                    has(f->states, state::iconified)))
            continue;
        WindowElement w;
        w.pid = pid;
        w.title = f->name;
        w.standard = f->role == role::frame;
        w.minimized = has(f->states, state::iconified);
        w.frame = extents(top).value_or(QRectF());
        out << w;
    }
    return out;
}

QList<QRectF> AtspiElements::findElements(qint64 pid, const QString& roleName, const QString& name) const {
    QList<QRectF> out;
    const auto app = application(pid);
    if (!app) return out;
    QList<AtspiNode> queue = children(*app);
    for (int visited = 0; !queue.isEmpty() && visited < 3000; ++visited) {
        const AtspiNode node = queue.takeFirst();
        const QDBusMessage r = call(node, kAccessible, "GetRoleName");
        const auto f = facts(node);
        if (!f) continue;
        if (r.arguments().value(0).toString() == roleName && f->name == name)
            if (const auto rect = extents(node)) out << *rect;
        queue.append(children(node));
    }
    return out;
}

std::optional<bool> AtspiAccessibility::focusedElementIsEditable() const {
    const auto window = windows_->focusedWindow();
    if (!window) return windows_->focusedElementIsEditable();
    if (const auto known = elements_->focusTakesText(window->pid)) return known;
    logOnce(QStringLiteral("atspi-focus-%1").arg(window->pid),
            kLog + QStringLiteral(
                       "process %1 (\"%2\") tells nothing of its focus; dictated text is only copied there")
                       .arg(window->pid)
                       .arg(window->title));
    return windows_->focusedElementIsEditable();
}

} // namespace tovrika::platform::linux_backend
