#include "calculator/color/ColorModeBody.h"
#include "calculator/color/ColorMemory.h"
#include "calculator/color/ColorPalette.h"
#include "calculator/color/ColorPickers.h"
#include "calculator/color/ColorText.h"
#include "calculator/color/ScreenColorSampler.h"
#include "calculator/window/CalculatorTheme.h"
#include "calculator/window/CalculatorWindowController.h"
#include "calculator/window/CalculatorWindowServices.h"
#include "platform/ApplicationHost.h"
#include "platform/Defaults.h"
#include "platform/Pasteboard.h"
#include "platform/Scheduler.h"
#include "platform/SymbolImages.h"
#include "ui/FlowLayout.h"

#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFileDialog>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>
#include <cmath>

namespace tovrika {

namespace {

// Not QObject::tr: the texts sit in the context "ColorMode" whoever asks.
QString trColor(const char* text) {
    return QCoreApplication::translate("ColorMode", text);
}

// Sliders hold hundredths, so a drag moves through fractional channel values.
constexpr int sliderSteps = 100;

QFont monoFont(double points, QFont::Weight weight = QFont::Normal) {
    return calcFont(points, weight, true);
}

QLabel* secondaryLabel(const QString& text, double points, bool bold) {
    auto* label = new QLabel(text);
    label->setFont(calcFont(points, bold ? QFont::Bold : QFont::Normal));
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

CalcSkinnedButton* swatchButton(const QColor& fill, double radius) {
    auto* b = new CalcSkinnedButton;
    b->setFixedSize(22, 22);
    b->setFocusPolicy(Qt::NoFocus);
    b->setFlat(true);
    b->applySkin = [fill, radius](CalcLayer& layer) {
        layer.background = fill;
        layer.border = CalcSkin::swatchBorder().current();
        layer.cornerRadius = radius;
        layer.borderWidth = 1;
    };
    b->refreshSkin();
    return b;
}

QColor qcolor(const Color& c) {
    const Color rgb = c.toRGB();
    return QColor::fromRgbF(float(rgb.red()), float(rgb.green()), float(rgb.blue()));
}

QHBoxLayout* equalRow(QWidget* a, QWidget* b) {
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(a, 1);
    row->addWidget(b, 1);
    return row;
}

QPushButton* symbolButton(const QString& symbol, const QString& fallback, const QString& tooltip) {
    auto* b = new QPushButton;
    const QString path = platform::SymbolImages::path(symbol);
    if (path.isNull()) {
        b->setText(fallback);
    } else {
        b->setIcon(QIcon(path));
        b->setIconSize(QSize(14, 14));
    }
    b->setToolTip(tooltip);
    b->setAccessibleDescription(tooltip);
    b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return b;
}

// The text, or a plain stand-in where the font has no glyph for it.
QString glyphOr(const QString& text, const QString& plain) {
    const QFontMetrics fm(QApplication::font());
    for (QChar c : text)
        if (!fm.inFont(c)) return plain;
    return text;
}

} // namespace

ColorDialogs ColorDialogs::standard() {
    return ColorDialogs{
        [](QWidget* parent) { return QFileDialog::getOpenFileName(parent, trColor("Load palette…")); },
        [](QWidget* parent) {
            return QFileDialog::getOpenFileName(
                parent, trColor("A color book: Adobe .acb/.ase, or «name,#RRGGBB» per line, or JSON."),
                QString(), QStringLiteral("*.acb *.ase *.csv *.txt *.json"));
        },
        [](QWidget* parent) {
            QMessageBox box(parent);
            box.setText(trColor("Load palette"));
            box.setInformativeText(
                trColor("The current palette is not empty. Replace it or add the loaded colors?"));
            auto* replace = box.addButton(trColor("Replace"), QMessageBox::AcceptRole);
            auto* add = box.addButton(trColor("Add"), QMessageBox::ActionRole);
            box.addButton(trColor("Cancel"), QMessageBox::RejectRole);
            box.setDefaultButton(qobject_cast<QPushButton*>(replace));
            box.exec();
            return box.clickedButton() == replace ? 0 : box.clickedButton() == add ? 1 : 2;
        },
        [](QWidget* parent, const QString& message, const QString& informative) {
            QMessageBox box(parent);
            box.setIcon(QMessageBox::Warning);
            box.setText(message);
            box.setInformativeText(informative);
            box.exec();
        },
    };
}

ColorMode::ColorMode(CalculatorWindowController& window, std::shared_ptr<const ColorDialogs> dialogs,
                     ColorModeServices services)
    : QObject(&window), window_(window), dialogs_(std::move(dialogs)),
      defaults_(window.windows().platformServices().defaults),
      scheduler_(window.windows().platformServices().scheduler),
      app_(window.windows().platformServices().app), screens_(window.windows().platformServices().screens),
      services_(services) {
    setObjectName(QStringLiteral("colorMode"));
    // A running pick ends when the window closes, before the controller goes.
    if (QMainWindow* w = window.window()) w->installEventFilter(this);
}

ColorMode::~ColorMode() {
    closeSampler();
}

ColorMode& ColorMode::of(CalculatorWindowController& window, std::shared_ptr<const ColorDialogs> dialogs,
                         ColorModeServices services) {
    if (auto* mode = window.findChild<ColorMode*>(QStringLiteral("colorMode"), Qt::FindDirectChildrenOnly))
        return *mode;
    if (!dialogs) dialogs = std::make_shared<const ColorDialogs>(ColorDialogs::standard());
    return *new ColorMode(window, std::move(dialogs), services);
}

QWidget* ColorMode::parentWindow() const {
    return window_.window();
}

bool ColorMode::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Close && watched == window_.window()) closeSampler();
    if (event->type() == QEvent::Resize && colorBookScroll && watched == colorBookScroll->viewport())
        colorGridResized();
    return false;
}

