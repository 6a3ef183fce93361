#include "calculator/window/CalculatorWindowController.h"
#include "app/Settings.h"
#include "app/SystemTheme.h"
#include "calculator/window/CalculatorTheme.h"
#include "calculator/window/DraggableSegmentedControl.h"
#include "calculator/window/FormulaInput.h"
#include "calculator/window/KeypadKeys.h"
#include "calculator/window/VatRate.h"
#include "calculator/window/WindowPlacement.h"
#include "platform/ApplicationHost.h"
#include "platform/Bundle.h"
#include "platform/Defaults.h"
#include "platform/Log.h"
#include "platform/Screens.h"
#include "platform/Scheduler.h"
#include "platform/Services.h"
#include "platform/Workspace.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QScreen>
#include <QScrollArea>
#include <QStringDecoder>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace tovrika {

namespace {

platform::Defaults& defaults() { return platform::service<platform::Defaults>(); }

bool isKeypadMode(CalcMode m) {
    return m == CalcMode::simple || m == CalcMode::engineering || m == CalcMode::accounting;
}

KeypadLayout layoutFor(CalcMode m) {
    if (m == CalcMode::engineering) return KeypadLayout::engineering;
    if (m == CalcMode::accounting) return KeypadLayout::accounting;
    return KeypadLayout::simple;
}

// The window: closing it ends its controller.
class CalculatorWindow : public QMainWindow {
public:
    explicit CalculatorWindow(CalculatorWindowController* owner) : owner_(owner) {}

protected:
    void closeEvent(QCloseEvent* event) override {
        event->accept();
        if (owner_) owner_->windowWillClose();
    }

private:
    QPointer<CalculatorWindowController> owner_;
};

// A label that cuts long text at its head, so the last digits stay visible.
class HeadTruncatingLabel : public QLabel {
public:
    using QLabel::QLabel;
    QSize minimumSizeHint() const override { return QSize(20, QLabel::minimumSizeHint().height()); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setPen(palette().color(foregroundRole()));
        p.setFont(font());
        const QString shown = fontMetrics().elidedText(text(), Qt::ElideLeft, width());
        p.drawText(rect(), int(alignment()), shown);
    }
};

// A borderless, right-aligned text button in the palette's colours (history rows).
class PlainTextButton : public QAbstractButton {
public:
    PlainTextButton(const QString& text, QPalette::ColorRole role, QWidget* parent = nullptr)
        : QAbstractButton(parent), role_(role) {
        setText(text);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override {
        return QSize(fontMetrics().horizontalAdvance(text()) + 2, fontMetrics().height() + 2);
    }
    QSize minimumSizeHint() const override { return QSize(10, fontMetrics().height() + 2); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QColor c = palette().color(role_);
        if (isDown()) c = palette().color(QPalette::Highlight);
        p.setPen(c);
        p.setFont(font());
        const QString shown = fontMetrics().elidedText(text(), Qt::ElideLeft, width());
        p.drawText(rect(), Qt::AlignRight | Qt::AlignVCenter, shown);
    }

private:
    QPalette::ColorRole role_;
};

QFont fontOf(double points, QFont::Weight weight = QFont::Normal, bool fixed = false) {
    QFont f = fixed ? QFontDatabase::systemFont(QFontDatabase::FixedFont) : QApplication::font();
    f.setPointSizeF(points);
    f.setWeight(weight);
    return f;
}

// The theme button's face: a half-filled circle, a sun or a moon.
QIcon themeIcon(CalcTheme theme, const QColor& tint) {
    const int size = 32;
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(tint, 2.4));
    p.setBrush(Qt::NoBrush);
    const QPointF c(size / 2.0, size / 2.0);
    switch (theme) {
    case CalcTheme::system: {
        const QRectF r(c.x() - 11, c.y() - 11, 22, 22);
        p.drawEllipse(r);
        QPainterPath half;
        half.moveTo(c);
        half.arcTo(r, 90, 180);
        half.closeSubpath();
        p.fillPath(half, tint);
        break;
    }
    case CalcTheme::light: {
        p.setBrush(tint);
        p.drawEllipse(c, 6.5, 6.5);
        for (int i = 0; i < 8; ++i) {
            const double a = i * M_PI / 4;
            p.drawLine(QPointF(c.x() + 10 * std::cos(a), c.y() + 10 * std::sin(a)),
                       QPointF(c.x() + 14 * std::cos(a), c.y() + 14 * std::sin(a)));
        }
        break;
    }
    case CalcTheme::dark: {
        QPainterPath moon;
        moon.addEllipse(c, 12, 12);
        QPainterPath bite;
        bite.addEllipse(QPointF(c.x() + 7, c.y() - 6), 10, 10);
        p.fillPath(moon.subtracted(bite), tint);
        break;
    }
    }
    return QIcon(pm);
}

QString themeSymbol(CalcTheme theme) {
    switch (theme) {
    case CalcTheme::system: return QStringLiteral("circle.lefthalf.filled");
    case CalcTheme::light: return QStringLiteral("sun.max.fill");
    case CalcTheme::dark: return QStringLiteral("moon.fill");
    }
    return {};
}

bool isTextObject(QWidget* w) {
    return qobject_cast<QLineEdit*>(w) || qobject_cast<QTextEdit*>(w) || qobject_cast<QPlainTextEdit*>(w) ||
           qobject_cast<QAbstractSpinBox*>(w);
}

// The keypad key of a key-down. X11 key codes give the key's position whatever the layout;
// without them (offscreen) the Qt key stands for the US character.
std::optional<QString> keypadKeyFor(const QKeyEvent* e) {
    std::optional<int> code;
    if (e->nativeScanCode() != 0) code = FormulaInput::virtualKeyCodeForX11(e->nativeScanCode());
    if (!code) {
        switch (e->key()) {
        case Qt::Key_Return: code = 36; break;
        case Qt::Key_Enter: code = 76; break;
        case Qt::Key_Backspace: code = 51; break;
        case Qt::Key_Escape: code = 53; break;
        default: break;
        }
    }
    QString chars;
    if (e->key() >= 0x20 && e->key() <= 0x7e) chars = QChar(e->key()).toLower();
    else chars = e->text();
    return FormulaInput::keypadKey(code, e->modifiers().testFlag(Qt::ShiftModifier), chars);
}

} // namespace

