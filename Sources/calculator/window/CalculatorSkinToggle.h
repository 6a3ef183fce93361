#pragma once
// The theme button at the right end of a calculator window's title strip: its face shows the
// chosen calculator theme; a click chooses the next one.
#include <QWidget>
#include <functional>

class QToolButton;

namespace tovrika {

class Settings;

class CalculatorSkinToggle : public QWidget {
public:
    // `themeChosen` runs after a click stored the next theme.
    CalculatorSkinToggle(Settings& settings, std::function<void()> themeChosen);

    QToolButton* button() const { return button_; }
    // The face of the chosen theme, tinted for the window's appearance.
    void refresh();

private:
    Settings& settings_;
    QToolButton* button_ = nullptr;
};

} // namespace tovrika
