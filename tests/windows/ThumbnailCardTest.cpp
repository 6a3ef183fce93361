// The card's click and drop rules, title cut and background looks.
#include "windows/ThumbnailCard.h"
#include "support/SimFixture.h"

#include <QCoreApplication>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>

namespace tovrika::test {
namespace {

class ThumbnailCardTest : public SimFixture {};

TEST_F(ThumbnailCardTest, SmallMovesClickAndCardsWithoutPayloadNeverDrag) {
    struct Case {
        bool payload;
        int move;
        bool clicks;
    };
    // A payload card moved more than 4 points starts a drag (not run here: it would block in the
    // drag loop), so only the moves that must click are pressed through.
    const Case cases[] = {{true, 0, true}, {true, 4, true}, {false, 0, true}, {false, 40, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.payload << " " << c.move);
        ThumbnailCard card(world.defaults.get());
        card.resize(202, 150);
        if (c.payload) card.dragPayload = "com.example.a";
        int clicks = 0;
        card.onClick = [&] { ++clicks; };
        const QPointF down(100, 100), up(100 + c.move, 100);
        QMouseEvent press(QEvent::MouseButtonPress, down, card.mapToGlobal(down), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QMouseEvent move(QEvent::MouseMove, up, card.mapToGlobal(up), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, up, card.mapToGlobal(up), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        for (QMouseEvent* e : {&press, &move, &release})
            QCoreApplication::sendEvent(&card, e);
        EXPECT_EQ(clicks, c.clicks ? 1 : 0);
    }
}

TEST_F(ThumbnailCardTest, DropsDeliverOtherCardsPayloadsOnly) {
    ThumbnailCard target(world.defaults.get());
    target.resize(202, 150);
    target.dragPayload = "com.example.b";
    target.setAcceptsCards(true);
    QStringList dropped;
    target.onDrop = [&](const QString& s) { dropped << s; };
    auto drop = [&](const QByteArray& type, const QByteArray& payload) {
        QMimeData data;
        data.setData(type, payload);
        QDragEnterEvent enter(QPoint(10, 10), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&target, &enter);
        const bool accepted = enter.isAccepted();
        const int highlighted = target.borderWidth();
        QDropEvent dropEvent(QPointF(10, 10), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&target, &dropEvent);
        return std::make_pair(accepted, highlighted);
    };
    EXPECT_EQ(drop(ThumbnailCard::cardPasteboardType, "com.example.a"), std::make_pair(true, 2));
    EXPECT_EQ(drop(ThumbnailCard::cardPasteboardType, "com.example.b"), std::make_pair(false, 0)); // itself
    EXPECT_EQ(drop("text/plain", "com.example.c"), std::make_pair(false, 0));
    EXPECT_EQ(dropped, QStringList{"com.example.a"});
    EXPECT_EQ(target.borderWidth(), 0);
}

TEST_F(ThumbnailCardTest, LongTitlesAreCutAfterTwoLinesTooltipWhole) {
    ThumbnailCard card(world.defaults.get());
    card.resize(202, 150);
    const QString title = QString("A very long window title that goes on and on ").repeated(4);
    card.setTitle(title);
    EXPECT_EQ(card.toolTip(), title);
    const QString shown = card.titleLabel()->text();
    EXPECT_EQ(shown.count('\n'), 1);
    EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    card.setTitle("Short");
    EXPECT_EQ(card.titleLabel()->text(), "Short");
    // The image sits below the title row.
    EXPECT_GE(card.thumbRect().top(), card.titleLabel()->geometry().bottom() + 5);
    EXPECT_EQ(card.thumbRect().bottom(), 150 - 6 - 1);
}

TEST_F(ThumbnailCardTest, BackgroundsFollowBoxedAndHovering) {
    ThumbnailCard card(world.defaults.get());
    EXPECT_EQ(card.backgroundColor().alpha(), 0);
    card.setHovering(true);
    EXPECT_NEAR(card.backgroundColor().alphaF(), 0.16, 0.01);
    card.setHovering(false);
    card.setBoxed(true);
    EXPECT_EQ(card.borderWidth(), 1);
    const QColor boxedBase = card.backgroundColor();
    EXPECT_NEAR(boxedBase.alphaF(), 0.94, 0.01);
    card.setHovering(true);
    EXPECT_NE(card.backgroundColor(), boxedBase);
    card.setBoxed(false);
    EXPECT_EQ(card.borderWidth(), 0);
}

TEST_F(ThumbnailCardTest, PlaceholderUntilAnImageArrives) {
    ThumbnailCard card(world.defaults.get());
    EXPECT_TRUE(card.placeholder());
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::red);
    card.setImage(image);
    EXPECT_FALSE(card.placeholder());
    card.setPlaceholder(QIcon());
    EXPECT_TRUE(card.placeholder());
    EXPECT_TRUE(card.image().isNull());
}

} // namespace
} // namespace tovrika::test