// ---------------------------------------------------------------- process-wide

bool CalculatorWindowController::standalone = false;
std::function<std::optional<QRectF>(const QString&)> CalculatorWindowController::trayButtonScreenRect;
std::function<void(QMainWindow*)> CalculatorWindowController::menuInstaller;
std::function<void(const QString&)> CalculatorWindowController::openGraphWindow;

std::vector<CalculatorWindowController*>& CalculatorWindowController::openControllers() {
    static std::vector<CalculatorWindowController*> list;
    return list;
}

CalculatorWindowController::Dialogs& CalculatorWindowController::dialogs() {
    static Dialogs d{
        [](QWidget* parent, const QString& proposed, const QString& message) {
            QFileDialog dialog(parent, message);
            dialog.setAcceptMode(QFileDialog::AcceptSave);
            dialog.selectFile(QDir(QDir::homePath()).filePath(proposed));
            return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()
                       ? dialog.selectedFiles().first()
                       : QString();
        },
        [](QWidget* parent) { return QFileDialog::getOpenFileName(parent, tr("Load history…")); },
        [](QWidget* parent) {
            QMessageBox box(parent);
            box.setText(tr("Load history"));
            box.setInformativeText(tr("The current history is not empty. Replace it or add the loaded entries?"));
            auto* replace = box.addButton(tr("Replace"), QMessageBox::AcceptRole);
            auto* add = box.addButton(tr("Add"), QMessageBox::ActionRole);
            box.addButton(tr("Cancel"), QMessageBox::RejectRole);
            box.exec();
            return box.clickedButton() == replace ? 0 : box.clickedButton() == add ? 1 : 2;
        },
        [](QWidget* parent, const QString& message) { QMessageBox::warning(parent, QString(), message); },
        [] { QApplication::beep(); },
    };
    return d;
}

std::optional<QString> CalculatorWindowController::calculatorAppURL() {
    QStringList candidates;
    if (auto* bundle = platform::services().find<platform::Bundle>(); bundle && !bundle->bundlePath().isEmpty())
        candidates << QFileInfo(bundle->bundlePath()).absolutePath() + "/Ostrevan Calculator.app";
    candidates << QStringLiteral("/Applications/Ostrevan Calculator.app");
    for (const QString& c : candidates)
        if (QFileInfo::exists(c)) return c;
    return std::nullopt;
}

