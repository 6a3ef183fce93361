#pragma once
#include "platform/StatusBar.h"
#include <QPointer>
#include <QSystemTrayIcon>

namespace tovrika::platform::linux_backend {

// A status item as a tray icon. Without a tray host the item has no button: nothing shows and no
// clicks arrive, as on a bar that refuses the item.
class TrayStatusItem : public QObject, public StatusItem {
public:
    TrayStatusItem();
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

class TrayStatusBar : public StatusBar {
public:
    std::shared_ptr<StatusItem> addItem() override;
    double doubleClickInterval() const override;
};

} // namespace tovrika::platform::linux_backend
