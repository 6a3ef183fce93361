#pragma once
// The converters' one-column layout in a mode's body.
#include <QList>

class QWidget;

namespace tovrika {

// Lays the present views (null ones are skipped) out as one full-width column at the top of
// the body; with stretchLast the last view takes the height that is left.
void layoutConverter(QWidget* body, const QList<QWidget*>& views, bool stretchLast);

} // namespace tovrika