void CalculatorWindowController::openOrFocus() {
    if (!standalone) {
        if (auto app = calculatorAppURL()) {
            if (platform::service<platform::Workspace>().openApplication(*app)) return;
            // Opening nothing at all would leave the click unanswered: say so and open one here.
            platform::log("Tovrika calculator: could not launch " + *app + ", opening the calculator in-process");
        }
    }
    auto& list = openControllers();
    if (!list.empty() && list.back()->window()) {
        platform::service<platform::ApplicationHost>().activate();
        QMainWindow* w = list.back()->window();
        if (w->isMinimized()) w->showNormal();
        w->show();
        w->raise();
        w->activateWindow();
        return;
    }
    openNew();
}

CalculatorWindowController* CalculatorWindowController::openNew() {
    auto* c = new CalculatorWindowController();
    openControllers().push_back(c);
    QMainWindow* w = c->window();
    const auto& screens = platform::service<platform::Screens>();
    if (const auto primary = screens.primary()) {
        std::optional<QRectF> tray;
        if (!standalone && trayButtonScreenRect) tray = trayButtonScreenRect(QStringLiteral("shortcut:calculator"));
        const QRectF frame = WindowPlacement::newWindowFrame(primary->visibleFrame, QSizeF(w->size()),
                                                             int(openControllers().size()), standalone, tray);
        w->setGeometry(screens.coordinateSpace().globalToQt(frame).toRect());
    }
    platform::service<platform::ApplicationHost>().activate();
    w->show();
    w->raise();
    w->activateWindow();
    return c;
}

// ---------------------------------------------------------------- construction

CalculatorWindowController::CalculatorWindowController() {
    auto* w = new CalculatorWindow(this);
    window_ = w;
    w->setWindowTitle(QStringLiteral("Ostrevan Calculator"));
    w->resize(640, 600);
    w->setMinimumSize(200, 280);
    CalcSkin::applyTheme(w, Settings::shared().calculatorTheme());

    keypad.onHistoryEntry = [this](const HistoryEntry& e) { addHistoryEntry(e); };
    keypad.onRefresh = [this] { refreshDisplay(); };
    keypad.onMirror = [this] { mirrorToFormulaField(); };
    keypad.onGraphKey = [] {
        if (openGraphWindow) openGraphWindow(QStringLiteral("sin(x)"));
    };
    keypad.onDegreesToggled = [this](bool degrees) {
        if (degButton_) degButton_->setText(degrees ? QStringLiteral("Deg") : QStringLiteral("Rad"));
    };
    keypad.vatRate = [this] { return vatRate(); };

    displayField_ = new HeadTruncatingLabel(QStringLiteral("0"));
    memoryLabel_ = new QLabel;

    if (menuInstaller) menuInstaller(w);
    installSkinToggle();
    if (auto* center = platform::services().find<platform::DistributedNotifications>())
        themeObserver_ = center->addObserver(SystemTheme::themeChanged,
                                             [this](const QString&, const QString&, const QVariantMap&) {
                                                 systemAppearanceChanged();
                                             });
    history = CalculationHistory::load(defaults());
    rows_.load(defaults());
    mode = ModeRows::lastMode(defaults());
    buildChrome();
    rebuildBody();
    installKeyMonitor();
}

CalculatorWindowController::~CalculatorWindowController() {
    if (keyMonitorInstalled_ && qApp) qApp->removeEventFilter(this);
    if (themeObserver_)
        if (auto* center = platform::services().find<platform::DistributedNotifications>())
            center->removeObserver(themeObserver_);
    auto& list = openControllers();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    if (displayField_ && !displayField_->parent()) delete displayField_;
    if (memoryLabel_ && !memoryLabel_->parent()) delete memoryLabel_;
    delete window_.data();
}

