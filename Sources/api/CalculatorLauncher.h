#pragma once
// The calculator as other subsystems open it (the taskbar's calculator tray item and its clock's
// calendar): found in the service registry.
namespace tovrika {

class CalculatorLauncher {
public:
    virtual ~CalculatorLauncher() = default;

    // Launches the stand-alone calculator application when it is installed; otherwise fronts the
    // newest calculator window of this process, or opens one.
    virtual void openOrFocus() = 0;
};

} // namespace tovrika
