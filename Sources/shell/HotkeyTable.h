#pragma once
// The suite's hotkeys, one row each: the chord and the modifier sets the platform grabs for it, the
// action, and the line the status menus' "Hotkeys" list shows. GlobalHotkeys answers the event tap
// from it and lists its chords for the grab; both editions' menus write their lists from it. Keys
// the keyboard's own tap acts on (the selection converter, double Shift) have a line and no chord.
#include "app/FeatureSwitchList.h"
#include "platform/Log.h"
#include "shell/HotkeyProviders.h"

#include <QString>
#include <array>
#include <memory>
#include <optional>
#include <span>
#include <type_traits>
#include <utility>

namespace tovrika {

// Calls `method` on a provider the hotkeys hold; without one, logs once per provider and world.
template <class T, class M, class R, class... P, class... A>
void callProvider(const std::shared_ptr<T>& provider, R (M::*method)(P...), A&&... args) {
    if (provider) {
        ((*provider).*method)(std::forward<A>(args)...);
        return;
    }
    platform::logOnce(QStringLiteral("missing provider: %1").arg(QLatin1String(T::providerName)),
                      QStringLiteral("Tovrika: no %1 provider installed; its requests are dropped")
                          .arg(QLatin1String(T::providerName)));
}

// Asks a provider the hotkeys hold; without one, the fallback.
template <class T, class M, class R, class... P, class... A>
R askProvider(const std::shared_ptr<T>& provider, R (M::*method)(P...), std::type_identity_t<R> fallback,
              A&&... args) {
    return provider ? ((*provider).*method)(std::forward<A>(args)...) : fallback;
}

// A key as the event tap reports it, with its modifiers and the chord's own flags.
struct HotkeyPress {
    const HotkeyProviders& providers;
    const Settings& settings;
    quint64 modifiers; // Shift, Control, Option and Command only
    quint64 flags;     // everything the event carried
};

struct Hotkey {
    // The key code; 0 for a line the tap's own keys have in the menu.
    quint16 keyCode = 0;
    // The modifier sets that fire it, each grabbed; unused entries are 0.
    std::array<quint64, 3> chords{};
    // A switch that must be on for the chord to act.
    std::optional<Settings::Key> enabledBy = std::nullopt;
    // Decides instead of the chords where the modifiers alone do not (paste-to-file asks what is
    // in front); the chords are still grabbed.
    bool (*accepts)(const HotkeyPress& press) = nullptr;
    // Runs on the main queue, never inside the tap's callback; `argument` is the row's own.
    void (*run)(const HotkeyProviders& providers, const Settings& settings, int argument) = nullptr;
    int argument = 0;
    // The line of the "Hotkeys" menu, in these editions; one line may speak for several rows.
    const char* menuText = nullptr;
    quint8 menuEditions = 0;
};

std::span<const Hotkey> hotkeyTable();
// The row the press fires, or nullptr.
const Hotkey* firedHotkey(quint16 keyCode, const HotkeyPress& press);

} // namespace tovrika