void CalculatorWindowController::buildChrome() {
    auto* root = new QWidget;
    auto* column = new QVBoxLayout(root);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The title strip carries the theme button at its right end.
    auto* titleStrip = new QHBoxLayout;
    titleStrip->setContentsMargins(0, 0, 4, 0);
    titleStrip->addStretch(1);
    if (titleAccessory_) titleStrip->addWidget(titleAccessory_);
    column->addLayout(titleStrip);

    auto* zone = new CalcSkinnedView;
    zone->setObjectName(QStringLiteral("modeZone"));
    zone->applySkin = [](CalcLayer& layer) {
        layer.background = CalcSkin::zoneBackground().current();
        layer.border = CalcSkin::zoneBorder().current();
        layer.cornerRadius = 10;
        layer.borderWidth = 1;
    };
    zone->refreshSkin();
    auto* rowsBox = new QVBoxLayout(zone);
    rowsBox->setContentsMargins(8, 8, 8, 8);
    rowsBox->setSpacing(6);
    auto makeRow = [this](int row) {
        auto* seg = new DraggableSegmentedControl;
        seg->owner = this;
        seg->row = row;
        QStringList labels;
        for (CalcMode m : rows_.row(row)) labels << calcModeTitle(m);
        seg->setLabels(labels);
        seg->action = [this](DraggableSegmentedControl* s) { selectMode(s); };
        return seg;
    };
    segTop_ = makeRow(0);
    segBottom_ = makeRow(1);
    rowsBox->addWidget(segTop_);
    rowsBox->addWidget(segBottom_);
    syncModeSegments();

    auto* zoneRow = new QHBoxLayout;
    zoneRow->setContentsMargins(10, 0, 10, 10);
    zoneRow->addWidget(zone);
    column->addLayout(zoneRow);

    body_ = new QWidget;
    body_->setObjectName(QStringLiteral("body"));
    auto* bodyLayout = new QVBoxLayout(body_);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(0);
    column->addWidget(body_, 1);
    window_->setCentralWidget(root);
}

// ---------------------------------------------------------------- mode rows

void CalculatorWindowController::syncModeSegments() {
    if (!segTop_ || !segBottom_) return;
    const auto slot = rows_.slotOf(mode);
    if (!slot) return;
    segTop_->setSelectedSegment(slot->row == 0 ? slot->index : -1);
    segBottom_->setSelectedSegment(slot->row == 1 ? slot->index : -1);
}

void CalculatorWindowController::selectMode(DraggableSegmentedControl* sender) {
    const auto& list = rows_.row(sender->row);
    const int i = sender->selectedSegment();
    if (i < 0 || i >= list.size()) return;
    mode = list[i];
    ModeRows::storeLastMode(defaults(), mode);
    syncModeSegments();
    rebuildBody();
}

std::optional<ModeSlot> CalculatorWindowController::modeSlot(const QPointF& windowPoint) const {
    for (DraggableSegmentedControl* seg : {segTop_, segBottom_}) {
        if (!seg) continue;
        const QPointF local = seg->mapFrom(window_, windowPoint);
        if (auto i = seg->segmentIndex(local)) return ModeSlot{seg->row, *i};
    }
    return std::nullopt;
}

void CalculatorWindowController::dropModeSlot(ModeSlot from, ModeSlot to) {
    if (!rows_.swap(from, to)) return;
    rows_.save(defaults());
    for (DraggableSegmentedControl* seg : {segTop_, segBottom_})
        for (int i = 0; i < seg->segmentCount(); ++i) seg->setLabel(i, calcModeTitle(rows_.row(seg->row)[i]));
    syncModeSegments();
}

void CalculatorWindowController::rebuildBody() {
    if (!body_) return;
    // The display and the indicator line belong to the window; only the rest is rebuilt.
    displayField_->setParent(nullptr);
    memoryLabel_->setParent(nullptr);
    QLayout* layout = body_->layout();
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    formulaField_.clear();
    vatField_.clear();
    degButton_.clear();
    keyGrid_.clear();
    historyPanelStack_.clear();
    if (isKeypadMode(mode)) {
        keypad.layout = layoutFor(mode);
        buildCalcBody();
    } else {
        // Modes built elsewhere show an empty body until they are.
        layout->addWidget(new QWidget);
    }
}

// ---------------------------------------------------------------- keypad body