// ---------------------------------------------------------------- building

namespace {

// The colour mode's body: the current colour's column and pickers, the action rows, the book
// browser and the memory, in a scroll area. The controls are the mode's while they live.
class ColorBody {
public:
    explicit ColorBody(ColorMode& mode) : m_(mode) {}

    void build(QWidget* body) {
        auto* content = new QWidget;
        content->setObjectName(QStringLiteral("colorBody"));
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(16, 10, 16, 12);
        column->setSpacing(8);
        // The pickers go beside the current colour's column, one under the other where the
        // window is too narrow for them side by side, and under the column where it is narrower
        // still: the mode scrolls down, never sideways.
        auto* top = new FlowLayout(nullptr, 16, 16);
        top->addWidget(currentColorColumn());
        top->addWidget(pickers());
        column->addLayout(top);
        addActionRows(column);
        addBookBrowser(column);
        addMemory(column);
        QScrollArea* outer = scrolling(content);
        body->layout()->addWidget(outer);
        m_.reloadColorBooks();
        m_.refreshColor(true, true);
        m_.rebuildColorMemory();
    }

private:
    // Swatch, sliders, hex entry and read-outs.
    QWidget* currentColorColumn() {
        auto* left = new QWidget;
        left->setFixedWidth(300);
        auto* leftBox = new QVBoxLayout(left);
        leftBox->setContentsMargins(0, 0, 0, 0);
        leftBox->setSpacing(8);
        auto* swatch = new CalcSkinnedView;
        swatch->setObjectName(QStringLiteral("colorSwatch"));
        swatch->setFixedHeight(120);
        ColorMode* mode = &m_;
        swatch->applySkin = [mode](CalcLayer& layer) {
            layer.background = qcolor(mode->currentColor);
            layer.border = CalcSkin::swatchBorder().current();
            layer.cornerRadius = 10;
            layer.borderWidth = 1;
        };
        swatch->refreshSkin();
        m_.colorSwatch = swatch;
        leftBox->addWidget(swatch);
        leftBox->addSpacing(6);
        addSliders(leftBox);
        addHexRow(leftBox);
        for (auto [field, name] :
             {std::pair{&m_.colorRGBLabel, "colorRGBLabel"}, {&m_.colorHSBLabel, "colorHSBLabel"}}) {
            auto* label = new QLabel;
            label->setObjectName(QString::fromLatin1(name));
            label->setFont(monoFont(12));
            label->setTextInteractionFlags(Qt::TextSelectableByMouse);
            leftBox->addWidget(label);
            *field = label;
        }
        leftBox->addStretch(1);
        return left;
    }

