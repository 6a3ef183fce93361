#pragma once
#include <memory>

namespace tovrika {

class ModeBuilderTable;
struct ColorDialogs;

namespace platform {
class GlobalPointer;
class Pasteboard;
class WindowServer;
} // namespace platform

// What the colour mode uses beyond the calculator windows' services; each may be absent: no
// pasteboard copies nothing, the screen sampler copes without the others.
struct ColorModeServices {
    platform::Pasteboard* pasteboard = nullptr;
    platform::WindowServer* windowServer = nullptr;
    platform::GlobalPointer* pointer = nullptr;
};

// Adds the builder of the colour mode, whose windows ask through these dialogs (the standard
// modal ones when none) and copy and sample with these services.
void registerColorModes(ModeBuilderTable& table, const ColorModeServices& services,
                        std::shared_ptr<const ColorDialogs> dialogs = {});

} // namespace tovrika