namespace {

CalcSkinnedButton* makeKeyButton(const QString& key, CalculatorWindowController* owner) {
    auto* b = new CalcSkinnedButton;
    const QString label = KeypadKeys::keyLabel(key);
    b->setText(label);
    b->setObjectName(key);
    if (auto tip = KeypadKeys::keyTip(key)) b->setToolTip(*tip);
    b->setFocusPolicy(Qt::NoFocus);
    b->applySkin = [](CalcLayer& layer) {
        layer.background = CalcSkin::keyBackground().current();
        layer.border = CalcSkin::keyBorder().current();
        layer.cornerRadius = 8;
        layer.borderWidth = 1;
    };
    b->refreshSkin();
    b->accentTitle = KeypadKeys::isAccentLabel(label);
    b->titlePointSize = 17;
    b->setMinimumSize(22, 18);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    QObject::connect(b, &QAbstractButton::clicked, owner, [owner, b] { owner->press(b); });
    return b;
}

QToolButton* historyToolButton(const QString& title, const QString& iconName, const QString& text) {
    auto* b = new QToolButton;
    const QIcon icon = QIcon::fromTheme(iconName);
    if (icon.isNull()) b->setText(title);
    else b->setIcon(icon);
    b->setToolTip(text);
    b->setAccessibleDescription(text);
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoRaise(false);
    b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    b->setFixedHeight(22);
    return b;
}

} // namespace

