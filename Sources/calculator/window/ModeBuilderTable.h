#pragma once
// Which code builds each mode's body in a calculator window. The window empties its body and
// calls the builder of the chosen mode; a mode is added by registering its builder here, from the
// subsystem that owns the mode (keypads: KeypadBody.cpp; console and colour modes: their folders).
#include "calculator/window/ModeRows.h"

#include <functional>
#include <map>
#include <optional>

class QKeyEvent;
class QWidget;

namespace tovrika {

class CalculatorWindowController;
class CalculatorWindowParts;

// Each is handed the window and its parts (keypad state, history, interpreter), which outlive
// the body.
struct ModeBuilder {
    // Builds the mode's controls into the empty body (which has a vertical box layout).
    std::function<void(CalculatorWindowController& window, CalculatorWindowParts& parts, QWidget* body)>
        build;
    // Runs before the body is emptied for another mode: takes back views that outlive the body.
    std::function<void(CalculatorWindowController& window, CalculatorWindowParts& parts)> leave;
    // Key-downs while the mode is shown and no text field has the focus; true consumes the key.
    std::function<bool(CalculatorWindowController& window, CalculatorWindowParts& parts, QKeyEvent* event)>
        handleKey;
    // Whether handleKey would consume the key, asked before menu shortcuts see it.
    std::function<bool(const QKeyEvent* event)> claimsKey;
};

class ModeBuilderTable {
public:
    ModeBuilderTable();

    void add(CalcMode mode, ModeBuilder builder);
    bool contains(CalcMode mode) const { return builders_.count(mode) != 0; }
    // The mode's builder; a mode nobody registered gets an empty body that takes no keys.
    const ModeBuilder& builder(CalcMode mode) const;

    // A table with the calculator window's own modes; the program adds the other subsystems'
    // modes at start and hands it to its calculator windows.
    static ModeBuilderTable withOwnModes();

private:
    std::map<CalcMode, ModeBuilder> builders_;
    ModeBuilder empty_;
};

// The calculator window's own modes.
// The virtual key code of a key-down. X11 key codes give the key's position whatever the layout;
// without them (offscreen) only Return, Enter, Backspace and Escape have one.
std::optional<int> virtualKeyCodeOf(const QKeyEvent* event);

void registerKeypadModes(ModeBuilderTable& table);
void registerUnitModes(ModeBuilderTable& table);
void registerDateModes(ModeBuilderTable& table);
void registerCurrencyModes(ModeBuilderTable& table);
void registerProgrammerModes(ModeBuilderTable& table);

} // namespace tovrika