    void addSliders(QVBoxLayout* box) {
        const std::pair<const char*, QPointer<QSlider>*> channels[] = {
            {"R", &m_.colorRSlider}, {"G", &m_.colorGSlider}, {"B", &m_.colorBSlider}};
        QPointer<QLabel>* values[] = {&m_.colorRVal, &m_.colorGVal, &m_.colorBVal};
        for (int i = 0; i < 3; ++i) {
            auto* row = new QHBoxLayout;
            row->setSpacing(8);
            QLabel* name = secondaryLabel(QString::fromLatin1(channels[i].first), 12, true);
            name->setFixedWidth(16);
            auto* slider = new QSlider(Qt::Horizontal);
            slider->setObjectName(QStringLiteral("color%1Slider").arg(QLatin1String(channels[i].first)));
            slider->setRange(0, 255 * sliderSteps);
            slider->setPageStep(16 * sliderSteps);
            ColorMode* mode = &m_;
            QObject::connect(slider, &QSlider::valueChanged, mode, [mode] { mode->colorSliderChanged(); });
            auto* value = new QLabel;
            value->setObjectName(QStringLiteral("color%1Val").arg(QLatin1String(channels[i].first)));
            value->setFont(monoFont(12));
            value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            value->setFixedWidth(34);
            row->addWidget(name);
            row->addWidget(slider, 1);
            row->addWidget(value);
            box->addLayout(row);
            *channels[i].second = slider;
            *values[i] = value;
        }
    }

    void addHexRow(QVBoxLayout* box) {
        auto* hexRow = new QHBoxLayout;
        hexRow->setSpacing(8);
        QLabel* hexName = secondaryLabel(QStringLiteral("HEX"), 12, true);
        hexName->setFixedWidth(std::max(32, hexName->sizeHint().width()));
        auto* hexField = new QLineEdit;
        hexField->setObjectName(QStringLiteral("colorHexField"));
        hexField->setFont(monoFont(15, QFont::Medium));
        ColorMode* mode = &m_;
        QObject::connect(hexField, &QLineEdit::returnPressed, mode, [mode] { mode->colorHexEntered(); });
        hexRow->addWidget(hexName);
        hexRow->addWidget(hexField, 1);
        box->addLayout(hexRow);
        m_.colorHexField = hexField;
    }

    QWidget* pickers() {
        auto* holder = new QWidget;
        holder->setObjectName(QStringLiteral("colorPickers"));
        auto* row = new FlowLayout(holder, 16, 16);
        QPointer<ColorMode> self(&m_);
        auto* wheel = new ColorWheelView;
        wheel->setObjectName(QStringLiteral("colorWheel"));
        wheel->setFixedSize(190, 190);
        wheel->setColor(m_.currentColor);
        wheel->onPickHue = [self](double h) {
            if (self) self->pickHue(h);
        };
        wheel->onPickSV = [self](double s, double v) {
            if (self) self->pickSaturationBrightness(s, v);
        };
        m_.colorWheel = wheel;
        auto* square = new ColorSquareView;
        square->setObjectName(QStringLiteral("colorSquare"));
        square->setFixedSize(150, 150);
        square->setColor(m_.currentColor);
        square->onPick = [self](double s, double v) {
            if (self) self->pickSaturationBrightness(s, v);
        };
        m_.colorSquare = square;
        row->addWidget(wheel);
        row->addWidget(square);
        return holder;
    }

    QPushButton* button(const QString& title, const QString& name, void (ColorMode::*action)()) {
        auto* b = new QPushButton(title);
        b->setObjectName(name);
        ColorMode* mode = &m_;
        QObject::connect(b, &QPushButton::clicked, mode, [mode, action] { (mode->*action)(); });
        return b;
    }

