#pragma once
// The calculator as the taskbar opens it (its calculator tray item and its clock's calendar).
namespace tovrika {

class CalculatorLauncher {
public:
    virtual ~CalculatorLauncher() = default;

    // Launches the stand-alone calculator application when it is installed; otherwise fronts the
    // newest calculator window of this process, or opens one.
    virtual void openOrFocus() = 0;
};

} // namespace tovrika
