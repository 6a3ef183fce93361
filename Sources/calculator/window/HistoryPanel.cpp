// The calculation history of a window: the panel's rows, recall, clear, export and import.
#include "calculator/window/HistoryPanel.h"
#include "calculator/window/CalculatorTheme.h"
#include "calculator/window/CalculatorWindowServices.h"
#include "calculator/window/KeypadCalculator.h"
#include "platform/Defaults.h"
#include "platform/Paths.h"
#include "platform/Scheduler.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSaveFile>
#include <QScrollArea>
#include <QStringDecoder>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace tovrika {

namespace {

// The panel's texts were the window's, and are translated as such.
QString trWindow(const char* text) {
    return QCoreApplication::translate("tovrika::CalculatorWindowController", text);
}

} // namespace

HistoryButton::HistoryButton(const QString& text, QPalette::ColorRole role, QWidget* parent)
    : QAbstractButton(parent), role_(role) {
    setText(text);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize HistoryButton::sizeHint() const {
    return QSize(fontMetrics().horizontalAdvance(text()) + 2, fontMetrics().height() + 2);
}

QSize HistoryButton::minimumSizeHint() const {
    return QSize(10, fontMetrics().height() + 2);
}

QFont HistoryButton::shownFont() const {
    QFont f = font();
    if (f.pointSizeF() <= 0) return f;
    const double floor = std::min(f.pointSizeF(), minimumPointSize);
    while (QFontMetrics(f).horizontalAdvance(text()) > width() && f.pointSizeF() - 0.5 >= floor)
        f.setPointSizeF(f.pointSizeF() - 0.5);
    return f;
}

QString HistoryButton::shownText() const {
    return QFontMetrics(shownFont()).elidedText(text(), Qt::ElideRight, width());
}

void HistoryButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QColor c = palette().color(role_);
    if (isDown()) c = palette().color(QPalette::Highlight);
    p.setPen(c);
    p.setFont(shownFont());
    p.drawText(rect(), Qt::AlignRight | Qt::AlignVCenter, shownText());
}

namespace {

QToolButton* historyToolButton(const QString& title, const QString& iconName, const QString& text) {
    auto* b = new QToolButton;
    const QIcon icon = QIcon::fromTheme(iconName);
    if (icon.isNull())
        b->setText(title);
    else
        b->setIcon(icon);
    b->setToolTip(text);
    b->setAccessibleDescription(text);
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoRaise(false);
    b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    b->setFixedHeight(22);
    return b;
}

} // namespace

CalculationHistoryPanel::CalculationHistoryPanel(KeypadCalculator& keypad, platform::Defaults& defaults,
                                                 platform::Scheduler& scheduler,
                                                 std::function<CalculatorDialogs&()> dialogs,
                                                 std::function<QWidget*()> window)
    : keypad_(keypad), defaults_(defaults), scheduler_(scheduler), dialogs_(std::move(dialogs)),
      window_(std::move(window)) {}

void CalculationHistoryPanel::add(const HistoryEntry& entry) {
    const QList<HistoryEntry> before = entries;
    entries.prepend(entry);
    CalculationHistory::store(defaults_, before, entries);
    refresh();
}

QWidget* CalculationHistoryPanel::buildPanel() {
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
    auto* title = new QLabel(trWindow("History"));
    title->setFont(calcFont(11, QFont::Bold));
    title->setForegroundRole(QPalette::PlaceholderText);
    title->setContentsMargins(4, 0, 0, 0);
    panelBox->addWidget(title);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(4);
    auto* load =
        historyToolButton(QStringLiteral("⤒"), QStringLiteral("document-open"), trWindow("Load history…"));
    auto* save =
        historyToolButton(QStringLiteral("⤓"), QStringLiteral("document-save"), trWindow("Save history…"));
    auto* clear =
        historyToolButton(QStringLiteral("✕"), QStringLiteral("edit-delete"), trWindow("Clear history"));
    load->setObjectName(QStringLiteral("historyLoad"));
    save->setObjectName(QStringLiteral("historySave"));
    clear->setObjectName(QStringLiteral("historyClear"));
    connect(load, &QToolButton::clicked, this, [this] { importHistory(); });
    connect(save, &QToolButton::clicked, this, [this] { exportHistory(); });
    connect(clear, &QToolButton::clicked, this, [this] { clearHistory(); });
    for (auto* b : {load, save, clear})
        buttons->addWidget(b, 1);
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
    rows_ = listBox;
    panelRow->addLayout(panelBox);
    return panel;
}

