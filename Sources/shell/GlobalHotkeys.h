#pragma once
// The suite's global hotkeys (their table is Sources/shell/HotkeyTable.h) and the title-bar and
// window-button clicks, answered for the event tap from the providers the composition root made, each through
// the interface of what the hotkeys ask of it. A provider left out (an edition without that subsystem) drops
// its actions with one log line.
#include "keyboard/EventTapHooks.h"
#include "shell/HotkeyProviders.h"

namespace tovrika {

class Settings;

class GlobalHotkeys : public EventTapHooks {
public:
    using Providers = HotkeyProviders;

    GlobalHotkeys(Settings& settings, Providers providers);

    bool handleHotkey(quint16 keyCode, quint64 flags) override;
    QList<platform::KeyCombination> hotkeys() const override;
    bool isTitleBarArea(QPointF topLeft) override;
    bool handleTitleBarDoubleClick(QPointF topLeft) override;
    bool minimizeHandleMouseDown(QPointF at) override;
    void closeButtonHandleMouseDown(QPointF at) override;
    void showMessage(const QString& text) override;
    bool focusIsOwnCodeInput() override;

private:
    Settings& settings_;
    Providers providers_;
};

} // namespace tovrika