    void addActionRows(QVBoxLayout* column) {
        QPushButton* pick = button(trColor("Pick from screen"), QStringLiteral("colorPickScreen"),
                                   &ColorMode::colorPickScreen);
        QPushButton* panel =
            button(trColor("Palette…"), QStringLiteral("colorOpenPanel"), &ColorMode::colorOpenPanel);
        column->addLayout(equalRow(pick, panel));
        QPushButton* copyHex =
            button(trColor("Copy HEX"), QStringLiteral("colorCopyHex"), &ColorMode::colorCopyHex);
        QPushButton* copyRGB =
            button(trColor("Copy RGB"), QStringLiteral("colorCopyRGB"), &ColorMode::colorCopyRGB);
        column->addLayout(equalRow(copyHex, copyRGB));
    }

    // The book popup, the search, the nearest colour's line and the swatch grid.
    void addBookBrowser(QVBoxLayout* column) {
        ColorMode* mode = &m_;
        auto* bookRow = new QHBoxLayout;
        bookRow->setSpacing(8);
        auto* popup = new QComboBox;
        popup->setObjectName(QStringLiteral("colorBookPopup"));
        QObject::connect(popup, &QComboBox::currentIndexChanged, mode, [mode] { mode->colorBookChanged(); });
        auto* search = new QLineEdit;
        search->setObjectName(QStringLiteral("colorBookSearch"));
        search->setPlaceholderText(trColor("Search by name or HEX"));
        QObject::connect(search, &QLineEdit::returnPressed, mode, [mode] { mode->colorBookChanged(); });
        QPushButton* importBook = button(trColor("Import a color book…"), QStringLiteral("colorImportBook"),
                                         &ColorMode::colorImportBook);
        importBook->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        bookRow->addWidget(popup, 1);
        bookRow->addWidget(search, 1);
        bookRow->addWidget(importBook);
        column->addLayout(bookRow);
        m_.colorBookPopup = popup;
        m_.colorBookSearch = search;

        auto* nearest = new QLabel;
        nearest->setObjectName(QStringLiteral("colorNearestLabel"));
        nearest->setFont(calcFont(11));
        nearest->setForegroundRole(QPalette::PlaceholderText);
        column->addWidget(nearest, 0, Qt::AlignLeft);
        m_.colorNearestLabel = nearest;
        column->addWidget(swatchGrid(), 1);
    }

    QScrollArea* swatchGrid() {
        auto* scroll = new QScrollArea;
        scroll->setObjectName(QStringLiteral("colorBookScroll"));
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        scroll->setMinimumHeight(96);
        scroll->setWidgetResizable(true);
        scroll->viewport()->setAutoFillBackground(false);
        auto* grid = new QWidget;
        grid->setObjectName(QStringLiteral("colorBookGrid"));
        grid->setAutoFillBackground(false);
        auto* gridBox = new QVBoxLayout(grid);
        gridBox->setContentsMargins(0, 0, 0, 0);
        gridBox->setSpacing(4);
        gridBox->setAlignment(Qt::AlignTop | Qt::AlignLeft);
        scroll->setWidget(grid);
        scroll->viewport()->installEventFilter(&m_); // the grid follows the viewport's width
        m_.colorBookGrid = grid;
        m_.colorBookScroll = scroll;
        return scroll;
    }

