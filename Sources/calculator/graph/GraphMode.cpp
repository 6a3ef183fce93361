#include "calculator/graph/GraphMode.h"
#include "calculator/graph/GraphInput.h"
#include "calculator/window/CalculatorTheme.h"
#include "calculator/window/CalculatorWindowController.h"
#include "calculator/window/CalculatorWindowServices.h"
#include "calculator/window/ModeBuilderTable.h"
#include "ui/CodeInput.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tovrika {

namespace {

QLineEdit* boundField(const QString& text, const QString& name) {
    auto* f = new QLineEdit(text);
    f->setObjectName(name);
    f->setFont(calcFont(12, QFont::Normal, true));
    f->setFixedWidth(60);
    return f;
}

} // namespace

GraphModeBody::GraphModeBody(QString& lastExpression, const platform::Defaults& defaults)
    : lastExpression_(lastExpression) {
    setObjectName(QStringLiteral("graphBody"));
    auto* label = new QLabel(QStringLiteral("f(x) ="));
    label->setFont(calcFont(13, QFont::DemiBold, true));
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    graphExpr = new QLineEdit(lastExpression_);
    CodeInput::mark(graphExpr);
    graphExpr->setObjectName(QStringLiteral("graphExpr"));
    graphExpr->setFont(calcFont(13, QFont::Normal, true));
    graphExpr->setPlaceholderText(QStringLiteral("sin(x), x^2-3, 2x+1, ln(x)…"));
    auto* row1 = new QHBoxLayout;
    row1->setSpacing(8);
    row1->addWidget(label);
    row1->addWidget(graphExpr, 1);

    graphXmin = boundField(QStringLiteral("-10"), QStringLiteral("graphXmin"));
    graphXmax = boundField(QStringLiteral("10"), QStringLiteral("graphXmax"));
    plotButton = new QPushButton(QCoreApplication::translate("FunctionGraph", "Plot"));
    plotButton->setObjectName(QStringLiteral("graphPlotButton"));
    plotButton->setAutoDefault(false);
    graphStatus = new QLabel;
    graphStatus->setObjectName(QStringLiteral("graphStatus"));
    graphStatus->setFont(calcFont(11));
    graphStatus->setStyleSheet(QStringLiteral("color: rgb(255, 59, 48);"));
    auto* row2 = new QHBoxLayout;
    row2->setSpacing(8);
    row2->addWidget(new QLabel(QStringLiteral("X:")));
    row2->addWidget(graphXmin);
    row2->addWidget(new QLabel(QStringLiteral("…")));
    row2->addWidget(graphXmax);
    row2->addWidget(plotButton);
    row2->addWidget(graphStatus);
    row2->addStretch(1);

    graphPlot = new GraphPlotView(&defaults);
    graphPlot->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 12, 12);
    column->setSpacing(0);
    column->addLayout(row1);
    column->addSpacing(8);
    column->addLayout(row2);
    column->addSpacing(10);
    column->addWidget(graphPlot, 1);

    for (QLineEdit* f : {graphExpr, graphXmin, graphXmax})
        connect(f, &QLineEdit::returnPressed, this, &GraphModeBody::graphReplot);
    connect(plotButton, &QPushButton::clicked, this, &GraphModeBody::graphReplot);
}

void GraphModeBody::graphReplot() {
    if (!graphPlot) return;
    const QString expression = graphExpr ? graphExpr->text() : QStringLiteral("sin(x)");
    const GraphInput::Result r = GraphInput::read(expression, graphXmin ? graphXmin->text() : QString(),
                                                  graphXmax ? graphXmax->text() : QString());
    graphStatus->setText(GraphInput::statusText(r.outcome));
    if (r.outcome == GraphInput::Outcome::invalidRange) return; // the plot and the formula stay
    lastExpression_ = expression;
    if (r.outcome == GraphInput::Outcome::plotted) {
        graphPlot->fn = *r.function;
        graphPlot->xmin = r.xmin;
        graphPlot->xmax = r.xmax;
    } else {
        graphPlot->fn = nullptr;
    }
    graphPlot->update();
}

void registerGraphModes(ModeBuilderTable& table) {
    ModeBuilder b;
    b.build = [](CalculatorWindowController& window, CalculatorWindowParts& parts, QWidget* body) {
        auto* graph = new GraphModeBody(parts.graphLastExpr, window.windows().platformServices().defaults);
        body->layout()->addWidget(graph);
        graph->graphReplot();
    };
    table.add(CalcMode::graph, std::move(b));
}

} // namespace tovrika
