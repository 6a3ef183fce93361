#pragma once
#include "platform/StatusBar.h"
#include <QList>
#include <QPointer>

namespace tovrika::platform::sim {

// Records every item, its look and each menu pop-up; tests click items by hand.
class SimStatusItem : public StatusItem {
public:
    explicit SimStatusItem(bool button) : button_(button) {}
    bool hasButton() const override { return button_; }
    void setLook(const StatusItemLook& look) override { look_ = look; }
    StatusItemLook look() const override { return look_; }
    void setClickHandler(ClickHandler handler) override { handler_ = std::move(handler); }
    void popUpMenu(QObject* menu) override;

    // Test controls.
    void click(MouseButton button, int clickCount);
    // Runs while a pop-up is "open", before popUpMenu returns (e.g. to trigger an item).
    std::function<void(QObject* menu)> whileMenuOpen;
    QList<QPointer<QObject>> menusShown;

private:
    bool button_;
    StatusItemLook look_;
    ClickHandler handler_;
};

class SimStatusBar : public StatusBar {
public:
    std::shared_ptr<StatusItem> addItem() override;
    double doubleClickInterval() const override { return interval; }

    double interval = 0.5;
    // When false, new items come without a button (a bar that refuses them).
    bool itemsHaveButtons = true;
    QList<std::shared_ptr<SimStatusItem>> items;
};

} // namespace tovrika::platform::sim
