#include "calculator/window/CalculatorWindowController.h"
#include "api/TaskbarControl.h"
#include "app/Settings.h"
#include "app/SystemTheme.h"
#include "calculator/window/CalculatorSkinToggle.h"
#include "calculator/window/CalculatorTheme.h"
#include "calculator/window/CalculatorWindowServices.h"
#include "calculator/window/DraggableSegmentedControl.h"
#include "calculator/window/ModeBuilderTable.h"
#include "platform/ApplicationHost.h"
#include "platform/Defaults.h"
#include "platform/Scheduler.h"
#include "ui/MainMenu.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace tovrika {

namespace {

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

bool isTextObject(QWidget* w) {
    return qobject_cast<QLineEdit*>(w) || qobject_cast<QTextEdit*>(w) || qobject_cast<QPlainTextEdit*>(w) ||
           qobject_cast<QAbstractSpinBox*>(w);
}
} // namespace

// ---------------------------------------------------------------- construction

CalculatorWindowController::CalculatorWindowController(CalculatorWindowHost& windows,
                                                       std::shared_ptr<CalculatorWindowParts> parts)
    : windows_(windows), defaults_(windows.platformServices().defaults), parts_(std::move(parts)) {
    auto* w = new CalculatorWindow(this);
    window_ = w;
    parts_->window = w;
    w->setWindowTitle(QStringLiteral("Ostrevan Calculator"));
    w->resize(640, 600);
    w->setMinimumSize(200, 280);
    CalcSkin::applyTheme(w, windows_.settings().calculatorTheme(), &defaults_);

    KeypadCalculator& keypad = parts_->keypad;
    keypad.onHistoryEntry = [this](const HistoryEntry& e) { parts_->history.add(e); };
    keypad.onRefresh = [this] { refreshDisplay(); };
    keypad.onMirror = [this] { mirrorToFormulaField(); };
    keypad.onGraphKey = [this] {
        if (GraphWindowOpener* graphs = windows_.graphs()) graphs->openGraphWindow(QStringLiteral("sin(x)"));
    };
    keypad.onDegreesToggled = [this](bool degrees) {
        if (degButton_) degButton_->setText(degrees ? QStringLiteral("Deg") : QStringLiteral("Rad"));
    };
    keypad.vatRate = [this] { return vatRate(); };

    displayField_ = new HeadTruncatingLabel(QStringLiteral("0"));
    memoryLabel_ = new QLabel;

    windows_.platformServices().mainMenu.attach(w);
    // Choosing a theme in one window reskins them all.
    skinToggle_ = new CalculatorSkinToggle(windows_.settings(), [this] { windows_.reskinAll(); });
    if (auto* center = windows_.platformServices().notifications)
        themeObserver_ = center->addObserver(
            SystemTheme::themeChanged,
            [this](const QString&, const QString&, const QVariantMap&) { systemAppearanceChanged(); });
    parts_->history.entries = CalculationHistory::load(defaults_);
    rows_.load(defaults_);
    mode_ = ModeRows::restoreLastMode(defaults_);
    buildChrome();
    rebuildBody();
    installKeyMonitor();
}

CalculatorDialogs& CalculatorWindowController::dialogs() const {
    return windows_.dialogs();
}

CalculatorWindowController::~CalculatorWindowController() {
    if (keyMonitorInstalled_ && qApp) qApp->removeEventFilter(this);
    if (themeObserver_)
        if (auto* center = windows_.platformServices().notifications) center->removeObserver(themeObserver_);
    windows_.forget(this);
    // Parts a test still holds no longer call back into this window.
    KeypadCalculator& keypad = parts_->keypad;
    keypad.onHistoryEntry = {};
    keypad.onRefresh = {};
    keypad.onMirror = {};
    keypad.onGraphKey = {};
    keypad.onDegreesToggled = {};
    keypad.vatRate = {};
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
    titleStrip->addWidget(skinToggle_);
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
        seg->slotAt = [this](const QPointF& at) { return modeSlot(at); };
        seg->swap = [this](ModeSlot from, ModeSlot to) { dropModeSlot(from, to); };
        seg->row = row;
        QStringList labels;
        for (CalcMode m : rows_.row(row))
            labels << calcModeTitle(m);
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
    skinToggle_->refresh(); // tinted for the window it now stands in
}

