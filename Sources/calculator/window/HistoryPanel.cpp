// The calculation history of a window: the panel's rows, recall, clear, export and import.
#include "calculator/window/HistoryPanel.h"
#include "calculator/window/CalculatorWindowController.h"
#include "platform/Defaults.h"
#include "platform/Paths.h"
#include "platform/Scheduler.h"
#include "platform/Services.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QSaveFile>
#include <QStringDecoder>
#include <QVBoxLayout>
#include <algorithm>

namespace tovrika {

namespace {

platform::Defaults& defaults() {
    return platform::service<platform::Defaults>();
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

CalculatorWindowController::Dialogs& CalculatorWindowController::dialogs() {
    // The real dialogs; tests replace entries, and a new world brings the real ones back.
    return platform::processWide<Dialogs>([] {
        return std::make_unique<Dialogs>(Dialogs{
            [](QWidget* parent, const QString& proposed, const QString& message) {
                QFileDialog dialog(parent, message);
                dialog.setAcceptMode(QFileDialog::AcceptSave);
                dialog.selectFile(QDir(platform::Paths::home()).filePath(proposed));
                return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()
                           ? dialog.selectedFiles().first()
                           : QString();
            },
            [](QWidget* parent) { return QFileDialog::getOpenFileName(parent, tr("Load history…")); },
            [](QWidget* parent) {
                QMessageBox box(parent);
                box.setText(tr("Load history"));
                box.setInformativeText(
                    tr("The current history is not empty. Replace it or add the loaded entries?"));
                auto* replace = box.addButton(tr("Replace"), QMessageBox::AcceptRole);
                auto* add = box.addButton(tr("Add"), QMessageBox::ActionRole);
                box.addButton(tr("Cancel"), QMessageBox::RejectRole);
                box.exec();
                return box.clickedButton() == replace ? 0 : box.clickedButton() == add ? 1 : 2;
            },
            [](QWidget* parent, const QString& message) { QMessageBox::warning(parent, QString(), message); },
            [] { QApplication::beep(); },
        });
    });
}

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
        empty->setFont(calcFont(11));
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
        auto* expr = new HistoryButton(history[i].expr + " =", QPalette::PlaceholderText);
        expr->setObjectName(QStringLiteral("historyExpression"));
        expr->setFont(calcFont(11));
        expr->setToolTip(tr("Return to this step"));
        expr->setProperty("tag", i);
        connect(expr, &QAbstractButton::clicked, this, [this, i] { recallExpression(i); });
        auto* result =
            new HistoryButton(KeypadCalculator::groupedForDisplay(history[i].result), QPalette::WindowText);
        result->setObjectName(QStringLiteral("historyResult"));
        result->setFont(calcFont(14, QFont::Medium));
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
    const QDateTime now = platform::service<platform::Scheduler>().currentDateTime();
    const QString path = dialogs().saveFile(window_, CalculationHistory::proposedFileName(now),
                                            tr("Extension .md saves a readable table, any other saves JSON"));
    if (path.isEmpty()) return;
    const QString text = CalculationHistory::isMarkdownPath(path)
                             ? CalculationHistory::markdownText(history, now)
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
    // One byte past the bound tells a file that is too large, also where no size is known (a pipe).
    const QByteArray bytes = file.read(CalculationHistory::importFileLimit + 1);
    if (bytes.size() > CalculationHistory::importFileLimit) {
        dialogs().warn(window_, tr("The history file is larger than %1 MB and was not loaded.")
                                    .arg(CalculationHistory::importFileLimit / (1024 * 1024)));
        return;
    }
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError()) return;
    auto loaded = CalculationHistory::parse(text);
    if (!loaded || loaded->isEmpty()) {
        dialogs().warn(window_, tr("Could not read the history file"));
        return;
    }
    const qsizetype dropped = CalculationHistory::dropOversized(*loaded);
    const QString droppedMessage = tr("Entries longer than %1 characters were left out: %2.")
                                       .arg(CalculationHistory::entryTextLimit)
                                       .arg(dropped);
    if (loaded->isEmpty()) {
        dialogs().warn(window_, droppedMessage);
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
    if (dropped > 0) dialogs().warn(window_, droppedMessage);
}

} // namespace tovrika
