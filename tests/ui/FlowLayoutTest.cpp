// The wrapping flow layout, nested as the colour mode nests it: a fixed column beside a holder
// whose own flow holds two pictures. Each width places every item inside it.
#include "ui/FlowLayout.h"

#include <QApplication>
#include <QWidget>
#include <gtest/gtest.h>
#include <iterator>

using namespace tovrika;

namespace {

QWidget* fixedBox(int width, int height) {
    auto* w = new QWidget;
    w->setFixedSize(width, height);
    return w;
}

std::string text(const QRect& r) {
    return QString("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
}

} // namespace

TEST(FlowLayout, ItemsShrinkToTheRowThenWrapAndTheHeightFollows) {
    QWidget top;
    auto* outer = new FlowLayout(&top, 16, 16);
    outer->setContentsMargins(4, 2, 4, 2);
    QWidget* column = fixedBox(300, 200);
    auto* holder = new QWidget;
    auto* inner = new FlowLayout(holder, 16, 16);
    QWidget* wheel = fixedBox(190, 190);
    QWidget* square = fixedBox(150, 150);
    inner->addWidget(wheel);
    inner->addWidget(square);
    outer->addWidget(column);
    outer->addWidget(holder);

    // Every item in one row, and no narrower than the widest item.
    EXPECT_EQ(outer->sizeHint(), QSize(4 + 300 + 16 + 190 + 16 + 150 + 4, 2 + 200 + 2));
    EXPECT_EQ(outer->minimumSize(), QSize(4 + 300 + 4, 2 + 200 + 2));
    EXPECT_EQ(inner->minimumSize(), QSize(190, 190));

    struct Case {
        int width, height;
        QRect holder, wheel, square; // the wheel and the square in the holder
    };
    const Case cases[] = {
        // Room for all in one row, and more.
        {800, 204, {320, 2, 356, 190}, {0, 0, 190, 190}, {206, 0, 150, 150}},
        {680, 204, {320, 2, 356, 190}, {0, 0, 190, 190}, {206, 0, 150, 150}},
        // One point less: the holder shrinks beside the column and its square goes under the wheel.
        {679, 360, {320, 2, 355, 356}, {0, 0, 190, 190}, {0, 206, 150, 150}},
        // The wheel's width exactly beside the column.
        {514, 360, {320, 2, 190, 356}, {0, 0, 190, 190}, {0, 206, 150, 150}},
        // One point less: the holder goes under the column, with both side by side again.
        {513, 410, {4, 218, 356, 190}, {0, 0, 190, 190}, {206, 0, 150, 150}},
        // Narrower than both side by side: one under the other, under the column.
        {330, 576, {4, 218, 322, 356}, {0, 0, 190, 190}, {0, 206, 150, 150}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(outer->heightForWidth(c.width), c.height);
        top.resize(c.width, c.height);
        outer->setGeometry(QRect(0, 0, c.width, c.height));
        inner->setGeometry(QRect(QPoint(0, 0), holder->size()));
        EXPECT_EQ(text(column->geometry()), text(QRect(4, 2, 300, 200)));
        EXPECT_EQ(text(holder->geometry()), text(c.holder));
        EXPECT_EQ(text(wheel->geometry()), text(c.wheel));
        EXPECT_EQ(text(square->geometry()), text(c.square));
        // Nothing reaches past the right edge.
        for (const QWidget* w : {column, holder})
            EXPECT_LE(w->geometry().right(), c.width - 4 - 1);
    }
}
