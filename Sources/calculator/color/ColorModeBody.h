#pragma once
// The colour mode of a calculator window: one current colour with a swatch, the wheel and square
// pickers, red, green and blue sliders, hexadecimal entry, RGB and HSB read-outs, copies, the
// shared colour panel and the screen sampler; below them the colour-book browser and the colour
// memory with its palette files. The state lives in a ColorMode child of the window's controller,
// so it outlives the body, which is built anew at each switch to the mode.
#include "calculator/color/Color.h"
#include "calculator/color/ColorCatalog.h"

#include "calculator/color/ColorPickers.h"
#include "calculator/color/ScreenColorSampler.h"
#include "calculator/window/CalculatorTheme.h"

#include <QColor>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QObject>
#include <QPointer>
#include <QScrollArea>
#include <QSlider>
#include <QStringList>
#include <QVBoxLayout>
#include <functional>
#include <memory>

namespace tovrika {

class CalculatorWindowController;

namespace platform {
class Defaults;
class Pasteboard;
class Scheduler;
} // namespace platform

// What the colour mode uses beyond the calculator windows' services; each may be absent: no
// pasteboard copies nothing, the screen sampler copes without the others.
struct ColorModeServices {
    platform::Pasteboard* pasteboard = nullptr;
    platform::WindowServer* windowServer = nullptr;
    platform::GlobalPointer* pointer = nullptr;
};

// The colour mode's own modal panels; tests hand in their own answers.
struct ColorDialogs {
    std::function<QString(QWidget* parent)> openPalette;
    std::function<QString(QWidget* parent)> openBook;
    // 0 replace, 1 add, anything else cancel.
    std::function<int(QWidget* parent)> replaceOrAdd;
    std::function<void(QWidget* parent, const QString& message, const QString& informative)> alert;
    // The modal file panels and message boxes.
    static ColorDialogs standard();
};

class ColorMode : public QObject {
    Q_OBJECT
public:
    ColorMode(CalculatorWindowController& window, std::shared_ptr<const ColorDialogs> dialogs,
              ColorModeServices services);
    ~ColorMode() override;
    // The window's colour mode, made on first use with these dialogs (the standard ones when none).
    static ColorMode& of(CalculatorWindowController& window, std::shared_ptr<const ColorDialogs> dialogs = {},
                         ColorModeServices services = {});

    static constexpr int gridLimit = 200;

    Color currentColor = Color::rgb(0.2, 0.52, 0.9);
    QList<ColorCatalog::Book> colorBooks;
    QStringList colorMemory;
    QPointer<ScreenColorSampler> screenSampler;
    int lastSwatchesPerRow() const { return lastSwatchesPerRow_; }

    // The controls of the last built body.
    QPointer<CalcSkinnedView> colorSwatch;
    QPointer<ColorWheelView> colorWheel;
    QPointer<ColorSquareView> colorSquare;
    QPointer<QComboBox> colorBookPopup;
    QPointer<QLineEdit> colorBookSearch;
    QPointer<QWidget> colorBookGrid;
    QPointer<QScrollArea> colorBookScroll;
    QPointer<QLabel> colorNearestLabel;
    QPointer<QLineEdit> colorHexField;
    QPointer<QLabel> colorRGBLabel, colorHSBLabel;
    QPointer<QSlider> colorRSlider, colorGSlider, colorBSlider;
    QPointer<QLabel> colorRVal, colorGVal, colorBVal;
    QPointer<QVBoxLayout> colorMemoryStack;

    void buildColorBody(QWidget* body);
    void refreshColor(bool updateSliders, bool updateHex);
    // Sets the current colour and refreshes every control.
    void setCurrentColor(const Color& color, bool updateSliders = true, bool updateHex = true);

    // Controls' actions.
    void colorSliderChanged();
    void colorHexEntered();
    void colorOpenPanel();
    void colorPanelChanged(const QColor& color);
    void colorCopyHex();
    void colorCopyRGB();
    void colorPickScreen();
    void pickHue(double hue);
    void pickSaturationBrightness(double saturation, double brightness);

    // Colour memory.
    void rebuildColorMemory();
    void rememberColor(const Color& color);
    void colorSaveCurrent();
    void colorClearMemory();
    void colorRecall(int index);
    void colorExportPalette();
    void colorImportPalette();

    // Colour-book browser.
    void reloadColorBooks();
    void rebuildColorBookGrid();
    int swatchesPerRow() const;
    void updateNearestColorLabel();
    void colorBookChanged();
    void colorGridResized();
    void colorBookPicked(const QString& hex);
    void colorImportBook();
    // The shown entries of the chosen book under the filter, at most gridLimit.
    QList<ColorCatalog::Entry> shownBookEntries() const;

    // Ends a running pick without calling back (the window closes).
    void closeSampler();

    platform::Defaults& defaults() const { return defaults_; }
    platform::Scheduler& scheduler() const { return scheduler_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* parentWindow() const;
    CalculatorWindowController& window_;
    std::shared_ptr<const ColorDialogs> dialogs_;
    platform::Defaults& defaults_;
    platform::Scheduler& scheduler_;
    platform::ApplicationHost& app_;
    platform::Screens& screens_;
    const ColorModeServices services_;
    int lastSwatchesPerRow_ = 0;
};

} // namespace tovrika