    // The memory's header with its load, save, add and clear buttons, and the memory rows.
    void addMemory(QVBoxLayout* column) {
        auto* header = new QHBoxLayout;
        header->setSpacing(6);
        header->addWidget(secondaryLabel(trColor("Memory"), 11, true));
        header->addStretch(1);
        QPushButton* load = symbolButton(QStringLiteral("square.and.arrow.up"), QStringLiteral("⤒"),
                                         trColor("Load palette…"));
        load->setObjectName(QStringLiteral("colorImportPalette"));
        QPushButton* save = symbolButton(QStringLiteral("square.and.arrow.down"), QStringLiteral("⤓"),
                                         trColor("Save palette…"));
        save->setObjectName(QStringLiteral("colorExportPalette"));
        auto* plus = new QPushButton(glyphOr(QStringLiteral("＋"), QStringLiteral("+")));
        plus->setObjectName(QStringLiteral("colorSaveCurrent"));
        plus->setToolTip(trColor("Save color"));
        plus->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        auto* clear = new QPushButton(glyphOr(QStringLiteral("✕"), QStringLiteral("x")));
        clear->setObjectName(QStringLiteral("colorClearMemory"));
        clear->setToolTip(trColor("Clear memory"));
        clear->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        ColorMode* mode = &m_;
        const std::pair<QPushButton*, void (ColorMode::*)()> actions[] = {
            {load, &ColorMode::colorImportPalette},
            {save, &ColorMode::colorExportPalette},
            {plus, &ColorMode::colorSaveCurrent},
            {clear, &ColorMode::colorClearMemory}};
        for (const auto& [b, action] : actions) {
            QObject::connect(b, &QPushButton::clicked, mode, [mode, action = action] { (mode->*action)(); });
            b->setFixedWidth(30);
            header->addWidget(b);
        }
        column->addLayout(header);
        auto* memoryHolder = new QWidget;
        memoryHolder->setObjectName(QStringLiteral("colorMemoryStack"));
        auto* memoryStack = new QVBoxLayout(memoryHolder);
        memoryStack->setContentsMargins(0, 0, 0, 0);
        memoryStack->setSpacing(4);
        memoryStack->setAlignment(Qt::AlignTop | Qt::AlignLeft);
        column->addWidget(memoryHolder);
        m_.colorMemoryStack = memoryStack;
        m_.colorMemory = ColorMemory::load(m_.defaults());
    }

    // The body scrolls when the window is too small for the mode: a mode switch keeps the
    // window's place and size, so the mode buttons stay under the pointer.
    static QScrollArea* scrolling(QWidget* content) {
        auto* outer = new QScrollArea;
        outer->setObjectName(QStringLiteral("colorBodyScroll"));
        outer->setFrameShape(QFrame::NoFrame);
        outer->setWidgetResizable(true);
        outer->setWidget(content);
        return outer;
    }

    ColorMode& m_;
};

} // namespace

void ColorMode::buildColorBody(QWidget* body) {
    ColorBody(*this).build(body);
}

// ---------------------------------------------------------------- current colour

void ColorMode::refreshColor(bool updateSliders, bool updateHex) {
    const Color c = currentColor.toRGB();
    const auto ch = channels(c);
    if (colorSwatch) colorSwatch->refreshSkin();
    if (updateSliders) {
        QPointer<QSlider> sliders[] = {colorRSlider, colorGSlider, colorBSlider};
        for (int i = 0; i < 3; ++i)
            if (sliders[i]) {
                const QSignalBlocker block(sliders[i].data());
                sliders[i]->setValue(ch[i] * sliderSteps);
            }
    }
    QPointer<QLabel> values[] = {colorRVal, colorGVal, colorBVal};
    for (int i = 0; i < 3; ++i)
        if (values[i]) values[i]->setText(QString::number(ch[i]));
    if (updateHex && colorHexField) colorHexField->setText(hexString(c));
    if (colorRGBLabel)
        colorRGBLabel->setText(QStringLiteral("RGB   %1, %2, %3").arg(ch[0]).arg(ch[1]).arg(ch[2]));
    if (colorHSBLabel) {
        const HSB v = hsb(c);
        colorHSBLabel->setText(QStringLiteral("HSB   %1°, %2%, %3%")
                                   .arg(std::lround(v.hue * 360))
                                   .arg(std::lround(v.saturation * 100))
                                   .arg(std::lround(v.brightness * 100)));
    }
    if (colorWheel) colorWheel->setColor(currentColor);
    if (colorSquare) colorSquare->setColor(currentColor);
    updateNearestColorLabel();
}

void ColorMode::setCurrentColor(const Color& color, bool updateSliders, bool updateHex) {
    currentColor = color;
    refreshColor(updateSliders, updateHex);
}

void ColorMode::colorSliderChanged() {
    if (!colorRSlider || !colorGSlider || !colorBSlider) return;
    const double d = 255.0 * sliderSteps;
    setCurrentColor(
        Color::rgb(colorRSlider->value() / d, colorGSlider->value() / d, colorBSlider->value() / d), false,
        true);
}

