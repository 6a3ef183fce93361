#include "calculator/window/ModeRows.h"
#include "calculator/window/VatRate.h"
#include "support/SimFixture.h"

#include <QVariantList>

using namespace tovrika;
using M = CalcMode;

namespace {

class ModeRowsTest : public test::SimFixture {
protected:
    platform::Defaults& defaults() { return *world.defaults; }
    QVariantList ints(std::initializer_list<qlonglong> v) {
        QVariantList out;
        for (qlonglong i : v)
            out.append(i);
        return out;
    }
};

} // namespace

TEST_F(ModeRowsTest, DefaultRowsAreWrittenWhenNothingIsStored) {
    ModeRows rows;
    rows.load(defaults());
    QStringList top, bottom;
    for (M m : rows.top())
        top << calcModeTitle(m);
    for (M m : rows.bottom())
        bottom << calcModeTitle(m);
    EXPECT_EQ(top, QStringList({"Simple", "Engineering", "Programmer", "MAT LAB", "Graph", "Dates"}));
    EXPECT_EQ(bottom, QStringList({"Units", "Currency", "Accounting", "Color", "Table", "XML/JSON",
                                   "Matrices", "Shell"}));
    EXPECT_EQ(defaults().object(ModeRows::topKey), ints({0, 1, 2, 3, 5, 6}));
    EXPECT_EQ(defaults().object(ModeRows::bottomKey), ints({7, 8, 9, 10, 11, 12, 13, 4}));
}

TEST_F(ModeRowsTest, StoredRowsAreRepaired) {
    struct Case {
        QVariant top, bottom;
        QList<M> wantTop, wantBottom;
    };
    const QList<Case> cases = {
        {ints({0, 0, 5, 99, -1}),
         QVariant(),
         {M::simple, M::graph, M::console, M::dates, M::currency, M::color, M::viewer},
         {M::engineering, M::programmer, M::shell, M::units, M::accounting, M::table, M::matrix}},
        {QVariantList{qlonglong(1), QString("x")}, QVariantList{}, ModeRows::defaultTop(),
         ModeRows::defaultBottom()},
        {ints({0, 1, 2, 3, 4, 5, 6}),
         ints({6, 7, 8, 9, 10, 11, 12, 13}),
         {M::simple, M::engineering, M::programmer, M::console, M::shell, M::graph, M::dates},
         {M::units, M::currency, M::accounting, M::color, M::table, M::viewer, M::matrix}},
        {ints({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}), QVariantList{}, allCalcModes(), {}},
        {QString("0,1"),
         ints({13}),
         {M::simple, M::engineering, M::console, M::graph, M::units, M::accounting, M::table},
         {M::matrix, M::programmer, M::shell, M::dates, M::currency, M::color, M::viewer}},
    };
    for (const Case& c : cases) {
        defaults().remove(ModeRows::topKey);
        defaults().remove(ModeRows::bottomKey);
        if (c.top.isValid()) defaults().set(ModeRows::topKey, c.top);
        if (c.bottom.isValid()) defaults().set(ModeRows::bottomKey, c.bottom);
        ModeRows rows;
        rows.load(defaults());
        EXPECT_EQ(rows.top(), c.wantTop) << c.top.toString().toStdString();
        EXPECT_EQ(rows.bottom(), c.wantBottom);
        ModeRows again;
        again.load(defaults());
        EXPECT_EQ(again.top(), rows.top()) << "the repaired form is stored";
    }
}

TEST_F(ModeRowsTest, SwapExchangesTwoFilledSlotsOnly) {
    ModeRows rows;
    rows.load(defaults());
    EXPECT_TRUE(rows.swap({0, 0}, {1, 2}));
    EXPECT_EQ(rows.top()[0], M::accounting);
    EXPECT_EQ(rows.bottom()[2], M::simple);
    EXPECT_EQ(rows.slotOf(M::simple), (ModeSlot{1, 2}));
    EXPECT_FALSE(rows.swap({0, 0}, {0, 6}));
    EXPECT_FALSE(rows.swap({2, 0}, {0, 1}));
    EXPECT_EQ(rows.top()[0], M::accounting);
}