void CalculationHistoryPanel::refresh() {
    if (!rows_) return;
    QVBoxLayout* stack = rows_;
    while (QLayoutItem* item = stack->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (entries.isEmpty()) {
        auto* empty = new QLabel(trWindow("empty"));
        empty->setFont(calcFont(11));
        empty->setForegroundRole(QPalette::PlaceholderText);
        empty->setObjectName(QStringLiteral("historyEmpty"));
        stack->addWidget(empty, 0, Qt::AlignRight);
        return;
    }
    const int shown = std::min<int>(int(entries.size()), CalculationHistory::panelLimit);
    for (int i = 0; i < shown; ++i) {
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("historyRow"));
        auto* box = new QVBoxLayout(row);
        box->setContentsMargins(0, 0, 0, 0);
        box->setSpacing(0);
        auto* expr = new HistoryButton(entries[i].expr + " =", QPalette::PlaceholderText);
        expr->setObjectName(QStringLiteral("historyExpression"));
        expr->setFont(calcFont(11));
        expr->setToolTip(trWindow("Return to this step"));
        expr->setProperty("tag", i);
        connect(expr, &QAbstractButton::clicked, this, [this, i] { recallExpression(i); });
        auto* result =
            new HistoryButton(KeypadCalculator::groupedForDisplay(entries[i].result), QPalette::WindowText);
        result->setObjectName(QStringLiteral("historyResult"));
        result->setFont(calcFont(14, QFont::Medium));
        result->setToolTip(trWindow("Recall"));
        result->setProperty("tag", i);
        connect(result, &QAbstractButton::clicked, this, [this, i] { recallResult(i); });
        box->addWidget(expr);
        box->addWidget(result);
        stack->addWidget(row);
    }
}

void CalculationHistoryPanel::recallResult(int index) {
    if (index < 0 || index >= entries.size()) return;
    keypad_.recallResult(entries[index].result);
}

void CalculationHistoryPanel::recallExpression(int index) {
    if (index < 0 || index >= entries.size()) return;
    if (!keypad_.recallStep(entries[index].expr)) keypad_.recallResult(entries[index].result);
}

void CalculationHistoryPanel::clearHistory() {
    const QList<HistoryEntry> before = entries;
    entries.clear();
    CalculationHistory::store(defaults_, before, entries);
    refresh();
}

void CalculationHistoryPanel::exportHistory() {
    if (entries.isEmpty()) {
        dialogs_().beep();
        return;
    }
    const QDateTime now = scheduler_.currentDateTime();
    const QString path =
        dialogs_().saveFile(window_(), CalculationHistory::proposedFileName(now),
                            trWindow("Extension .md saves a readable table, any other saves JSON"));
    if (path.isEmpty()) return;
    const QString text = CalculationHistory::isMarkdownPath(path)
                             ? CalculationHistory::markdownText(entries, now)
                             : CalculationHistory::jsonText(entries);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit())
        dialogs_().warn(window_(), file.errorString());
}

void CalculationHistoryPanel::importHistory() {
    const QString path = dialogs_().openFile(window_());
    if (path.isEmpty()) return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return;
    // One byte past the bound tells a file that is too large, also where no size is known (a pipe).
    const QByteArray bytes = file.read(CalculationHistory::importFileLimit + 1);
    if (bytes.size() > CalculationHistory::importFileLimit) {
        dialogs_().warn(window_(), trWindow("The history file is larger than %1 MB and was not loaded.")
                                       .arg(CalculationHistory::importFileLimit / (1024 * 1024)));
        return;
    }
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError()) return;
    auto loaded = CalculationHistory::parse(text);
    if (!loaded || loaded->isEmpty()) {
        dialogs_().warn(window_(), trWindow("Could not read the history file"));
        return;
    }
    const qsizetype dropped = CalculationHistory::dropOversized(*loaded);
    const QString droppedMessage = trWindow("Entries longer than %1 characters were left out: %2.")
                                       .arg(CalculationHistory::entryTextLimit)
                                       .arg(dropped);
    if (loaded->isEmpty()) {
        dialogs_().warn(window_(), droppedMessage);
        return;
    }
    const QList<HistoryEntry> before = entries;
    if (entries.isEmpty()) {
        entries = CalculationHistory::merged(*loaded, {}, true);
    } else {
        const int answer = dialogs_().replaceOrAdd(window_());
        if (answer != 0 && answer != 1) return;
        entries = CalculationHistory::merged(*loaded, entries, answer == 0);
    }
    CalculationHistory::store(defaults_, before, entries);
    refresh();
    if (dropped > 0) dialogs_().warn(window_(), droppedMessage);
}

} // namespace tovrika