void ColorMode::colorHexEntered() {
    if (!colorHexField) return;
    if (const auto c = colorFromHex(colorHexField->text()))
        setCurrentColor(*c, true, false);
    else
        refreshColor(false, true);
}

void ColorMode::pickHue(double hue) {
    HSB v = hsb(currentColor);
    if (v.saturation < 0.05) v.saturation = 1;
    if (v.brightness < 0.05) v.brightness = 1;
    setCurrentColor(colorFromHSB(hue, v.saturation, v.brightness));
}

void ColorMode::pickSaturationBrightness(double saturation, double brightness) {
    setCurrentColor(colorFromHSB(hsb(currentColor).hue, saturation, brightness));
}

namespace {
// The one shared colour panel of the process; it reports to the window that opened it last.
QPointer<QColorDialog>& sharedPanel() {
    static QPointer<QColorDialog> panel;
    return panel;
}
} // namespace

void ColorMode::colorOpenPanel() {
    QPointer<QColorDialog>& panel = sharedPanel();
    if (!panel) {
        panel = new QColorDialog;
        panel->setAttribute(Qt::WA_DeleteOnClose);
        panel->setOption(QColorDialog::NoButtons);
        panel->setWindowTitle(trColor("Colors"));
    }
    panel->disconnect(SIGNAL(currentColorChanged(QColor)));
    {
        const QSignalBlocker block(panel.data());
        panel->setCurrentColor(qcolor(currentColor));
    }
    connect(panel.data(), &QColorDialog::currentColorChanged, this,
            [this](const QColor& c) { colorPanelChanged(c); });
    panel->show();
    panel->raise();
    panel->activateWindow();
}

void ColorMode::colorPanelChanged(const QColor& color) {
    const QColor rgb = color.toRgb();
    if (!rgb.isValid()) return;
    setCurrentColor(Color::rgb(rgb.redF(), rgb.greenF(), rgb.blueF()));
}

void ColorMode::colorCopyHex() {
    if (auto* pasteboard = services_.pasteboard) {
        pasteboard->clearContents();
        pasteboard->setString(hexString(currentColor));
    }
}

void ColorMode::colorCopyRGB() {
    if (auto* pasteboard = services_.pasteboard) {
        const auto ch = channels(currentColor);
        pasteboard->clearContents();
        pasteboard->setString(QStringLiteral("rgb(%1, %2, %3)").arg(ch[0]).arg(ch[1]).arg(ch[2]));
    }
}

// ---------------------------------------------------------------- screen sampler

void ColorMode::colorPickScreen() {
    closeSampler();
    auto* sampler =
        new ScreenColorSampler({&screens_, services_.windowServer, services_.pointer, &app_}, this);
    screenSampler = sampler;
    const Color starting = currentColor;
    QPointer<ColorMode> self(this);
    sampler->start(
        [self](const Color& c) {
            if (self) self->setCurrentColor(c);
        },
        [self, starting, sampler](const std::optional<Color>& c) {
            if (!self) return;
            if (c) {
                self->currentColor = *c;
                self->rememberColor(*c);
            } else {
                self->currentColor = starting;
            }
            self->refreshColor(true, true);
            self->screenSampler = nullptr;
            sampler->deleteLater();
        });
}

void ColorMode::closeSampler() {
    if (!screenSampler) return;
    ScreenColorSampler* sampler = screenSampler;
    screenSampler = nullptr;
    sampler->close();
    sampler->onLive = nullptr;
    sampler->onDone = nullptr;
    sampler->deleteLater();
}

// ---------------------------------------------------------------- memory