TEST_F(ModeRowsTest, LastModeAcceptsOnlyTheFourteenRawValues) {
    const std::pair<QVariant, M> cases[] = {
        {qlonglong(13), M::matrix}, {qlonglong(14), M::simple},    {qlonglong(-1), M::simple},
        {QString("9"), M::simple},  {qlonglong(9), M::accounting}, {QVariant(), M::simple},
    };
    for (const auto& [stored, want] : cases) {
        if (stored.isValid())
            defaults().set(ModeRows::lastModeKey, stored);
        else
            defaults().remove(ModeRows::lastModeKey);
        EXPECT_EQ(ModeRows::lastMode(defaults()), want) << stored.toString().toStdString();
    }
}

// A mode whose opening never finished (its mark survived the process) is not restored.
TEST_F(ModeRowsTest, RestoringSkipsAModeWhoseOpeningDidNotFinish) {
    struct Case {
        const char* what;
        QVariant last;
        QVariant opening;
        M restored;
        QVariant storedAfter;
    };
    const Case cases[] = {
        {"no mark", qlonglong(11), QVariant(), M::table, qlonglong(11)},
        {"the last mode failed", qlonglong(11), qlonglong(11), M::simple, qlonglong(0)},
        {"another mode failed", qlonglong(11), qlonglong(3), M::table, qlonglong(11)},
        {"failed mode unreadable", qlonglong(11), QString("11"), M::table, qlonglong(11)},
        {"failed mode out of range", qlonglong(11), qlonglong(14), M::table, qlonglong(11)},
        {"no last mode, simple failed", QVariant(), qlonglong(0), M::simple, QVariant()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.last.isValid())
            defaults().set(ModeRows::lastModeKey, c.last);
        else
            defaults().remove(ModeRows::lastModeKey);
        if (c.opening.isValid())
            defaults().set(ModeRows::openingModeKey, c.opening);
        else
            defaults().remove(ModeRows::openingModeKey);
        EXPECT_EQ(ModeRows::restoreLastMode(defaults()), c.restored);
        EXPECT_EQ(defaults().object(ModeRows::lastModeKey), c.storedAfter);
        EXPECT_FALSE(defaults().object(ModeRows::openingModeKey).isValid());
    }
}

TEST_F(ModeRowsTest, OpeningMarkLastsWhileItsModeIsBuilt) {
    ModeRows::beginOpening(defaults(), M::table);
    EXPECT_EQ(defaults().object(ModeRows::openingModeKey), qlonglong(11));
    // Only the opening that set the mark clears it.
    ModeRows::endOpening(defaults(), M::console);
    EXPECT_EQ(defaults().object(ModeRows::openingModeKey), qlonglong(11));
    ModeRows::endOpening(defaults(), M::table);
    EXPECT_FALSE(defaults().object(ModeRows::openingModeKey).isValid());
}

TEST_F(ModeRowsTest, VatRateIsStoredOnlyInRange) {
    EXPECT_EQ(VatRate::current(defaults()), 20);
    EXPECT_EQ(VatRate::commit(defaults(), "7,5"), "7.5");
    EXPECT_EQ(VatRate::current(defaults()), 7.5);
    EXPECT_EQ(VatRate::commit(defaults(), "1000"), "7.5");
    EXPECT_EQ(VatRate::commit(defaults(), "-1"), "7.5");
    EXPECT_EQ(VatRate::commit(defaults(), "abc"), "7.5");
    EXPECT_EQ(VatRate::commit(defaults(), "0"), "0");
    EXPECT_EQ(VatRate::current(defaults()), 0);
    EXPECT_EQ(VatRate::trimmedRate(12.345678), "12.3457");
    defaults().set(VatRate::key, QString("15"));
    EXPECT_EQ(VatRate::current(defaults()), 20) << "a stored text is no rate";
}
