#pragma once
// Picks an entry of a running copy's status menu as a user does: a click on its status item opens
// the menu on the X display, and keys pick the entry. The click comes over the session bus as a
// StatusNotifierItem host sends it, or, in an XEmbed tray, from the pointer on the icon. The menus
// of both editions end with Restart and Quit.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QProcess>
#include <QStringList>
#include <QThread>
#include <functional>

namespace tovrika::test {

struct StatusMenu {
    static constexpr int quit = 1; // keys Up from the menu's end
    static constexpr int restart = 2;

    QString busAddress; // empty: the icon sits in an XEmbed tray and the pointer clicks it
    QString display;
    QString iconTitle = "Tovrika"; // the icon window's title, for the pointer

    // Picks the entry `upFromEnd` entries above the end of the menu of copy `pid`; an empty
    // answer when it was picked, else what went wrong.
    QString choose(qint64 pid, int upFromEnd, int timeoutMs = 90000) const {
        std::function<void()> click;
        if (busAddress.isEmpty()) {
            const QString icon = xdotool({"search", "--onlyvisible", "--pid", QString::number(pid), "--name",
                                          "^" + iconTitle + "$"})
                                     .section('\n', 0, 0);
            if (icon.isEmpty()) return QString("no tray icon of %1").arg(pid);
            click = [this, icon] { xdotool({"mousemove", "--window", icon, "8", "8", "click", "1"}); };
        } else {
            // A connection of its own for this call: a name that outlived its bus would answer nothing.
            const QString name = "status-menu-click";
            QDBusConnection::disconnectFromBus(name);
            QDBusConnection bus = QDBusConnection::connectToBus(busAddress, name);
            // The item lives on one of the copy's connections; the others answer with an error.
            QList<QDBusMessage> clicks;
            for (const QString& peer : bus.interface()->registeredServiceNames().value()) {
                if (!peer.startsWith(':') || bus.interface()->servicePid(peer).value() != uint(pid)) continue;
                QDBusMessage call = QDBusMessage::createMethodCall(peer, "/StatusNotifierItem",
                                                                   "org.kde.StatusNotifierItem", "Activate");
                call << 0 << 0;
                clicks << call;
            }
            if (clicks.isEmpty()) return QString("no connection of %1 on the bus").arg(pid);
            click = [bus, clicks]() mutable {
                for (const QDBusMessage& call : clicks)
                    bus.asyncCall(call);
            };
        }
        // The menu is the window that shows after the click; a message panel or the layout's
        // heads-up window may come up meanwhile and take no keys.
        const QStringList search{"search", "--onlyvisible", "--pid", QString::number(pid), "--class", "."};
        const QStringList before = xdotool(search).split('\n', Qt::SkipEmptyParts);
        click();
        QDeadlineTimer deadline(timeoutMs);
        for (;;) {
            bool shown = false;
            for (const QString& window : xdotool(search).split('\n', Qt::SkipEmptyParts))
                shown = shown || (!before.contains(window) && isMenu(window));
            if (shown) break;
            if (deadline.hasExpired()) return "the status menu did not open";
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            QThread::msleep(20);
        }
        QStringList keys{"key", "--delay", "100"};
        for (int i = 0; i < upFromEnd; ++i)
            keys << "Up";
        xdotool(keys << "Return");
        return {};
    }

    // The layout's heads-up window is a tool window (utility type); the menu is not.
    bool isMenu(const QString& window) const {
        return !run("xprop", {"-id", window, "_NET_WM_WINDOW_TYPE"}).contains("_NET_WM_WINDOW_TYPE_UTILITY");
    }

    QString xdotool(const QStringList& arguments) const { return run("xdotool", arguments); }

    QString run(const QString& program, const QStringList& arguments) const {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", display);
        env.remove("XAUTHORITY");
        p.setProcessEnvironment(env);
        p.start(program, arguments);
        if (!p.waitForFinished(60000)) {
            p.kill();
            p.waitForFinished(60000);
            return {};
        }
        return QString::fromLocal8Bit(p.readAllStandardOutput());
    }
};

} // namespace tovrika::test
