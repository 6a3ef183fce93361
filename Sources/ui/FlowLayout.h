#pragma once
// A layout that sets its items side by side from the leading edge and starts a new row where the
// width runs out, so a view narrower than all of them in one row needs no horizontal scrolling.
// An item that is narrower at its minimum than at its preferred width (a flow nested in a widget)
// first shrinks to what is left of the row, and is then as tall as that width needs; only below
// its minimum does it go to the next row. Items sit at the top of their row.
#include <QLayout>
#include <QList>

namespace tovrika {

class FlowLayout : public QLayout {
public:
    explicit FlowLayout(QWidget* parent = nullptr, int horizontalSpacing = 0, int verticalSpacing = 0);
    ~FlowLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    // As wide as the widest item and as tall as the tallest: the height the items take at a
    // width is heightForWidth's.
    QSize minimumSize() const override;
    // Every item in one row.
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

private:
    // Places the items in `rect` (only measures unless `apply`); gives the height they take.
    int arrange(const QRect& rect, bool apply) const;

    QList<QLayoutItem*> items_;
    int horizontalSpacing_;
    int verticalSpacing_;
};

} // namespace tovrika