void ColorMode::rebuildColorMemory() {
    if (!colorMemoryStack) return;
    QVBoxLayout* stack = colorMemoryStack;
    while (QLayoutItem* item = stack->takeAt(0)) {
        if (QLayout* row = item->layout()) {
            while (QLayoutItem* cell = row->takeAt(0)) {
                delete cell->widget();
                delete cell;
            }
        }
        delete item->widget();
        delete item;
    }
    QHBoxLayout* row = nullptr;
    const int shown = std::min<int>(ColorMemory::limit, int(colorMemory.size()));
    for (int i = 0; i < shown; ++i) {
        if (i % 10 == 0) {
            row = new QHBoxLayout;
            row->setSpacing(4);
            row->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            stack->addLayout(row);
        }
        const QString entry = colorMemory[i];
        const auto c = colorFromHex(entry);
        CalcSkinnedButton* b = swatchButton(c ? qcolor(*c) : QColor(Qt::gray), 5);
        b->setObjectName(QStringLiteral("colorMemory%1").arg(i));
        b->setToolTip(entry);
        connect(b, &QPushButton::clicked, this, [this, i] { colorRecall(i); });
        row->addWidget(b);
    }
}

void ColorMode::rememberColor(const Color& color) {
    colorMemory = ColorMemory::remember(defaults(), color);
    rebuildColorMemory();
}

void ColorMode::colorSaveCurrent() {
    rememberColor(currentColor);
}

void ColorMode::colorClearMemory() {
    colorMemory = ColorMemory::clear(defaults());
    rebuildColorMemory();
}

void ColorMode::colorRecall(int index) {
    if (index < 0 || index >= colorMemory.size()) return;
    if (const auto c = colorFromHex(colorMemory[index])) setCurrentColor(*c);
}

void ColorMode::colorExportPalette() {
    auto& dialogs = window_.dialogs();
    // Another window may have remembered colours since this one last read the memory.
    colorMemory = ColorMemory::load(defaults());
    rebuildColorMemory();
    if (colorMemory.isEmpty()) {
        dialogs.beep();
        return;
    }
    const QDateTime now = scheduler_.currentDateTime();
    const QString path =
        dialogs.saveFile(parentWindow(), ColorPalette::proposedFileName(now),
                         trColor("Extension .md saves a readable table, any other saves JSON"));
    if (path.isEmpty()) return;
    const QString text = ColorPalette::isMarkdownPath(path) ? ColorPalette::markdownText(colorMemory, now)
                                                            : ColorPalette::jsonText(colorMemory);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit())
        dialogs.warn(parentWindow(), file.errorString());
}

void ColorMode::colorImportPalette() {
    const QString path = dialogs_->openPalette(parentWindow());
    if (path.isEmpty()) return;
    const auto text = ColorPalette::readFile(path);
    if (!text) return;
    const QStringList loaded = ColorPalette::parse(*text);
    if (loaded.isEmpty()) {
        dialogs_->alert(parentWindow(), trColor("No colors found in the file"), QString());
        return;
    }
    auto choice = ColorMemory::LoadChoice::Replace;
    if (!ColorMemory::load(defaults()).isEmpty()) {
        const int answer = dialogs_->replaceOrAdd(parentWindow());
        if (answer != 0 && answer != 1) return;
        choice = answer == 0 ? ColorMemory::LoadChoice::Replace : ColorMemory::LoadChoice::Add;
    }
    colorMemory = ColorMemory::loadPalette(defaults(), loaded, choice);
    rebuildColorMemory();
}

// ---------------------------------------------------------------- book browser

void ColorMode::reloadColorBooks() {
    colorBooks = ColorCatalog::books();
    if (colorBookPopup) {
        const int selected = colorBookPopup->currentIndex();
        const QString title = selected >= 0 ? colorBookPopup->itemText(selected) : QString();
        const QSignalBlocker block(colorBookPopup.data());
        colorBookPopup->clear();
        for (const ColorCatalog::Book& b : colorBooks)
            colorBookPopup->addItem(b.title);
        if (selected >= 0) {
            const int again = colorBookPopup->findText(title, Qt::MatchExactly);
            if (again >= 0) colorBookPopup->setCurrentIndex(again);
        }
    }
    rebuildColorBookGrid();
}

