#include "calculator/graph/GraphWindowController.h"
#include "app/Settings.h"
#include "calculator/graph/GraphInput.h"
#include "calculator/window/CalculatorTheme.h"
#include "platform/ApplicationHost.h"
#include "platform/Screens.h"
#include "ui/CodeInput.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace tovrika {

namespace {

QString graphText(const char* text) {
    return QCoreApplication::translate("FunctionGraph", text);
}

// Closing the window ends its controller.
class GraphWindow : public QWidget {
public:
    explicit GraphWindow(GraphWindowController* owner) : owner_(owner) {}

protected:
    void closeEvent(QCloseEvent* event) override {
        QWidget::closeEvent(event);
        if (owner_) owner_->windowWillClose();
    }

private:
    QPointer<GraphWindowController> owner_;
};

QLineEdit* boundField(const QString& text, const QString& name) {
    auto* f = new QLineEdit(text);
    f->setObjectName(name);
    f->setFont(calcFont(13, QFont::Normal, true));
    f->setFixedWidth(64);
    return f;
}

} // namespace

GraphWindows::~GraphWindows() {
    while (!open_.empty())
        delete open_.back(); // its destructor takes it out of the list
}

void GraphWindows::forget(GraphWindowController* controller) {
    open_.erase(std::remove(open_.begin(), open_.end(), controller), open_.end());
}

GraphWindowController* GraphWindows::openNew(const QString& initial) {
    auto* c = new GraphWindowController(*this, settings_);
    open_.push_back(c);
    c->exprField()->setText(initial);
    c->replot();
    QWidget* w = c->window();
    if (const auto primary = screens_.primary()) {
        QRect frame = w->frameGeometry();
        frame.moveCenter(primary->visibleFrame.center().toPoint());
        w->move(frame.topLeft());
    }
    app_.activate();
    w->show();
    w->raise();
    w->activateWindow();
    return c;
}

GraphWindowController::GraphWindowController(GraphWindows& windows, Settings& settings)
    : windows_(&windows), settings_(settings) {
    auto* w = new GraphWindow(this);
    window_ = w;
    w->setObjectName(QStringLiteral("functionGraphWindow"));
    w->setWindowTitle(graphText("Function graph"));
    w->resize(580, 480);
    w->setMinimumSize(380, 320);
    CalcSkin::applyTheme(w, settings_.calculatorTheme(), &settings_.defaults());
    buildUI();
    settingsObserver_ = settings_.observeChanges([this] { calcThemeChanged(); });
}

GraphWindowController::~GraphWindowController() {
    settings_.removeChangeObserver(settingsObserver_);
    if (windows_) windows_->forget(this);
    delete window_.data();
}

void GraphWindowController::buildUI() {
    QWidget* w = window_;
    auto* label = new QLabel(QStringLiteral("f(x) ="));
    label->setFont(calcFont(14, QFont::DemiBold, true));
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    exprField_ = new QLineEdit(QStringLiteral("sin(x)"));
    CodeInput::mark(exprField_);
    exprField_->setObjectName(QStringLiteral("exprField"));
    exprField_->setFont(calcFont(14, QFont::Normal, true));
    exprField_->setPlaceholderText(QStringLiteral("sin(x), x^2-3, ln(x)…"));
    auto* row1 = new QHBoxLayout;
    row1->setSpacing(8);
    row1->addWidget(label);
    row1->addWidget(exprField_, 1);

    xminField_ = boundField(QStringLiteral("-10"), QStringLiteral("xminField"));
    xmaxField_ = boundField(QStringLiteral("10"), QStringLiteral("xmaxField"));
    plotButton_ = new QPushButton(graphText("Plot"));
    plotButton_->setObjectName(QStringLiteral("plotButton"));
    plotButton_->setDefault(true);
    auto* row2 = new QHBoxLayout;
    row2->setSpacing(8);
    row2->addWidget(new QLabel(QStringLiteral("X:")));
    row2->addWidget(xminField_);
    row2->addWidget(new QLabel(QStringLiteral("…")));
    row2->addWidget(xmaxField_);
    row2->addWidget(plotButton_);
    row2->addStretch(1);

    statusLabel_ = new QLabel;
    statusLabel_->setObjectName(QStringLiteral("statusLabel"));
    statusLabel_->setFont(calcFont(11));
    statusLabel_->setStyleSheet(QStringLiteral("color: rgb(255, 59, 48);"));

    plotView_ = new GraphPlotView(&settings_.defaults());
    plotView_->setMinimumHeight(240);
    plotView_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    auto* column = new QVBoxLayout(w);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);
    column->addLayout(row1);
    column->addLayout(row2);
    column->addWidget(statusLabel_);
    column->addWidget(plotView_, 1);

    for (QLineEdit* f : {exprField_, xminField_, xmaxField_})
        connect(f, &QLineEdit::returnPressed, this, &GraphWindowController::replot);
    connect(plotButton_, &QPushButton::clicked, this, &GraphWindowController::replot);
}

void GraphWindowController::replot() {
    const GraphInput::Result r = GraphInput::read(exprField_->text(), xminField_->text(), xmaxField_->text());
    statusLabel_->setText(GraphInput::statusText(r.outcome));
    switch (r.outcome) {
    case GraphInput::Outcome::invalidRange:
        return; // the previous plot stays
    case GraphInput::Outcome::cannotParse:
        plotView_->fn = nullptr;
        break;
    case GraphInput::Outcome::plotted:
        plotView_->fn = *r.function;
        plotView_->xmin = r.xmin;
        plotView_->xmax = r.xmax;
        break;
    }
    plotView_->update();
}

void GraphWindowController::calcThemeChanged() {
    if (window_) CalcSkin::applyTheme(window_, settings_.calculatorTheme(), &settings_.defaults());
    plotView_->update();
}

void GraphWindowController::windowWillClose() {
    // The list may be gone by the time the deferred delete runs.
    if (windows_) windows_->forget(this);
    windows_ = nullptr;
    deleteLater();
}

} // namespace tovrika
