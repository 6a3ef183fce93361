#pragma once
// The calculator window's graph mode: the graph window's formula, interval and plot in the
// window's body. The formula survives mode switches (the window's parts keep it);
// the interval starts at -10…10 at every build.
#include "calculator/graph/GraphPlotView.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace tovrika {

class ModeBuilderTable;

class GraphModeBody : public QWidget {
    Q_OBJECT
public:
    // `lastExpression` is the window's, shown first and set at each plot; it outlives the body.
    explicit GraphModeBody(QString& lastExpression, const platform::Defaults& defaults);

    QLineEdit* graphExpr = nullptr;
    QLineEdit* graphXmin = nullptr;
    QLineEdit* graphXmax = nullptr;
    QPushButton* plotButton = nullptr;
    GraphPlotView* graphPlot = nullptr;
    QLabel* graphStatus = nullptr;

    void graphReplot();

private:
    QString& lastExpression_;
};

void registerGraphModes(ModeBuilderTable& table);

} // namespace tovrika
