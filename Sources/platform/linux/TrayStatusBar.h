#pragma once
#include "platform/StatusBar.h"
#include <QPointer>
#include <QSystemTrayIcon>
#include <functional>

namespace tovrika::platform::linux_backend {

// A status item as a tray icon. Without a tray host the item has no button: nothing shows and no
// clicks arrive, as on a bar that refuses the item.
class TrayStatusItem : public QObject, public StatusItem {
public:
    explicit TrayStatusItem(bool trayAvailable);
    bool hasButton() const override { return icon_ != nullptr; }
    void setLook(const StatusItemLook& look) override;
    StatusItemLook look() const override { return look_; }
    void setClickHandler(ClickHandler handler) override { handler_ = std::move(handler); }
    void popUpMenu(QObject* menu) override;

private:
    QPointer<QSystemTrayIcon> icon_;
    StatusItemLook look_;
    ClickHandler handler_;
};

// Without a tray host the first item added says so in the log, once: otherwise the suite would run
// with no visible sign of itself and no word why.
class TrayStatusBar : public StatusBar {
public:
    explicit TrayStatusBar(std::function<bool()> trayAvailable = &QSystemTrayIcon::isSystemTrayAvailable);
    std::shared_ptr<StatusItem> addItem() override;
    double doubleClickInterval() const override;

private:
    std::function<bool()> trayAvailable_;
    bool reportedMissingTray_ = false;
};

} // namespace tovrika::platform::linux_backend