QList<ColorCatalog::Entry> ColorMode::shownBookEntries() const {
    const int chosen = colorBookPopup ? std::max(colorBookPopup->currentIndex(), 0) : 0;
    if (chosen >= colorBooks.size()) return {};
    const QString query = colorBookSearch ? trimBlanks(colorBookSearch->text()).toLower() : QString();
    QList<ColorCatalog::Entry> out;
    for (const ColorCatalog::Entry& e : colorBooks[chosen].entries) {
        if (!query.isEmpty() && !e.name.toLower().contains(query) &&
            !hexString(e.color).toLower().contains(query))
            continue;
        out.append(e);
        if (out.size() == gridLimit) break;
    }
    return out;
}

void ColorMode::rebuildColorBookGrid() {
    if (!colorBookGrid || !colorBookPopup) return;
    auto* box = static_cast<QVBoxLayout*>(colorBookGrid->layout());
    while (QLayoutItem* item = box->takeAt(0)) {
        if (QLayout* row = item->layout())
            while (QLayoutItem* cell = row->takeAt(0)) {
                delete cell->widget();
                delete cell;
            }
        delete item->widget();
        delete item;
    }
    const int chosen = std::max(colorBookPopup->currentIndex(), 0);
    if (chosen >= colorBooks.size()) return;
    const QList<ColorCatalog::Entry> shown = shownBookEntries();
    const int perRow = swatchesPerRow();
    lastSwatchesPerRow_ = perRow;
    QHBoxLayout* row = nullptr;
    for (int i = 0; i < shown.size(); ++i) {
        if (i % perRow == 0) {
            row = new QHBoxLayout;
            row->setSpacing(4);
            row->setAlignment(Qt::AlignLeft);
            box->addLayout(row);
        }
        const ColorCatalog::Entry& e = shown[i];
        const QString hex = hexString(e.color);
        CalcSkinnedButton* b = swatchButton(qcolor(e.color), 4);
        b->setToolTip(e.name + QStringLiteral("   ") + hex);
        b->setProperty("identifier", hex);
        b->setObjectName(QStringLiteral("colorBookSwatch"));
        connect(b, &QPushButton::clicked, this, [this, hex] { colorBookPicked(hex); });
        row->addWidget(b);
    }
    updateNearestColorLabel();
}

int ColorMode::swatchesPerRow() const {
    if (!colorBookScroll) return 12;
    const int w = colorBookScroll->viewport()->width() - 4;
    if (w <= 22) return 12;
    return std::max(1, (w + 4) / 26);
}

void ColorMode::colorGridResized() {
    if (swatchesPerRow() != lastSwatchesPerRow_) rebuildColorBookGrid();
}

void ColorMode::updateNearestColorLabel() {
    if (!colorBookPopup || !colorNearestLabel) return;
    const int chosen = std::max(colorBookPopup->currentIndex(), 0);
    if (chosen < colorBooks.size())
        if (const auto e = ColorCatalog::nearest(currentColor, colorBooks[chosen].entries)) {
            colorNearestLabel->setText(trColor("Nearest:") + QStringLiteral(" ") + e->name +
                                       QStringLiteral("   ") + hexString(e->color));
            return;
        }
    colorNearestLabel->clear();
}

void ColorMode::colorBookChanged() {
    rebuildColorBookGrid();
}

void ColorMode::colorBookPicked(const QString& hex) {
    if (const auto c = ColorCatalog::color(hex)) setCurrentColor(*c);
}

void ColorMode::colorImportBook() {
    const QString path = dialogs_->openBook(parentWindow());
    if (path.isEmpty()) return;
    const auto book = ColorCatalog::importBook(path);
    if (!book) {
        dialogs_->alert(parentWindow(), trColor("Could not read the color book"),
                        trColor("Expected «name,#RRGGBB» per line, or JSON with name/hex fields."));
        return;
    }
    reloadColorBooks();
    if (colorBookPopup) {
        // Imported books come last, so a folder book of the same title is not chosen instead.
        for (int i = colorBookPopup->count() - 1; i >= 0; --i)
            if (colorBookPopup->itemText(i) == book->title) {
                colorBookPopup->setCurrentIndex(i);
                break;
            }
    }
    rebuildColorBookGrid();
}

} // namespace tovrika