void CalculatorWindowController::buildCalcBody() {
    const bool accounting = mode == CalcMode::accounting;

    displayField_->setFont(fontOf(32));
    displayField_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    displayField_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    displayField_->setObjectName(QStringLiteral("displayField"));
    memoryLabel_->setFont(fontOf(11, QFont::DemiBold));
    memoryLabel_->setForegroundRole(QPalette::PlaceholderText);
    memoryLabel_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    memoryLabel_->setObjectName(QStringLiteral("memoryLabel"));

    auto* content = new QWidget;
    auto* split = new QHBoxLayout(content);
    split->setContentsMargins(0, 0, 0, 0);
    split->setSpacing(0);

    // Left column: top stack and key grid.
    auto* left = new QWidget;
    auto* leftBox = new QVBoxLayout(left);
    leftBox->setContentsMargins(0, 6, 0, 12);
    leftBox->setSpacing(8);

    auto* top = new QVBoxLayout;
    top->setSpacing(4);
    top->setContentsMargins(16, 0, 12, 0);
    if (accounting) {
        auto* vatRow = new QHBoxLayout;
        vatRow->setSpacing(6);
        auto* vatLabel = new QLabel(tr("VAT rate, %"));
        vatLabel->setFont(fontOf(11));
        vatLabel->setForegroundRole(QPalette::PlaceholderText);
        auto* field = new QLineEdit(VatRate::trimmedRate(vatRate()));
        field->setObjectName(QStringLiteral("vatField"));
        field->setFont(fontOf(12));
        field->setAlignment(Qt::AlignRight);
        field->setFixedWidth(54);
        field->setFixedHeight(22);
        field->setFocusPolicy(Qt::ClickFocus);
        connect(field, &QLineEdit::editingFinished, this, [this] { vatRateChanged(); });
        vatRow->addWidget(vatLabel);
        vatRow->addWidget(field);
        vatRow->addStretch(1);
        vatField_ = field;
        top->addLayout(vatRow);
    }
    auto* formula = new QLineEdit;
    formula->setObjectName(QStringLiteral("formulaField"));
    formula->setFont(fontOf(13, QFont::Normal, true));
    formula->setPlaceholderText(accounting ? tr("e.g. 1000*1.2 + 15.50")
                                : mode == CalcMode::engineering ? tr("e.g. 2+3*sin(pi/4)")
                                                                : tr("e.g. 2+3*4"));
    formula->setFocusPolicy(Qt::ClickFocus);
    connect(formula, &QLineEdit::returnPressed, this, [this] { formulaEntered(); });
    formulaField_ = formula;
    top->addWidget(formula);
    top->addWidget(memoryLabel_);
    top->addWidget(displayField_);
    leftBox->addLayout(top);

    auto* grid = new QWidget;
    grid->setObjectName(QStringLiteral("keyGrid"));
    auto* gridBox = new QVBoxLayout(grid);
    gridBox->setContentsMargins(12, 0, 12, 0);
    gridBox->setSpacing(6);
    for (const QStringList& keys : KeypadKeys::rows(keypad.layout)) {
        auto* row = new QHBoxLayout;
        row->setSpacing(6);
        for (const QString& key : keys) {
            CalcSkinnedButton* b = makeKeyButton(key, this);
            if (key == "Deg") degButton_ = b;
            row->addWidget(b, 1);
        }
        gridBox->addLayout(row, 1);
    }
    keyGrid_ = grid;
    leftBox->addWidget(grid, 1);
    split->addWidget(left, 1);

    // History panel.
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("historyPanel"));
    panel->setFixedWidth(116);
    auto* panelRow = new QHBoxLayout(panel);
    panelRow->setContentsMargins(0, 4, 0, 8);
    panelRow->setSpacing(0);
    auto* separator = new QFrame;
    separator->setFrameShape(QFrame::VLine);
    separator->setFrameShadow(QFrame::Plain);
    separator->setForegroundRole(QPalette::Mid);
    separator->setFixedWidth(1);
    panelRow->addWidget(separator);
    auto* panelBox = new QVBoxLayout;
    panelBox->setContentsMargins(8, 0, 8, 0);
    panelBox->setSpacing(6);
    auto* title = new QLabel(tr("History"));
    title->setFont(fontOf(11, QFont::Bold));
    title->setForegroundRole(QPalette::PlaceholderText);
    title->setContentsMargins(4, 0, 0, 0);
    panelBox->addWidget(title);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(4);
    auto* load = historyToolButton(QStringLiteral("⤒"), QStringLiteral("document-open"), tr("Load history…"));
    auto* save = historyToolButton(QStringLiteral("⤓"), QStringLiteral("document-save"), tr("Save history…"));
    auto* clear = historyToolButton(QStringLiteral("✕"), QStringLiteral("edit-delete"), tr("Clear history"));
    load->setObjectName(QStringLiteral("historyLoad"));
    save->setObjectName(QStringLiteral("historySave"));
    clear->setObjectName(QStringLiteral("historyClear"));
    connect(load, &QToolButton::clicked, this, [this] { importHistory(); });
    connect(save, &QToolButton::clicked, this, [this] { exportHistory(); });
    connect(clear, &QToolButton::clicked, this, [this] { clearHistory(); });
    for (auto* b : {load, save, clear}) buttons->addWidget(b, 1);
    panelBox->addLayout(buttons);
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto* list = new QWidget;
    list->setAutoFillBackground(false);
    auto* listBox = new QVBoxLayout(list);
    listBox->setContentsMargins(0, 2, 0, 0);
    listBox->setSpacing(6);
    listBox->setAlignment(Qt::AlignTop);
    scroll->setWidget(list);
    panelBox->addWidget(scroll, 1);
    historyPanelStack_ = listBox;
    panelRow->addLayout(panelBox);
    split->addWidget(panel);

    body_->layout()->addWidget(content);
    refreshDisplay();
    refreshHistoryPanel();
}

// ---------------------------------------------------------------- keypad

double CalculatorWindowController::vatRate() const { return VatRate::current(defaults()); }

void CalculatorWindowController::input(const QString& key) { keypad.input(key); }

void CalculatorWindowController::press(QAbstractButton* sender) {
    input(sender->objectName().isEmpty() ? sender->text() : sender->objectName());
}

void CalculatorWindowController::refreshDisplay() {
    if (!isKeypadMode(mode)) return;
    mirrorToFormulaField();
    displayField_->setText(KeypadCalculator::groupedForDisplay(keypad.display()));
    memoryLabel_->setText(keypad.indicatorLine());
}

void CalculatorWindowController::mirrorToFormulaField() {
    if (!formulaField_) return;
    const QString text = keypad.mirrorText();
    if (!FormulaInput::mayMirrorOver(formulaField_->text(), lastMirroredFormula)) return;
    formulaField_->setText(text);
    lastMirroredFormula = text;
    if (formulaField_->hasFocus()) formulaField_->setCursorPosition(int(text.size()));
}

