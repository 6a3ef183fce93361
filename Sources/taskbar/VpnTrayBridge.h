#pragma once
// The bridge to the separate VPN client: a query, a state message and a command message over
// distributed notifications. State is taken only from the process that owns the client's bus
// name, and commands (which carry account identifiers) go to that process alone.
#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace tovrika {

class Settings;
namespace platform {
class Workspace;
}

class VpnTrayBridge {
public:
    struct Slot {
        qint64 n = 1;
        QString clientId;
        QString label;
        bool vpnOwner = false;
        bool fsRunning = false;
        bool fsRemote = false;
        bool syncEnabled = false;
        bool operator==(const Slot&) const = default;
    };

    static constexpr const char* bundleIdentifier = "dud.avodirizuzezara.vov";
    static constexpr const char* clientName = "Ostrevan Connect";
    static constexpr const char* stateName = "zar.izividoredazazi.tray.state";
    static constexpr const char* commandName = "zar.izividoredazazi.tray.command";
    static constexpr const char* queryName = "zar.izividoredazazi.tray.query";
    static constexpr const char* changed = "dirazireZadidurTrayChanged";

    // The client is reached through `notifications`, which must be there once the bridge starts; the
    // bar hears of a new state through `center`.
    VpnTrayBridge(const Settings& settings, platform::Scheduler& scheduler, platform::Workspace& workspace,
                  platform::NotificationCenter& center, platform::DistributedNotifications* notifications)
        : settings_(settings), scheduler_(scheduler), workspace_(workspace), center_(center),
          notifications_(notifications) {}
    ~VpnTrayBridge();

    QList<Slot> slots;
    QString vpnStatus = QStringLiteral("disconnected");
    qint64 accounts = 1;
    bool enabled = false;
    bool hasState = false;
    bool started = false;

    void start();
    // Asking the running client again every 3 s until it answers (at most 20 times).
    bool retrying() const { return retryTimer_.has_value(); }
    // Asks the client for its state (no object, no user information).
    void postQuery();
    bool shouldShow() const;
    // The client's desktop entry, empty when it is not installed.
    QString appURL() const;
    bool clientRunning() const;
    void launchApp();
    void send(const QString& action, const QString& clientId, const QString& target);

    // Icons and texts.
    static QColor onGreen();
    static QColor fsOnColor() { return onGreen(); }
    static QColor fsOffColor();
    QColor vpnColor(const QString& status, bool owner) const;
    QImage shieldIcon(const Slot& slot) const;
    QImage cloudIcon(const Slot& slot) const;
    static QImage offlineIcon();
    QString title(const Slot& slot) const;
    QString vpnTooltip(const Slot& slot) const;
    QString cloudTooltip(const Slot& slot) const;

    // A state message as the client sends it; `sender` is the poster's unique bus name.
    void onState(const QVariantMap& userInfo, const QString& sender);

private:
    void startRetries();
    void stopRetries();
    void reset();
    void postChanged();
    static QImage badgedIcon(const QColor& color, const std::optional<QString>& badge, bool cloud);
    std::optional<QString> numberBadge(const Slot& slot) const;
    // A query for a delayed step that does nothing once this bridge is gone.
    std::function<void()> queryLater();

    const Settings& settings_;
    platform::Scheduler& scheduler_;
    platform::Workspace& workspace_;
    platform::NotificationCenter& center_;
    platform::DistributedNotifications* notifications_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

    platform::ObserverToken stateObserver_ = 0;
    platform::ObserverToken workspaceObserver_ = 0;
    std::optional<platform::TimerId> retryTimer_;
    int retriesLeft_ = 0;
};

} // namespace tovrika
