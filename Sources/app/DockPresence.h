#pragma once

namespace tovrika {

// Holders of the regular activation policy (the settings window, show desktop): the first
// reference switches to regular, dropping the last one returns to accessory.
struct DockPresence {
    DockPresence() = delete;
    static void take();
    static void drop(); // never below zero
    static int count();
};

} // namespace tovrika