void CalculatorWindowController::formulaEntered() {
    if (!formulaField_) return;
    const QString normalized = FormulaInput::normalizedExpression(formulaField_->text());
    if (normalized.isEmpty()) return;
    const QString result = consoleEvaluator.run(normalized);
    if (auto x = consoleEvaluator.lastValue) {
        keypad.setValue(*x);
        addHistoryEntry({normalized, keypad.display()});
        memoryLabel_->setText(QString());
    } else if (result.startsWith(QChar(0x26A0))) {
        memoryLabel_->setText(result);
    }
    formulaField_->clear();
}

bool CalculatorWindowController::handleKey(QKeyEvent* event) {
    const auto key = keypadKeyFor(event);
    if (!key) return false;
    input(*key);
    return true;
}

void CalculatorWindowController::vatRateChanged() {
    if (!vatField_) return;
    vatField_->setText(VatRate::commit(defaults(), vatField_->text()));
}

void CalculatorWindowController::installKeyMonitor() {
    qApp->installEventFilter(this);
    keyMonitorInstalled_ = true;
}

bool CalculatorWindowController::eventFilter(QObject* watched, QEvent* event) {
    const auto type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride) return false;
    auto* target = qobject_cast<QWidget*>(watched);
    if (!target || !window_ || target->window() != window_) return false;
    // Typing into a text field of the window goes to the field.
    if (isTextObject(target) || isTextObject(window_->focusWidget())) return false;
    if (!isKeypadMode(mode)) return false;
    auto* keyEvent = static_cast<QKeyEvent*>(event);
    if (type == QEvent::ShortcutOverride) {
        // Claim the key before the menus' shortcuts see it; it then arrives as a key press.
        if (!keypadKeyFor(keyEvent)) return false;
        event->accept();
        return true;
    }
    return handleKey(keyEvent);
}

// ---------------------------------------------------------------- history

void CalculatorWindowController::addHistoryEntry(const HistoryEntry& entry) {
    const QList<HistoryEntry> before = history;
    history.prepend(entry);
    CalculationHistory::store(defaults(), before, history);
    refreshHistoryPanel();
}

void CalculatorWindowController::refreshHistoryPanel() {
    if (!historyPanelStack_) return;
    QVBoxLayout* stack = historyPanelStack_;
    while (QLayoutItem* item = stack->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (history.isEmpty()) {
        auto* empty = new QLabel(tr("empty"));
        empty->setFont(fontOf(11));
        empty->setForegroundRole(QPalette::PlaceholderText);
        empty->setObjectName(QStringLiteral("historyEmpty"));
        stack->addWidget(empty, 0, Qt::AlignRight);
        return;
    }
    const int shown = std::min<int>(int(history.size()), CalculationHistory::panelLimit);
    for (int i = 0; i < shown; ++i) {
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("historyRow"));
        auto* box = new QVBoxLayout(row);
        box->setContentsMargins(0, 0, 0, 0);
        box->setSpacing(0);
        auto* expr = new PlainTextButton(history[i].expr + " =", QPalette::PlaceholderText);
        expr->setObjectName(QStringLiteral("historyExpression"));
        expr->setFont(fontOf(11));
        expr->setToolTip(tr("Return to this step"));
        expr->setProperty("tag", i);
        connect(expr, &QAbstractButton::clicked, this, [this, i] { recallExpression(i); });
        auto* result = new PlainTextButton(KeypadCalculator::groupedForDisplay(history[i].result), QPalette::WindowText);
        result->setObjectName(QStringLiteral("historyResult"));
        result->setFont(fontOf(14, QFont::Medium));
        result->setToolTip(tr("Recall"));
        result->setProperty("tag", i);
        connect(result, &QAbstractButton::clicked, this, [this, i] { recallHistory(i); });
        box->addWidget(expr);
        box->addWidget(result);
        stack->addWidget(row);
    }
}

void CalculatorWindowController::recallHistory(int index) {
    if (index < 0 || index >= history.size()) return;
    keypad.recallResult(history[index].result);
}

void CalculatorWindowController::recallExpression(int index) {
    if (index < 0 || index >= history.size()) return;
    if (!keypad.recallStep(history[index].expr)) keypad.recallResult(history[index].result);
}

void CalculatorWindowController::clearHistory() {
    const QList<HistoryEntry> before = history;
    history.clear();
    CalculationHistory::store(defaults(), before, history);
    refreshHistoryPanel();
}