// ---------------------------------------------------------------- mode rows

void CalculatorWindowController::syncModeSegments() {
    if (!segTop_ || !segBottom_) return;
    const auto slot = rows_.slotOf(mode_);
    if (!slot) return;
    segTop_->setSelectedSegment(slot->row == 0 ? slot->index : -1);
    segBottom_->setSelectedSegment(slot->row == 1 ? slot->index : -1);
}

void CalculatorWindowController::showMode(Mode mode) {
    mode_ = mode;
    syncModeSegments();
    rebuildBody();
}

void CalculatorWindowController::selectMode(DraggableSegmentedControl* sender) {
    const auto& list = rows_.row(sender->row);
    const int i = sender->selectedSegment();
    if (i < 0 || i >= list.size()) return;
    mode_ = list[i];
    ModeRows::storeLastMode(defaults_, mode_);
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
    rows_.save(defaults_);
    for (DraggableSegmentedControl* seg : {segTop_, segBottom_})
        for (int i = 0; i < seg->segmentCount(); ++i)
            seg->setLabel(i, calcModeTitle(rows_.row(seg->row)[i]));
    syncModeSegments();
}

void CalculatorWindowController::rebuildBody() {
    if (!body_) return;
    const ModeBuilderTable& table = windows_.modes();
    if (shownMode_)
        if (const auto& leave = table.builder(*shownMode_).leave) leave(*this, *parts_);
    QLayout* layout = body_->layout();
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    shownMode_ = mode_;
    // A builder that brings the process down leaves its mark, so the next start does not
    // restore that mode.
    const CalcMode opening = mode_;
    ModeRows::beginOpening(defaults_, opening);
    table.builder(opening).build(*this, *parts_, body_);
    ModeRows::endOpening(defaults_, opening);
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
    if (type == QEvent::KeyPress && formulaField_ && target == formulaField_)
        startNewFormulaOnTyping(static_cast<QKeyEvent*>(event));
    // Typing into a text field of the window goes to the field.
    if (isTextObject(target) || isTextObject(window_->focusWidget())) return false;
    const ModeBuilder& builder = windows_.modes().builder(mode_);
    if (!builder.handleKey) return false;
    auto* keyEvent = static_cast<QKeyEvent*>(event);
    if (type == QEvent::ShortcutOverride) {
        // Claim the key before the menus' shortcuts see it; it then arrives as a key press.
        if (!builder.claimsKey || !builder.claimsKey(keyEvent)) return false;
        event->accept();
        return true;
    }
    return builder.handleKey(*this, *parts_, keyEvent);
}

// ---------------------------------------------------------------- theme

QToolButton* CalculatorWindowController::skinToggleButton() const {
    return skinToggle_ ? skinToggle_->button() : nullptr;
}

void CalculatorWindowController::applyCalculatorSkin(bool replayLog) {
    if (window_) CalcSkin::applyTheme(window_, windows_.settings().calculatorTheme(), &defaults_);
    // The icon's tint follows the new appearance.
    if (skinToggle_) skinToggle_->refresh();
    Q_EMIT skinApplied(CalcSkin::isLight(CalcSkin::effectiveAppearance(window_)));
}

void CalculatorWindowController::systemAppearanceChanged() {
    QPointer<CalculatorWindowController> self(this);
    windows_.platformServices().scheduler.after(0.2, [self] {
        if (self) self->applyCalculatorSkin(true);
    });
}

// ---------------------------------------------------------------- life

void CalculatorWindowController::newWindowForTab() {
    windows_.openNew();
}

void CalculatorWindowController::windowWillClose() {
    if (keyMonitorInstalled_) {
        qApp->removeEventFilter(this);
        keyMonitorInstalled_ = false;
    }
    if (windows_.forget(this)) deleteLater();
}

} // namespace tovrika