void CalculatorWindowController::exportHistory() {
    if (history.isEmpty()) {
        dialogs().beep();
        return;
    }
    const QDateTime now = QDateTime::currentDateTime();
    const QString path = dialogs().saveFile(window_, CalculationHistory::proposedFileName(now),
                                            tr("Extension .md saves a readable table, any other saves JSON"));
    if (path.isEmpty()) return;
    const QString text = CalculationHistory::isMarkdownPath(path) ? CalculationHistory::markdownText(history, now)
                                                                  : CalculationHistory::jsonText(history);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit())
        dialogs().warn(window_, file.errorString());
}

void CalculatorWindowController::importHistory() {
    const QString path = dialogs().openFile(window_);
    if (path.isEmpty()) return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return;
    const QByteArray bytes = file.readAll();
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError()) return;
    const auto loaded = CalculationHistory::parse(text);
    if (!loaded || loaded->isEmpty()) {
        dialogs().warn(window_, tr("Could not read the history file"));
        return;
    }
    const QList<HistoryEntry> before = history;
    if (history.isEmpty()) {
        history = CalculationHistory::merged(*loaded, {}, true);
    } else {
        const int answer = dialogs().replaceOrAdd(window_);
        if (answer != 0 && answer != 1) return;
        history = CalculationHistory::merged(*loaded, history, answer == 0);
    }
    CalculationHistory::store(defaults(), before, history);
    refreshHistoryPanel();
}

// ---------------------------------------------------------------- theme

void CalculatorWindowController::installSkinToggle() {
    auto* container = new QWidget;
    container->setObjectName(QStringLiteral("titleAccessory"));
    container->setFixedSize(46, 26);
    auto* b = new QToolButton(container);
    b->setObjectName(QStringLiteral("skinToggle"));
    b->setGeometry(16, 4, 28, 22);
    b->setAutoRaise(true);
    b->setIconSize(QSize(16, 16));
    b->setFocusPolicy(Qt::NoFocus);
    connect(b, &QToolButton::clicked, this, [this] { toggleCalculatorSkin(); });
    skinToggleButton_ = b;
    refreshSkinToggleIcon();
    titleAccessory_ = container; // placed at the right end of the title strip by buildChrome()
}

void CalculatorWindowController::refreshSkinToggleIcon() {
    if (!skinToggleButton_) return;
    const CalcTheme theme = Settings::shared().calculatorTheme();
    const bool light = CalcSkin::isLight(CalcSkin::effectiveAppearance(window_));
    const QColor tint = light ? QColor(0, 0, 0, 140) : QColor(255, 255, 255, 150);
    skinToggleButton_->setIcon(themeIcon(theme, tint));
    skinToggleButton_->setProperty("symbolName", themeSymbol(theme));
    skinToggleButton_->setToolTip(calcThemeTooltip(theme));
}

void CalculatorWindowController::toggleCalculatorSkin() {
    const CalcTheme next = nextCalcTheme(Settings::shared().calculatorTheme());
    Settings::shared().setCalculatorTheme(next);
    const auto list = openControllers();
    for (CalculatorWindowController* c : list) {
        c->refreshSkinToggleIcon();
        c->applyCalculatorSkin(true);
    }
}

void CalculatorWindowController::applyCalculatorSkin(bool replayLog) {
    if (window_) CalcSkin::applyTheme(window_, Settings::shared().calculatorTheme());
    // The icon's tint follows the new appearance.
    refreshSkinToggleIcon();
}

void CalculatorWindowController::systemAppearanceChanged() {
    QPointer<CalculatorWindowController> self(this);
    platform::service<platform::Scheduler>().after(0.2, [self] {
        if (self) self->applyCalculatorSkin(true);
    });
}

// ---------------------------------------------------------------- life

void CalculatorWindowController::newWindowForTab() { openNew(); }

void CalculatorWindowController::windowWillClose() {
    if (keyMonitorInstalled_) {
        qApp->removeEventFilter(this);
        keyMonitorInstalled_ = false;
    }
    auto& list = openControllers();
    const auto before = list.size();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    if (list.size() != before) deleteLater();
}

} // namespace tovrika
