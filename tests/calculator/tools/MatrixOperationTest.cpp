// The matrix mode's result texts and error messages.
#include "calculator/tools/MatrixOperation.h"
#include "calculator/engine/MatrixMath.h"

#include <gtest/gtest.h>

inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

using namespace tovrika;

namespace {

const QString A = QStringLiteral("1 2\n3 4");
const QString B = QStringLiteral("5 6\n7 8");

struct OpCase {
    int tag;
    QString a, b, k;
    QString text;
};

TEST(MatrixOperation, ResultTexts) {
    const QString row1 = QStringLiteral("1 0 0");
    const QString row2 = QStringLiteral("0 1 0");
    const OpCase cases[] = {
        {1, A, B, "2", QStringLiteral(" 6   8\n10  12")},
        {2, A, B, "2", QStringLiteral("-4  -4\n-4  -4")},
        {3, A, B, "2", QStringLiteral("19  22\n43  50")},
        {4, A, B, "2", QStringLiteral("1  3\n2  4")},
        {5, A, B, "2", QStringLiteral("det A = -2")},
        {6, A, B, "2", QStringLiteral(" -2     1\n1.5  -0.5")},
        {7, A, B, "2", QStringLiteral("rank A = 2")},
        {8, A, B, "2", QStringLiteral("tr A = 5")},
        {9, A, B, "2", QStringLiteral("2  4\n6  8")},
        {9, A, B, "2,5", QStringLiteral("2.5   5\n7.5  10")},
        {11, row1, row2, "2", QStringLiteral("0  0  1")},
        {10, row1, row2, "2", QStringLiteral("A · B = 0")},
        {13, row1, row2, "2", QStringLiteral("∠(A,B) = 90°")},
        {12, row1, row2, "2", QStringLiteral("|A| = 1")},
        // Commas and runs of spaces separate like one space.
        {3, QStringLiteral("1,2;3,4"), QStringLiteral("5,  6\n7    8"), "2",
         QStringLiteral("19  22\n43  50")},
    };
    for (const auto& c : cases) {
        const MatrixOutcome out = MatrixOperation::run(c.tag, c.a, c.b, c.k);
        EXPECT_FALSE(out.error) << c.tag << " " << out.text.toStdString();
        EXPECT_EQ(out.text, c.text) << "tag " << c.tag;
    }
}

QString warned(const MatrixResult<double>& r) {
    return QStringLiteral("⚠ ") + r.error().message();
}

TEST(MatrixOperation, ErrorMessages) {
    const auto a = *MatrixMath::parse(A);
    const auto b = *MatrixMath::parse(B);
    const QString parseError = QStringLiteral("⚠ ") + MatrixMath::parse(QString()).error().message();
    const QString crossError = QStringLiteral("⚠ ") + MatrixMath::cross(a, b).error().message();
    ASSERT_TRUE(parseError.startsWith(QStringLiteral("⚠ Could not read the matrix")));
    ASSERT_TRUE(crossError.contains(QStringLiteral("3-component")));
    const OpCase cases[] = {
        // A 2 × 2 matrix is no vector.
        {10, A, B, "2", warned(MatrixMath::dot(a, b))},
        {12, A, B, "2", warned(MatrixMath::norm(a))},
        {13, A, B, "2", warned(MatrixMath::angle(a, b))},
        {11, A, B, "2", crossError},
        {6, QStringLiteral("1 2\n2 4"), B, "2",
         QStringLiteral("⚠ The matrix is singular — no inverse exists")},
        {5, QStringLiteral("1 2 3"), B, "2", QStringLiteral("⚠ The matrix must be square")},
        {1, A, QStringLiteral("1 2 3"), "2",
         QStringLiteral("⚠ ") +
             MatrixMath::add(a, *MatrixMath::parse(QStringLiteral("1 2 3")), 1).error().message()},
        // An empty A fails every button; an empty B only those that read B.
        {4, QString(), B, "2", parseError},
        {1, A, QString(), "2", parseError},
        // A is read first, so its error wins.
        {1, QStringLiteral("x"), QString(), "2",
         QStringLiteral("⚠ ") + MatrixMath::parse(QStringLiteral("x")).error().message()},
    };
    for (const auto& c : cases) {
        const MatrixOutcome out = MatrixOperation::run(c.tag, c.a, c.b, c.k);
        EXPECT_TRUE(out.error) << "tag " << c.tag;
        EXPECT_EQ(out.text, c.text) << "tag " << c.tag;
    }
    EXPECT_TRUE(warned(MatrixMath::dot(a, b)).startsWith(QStringLiteral("⚠ Sizes do not match")));
    // Operations that only read A never look at B.
    EXPECT_FALSE(MatrixOperation::run(4, A, QStringLiteral("garbage"), "2").error);
}

TEST(MatrixOperation, UnreadableScaleIsAnError) {
    for (const QString& k : {QString(), QStringLiteral("abc"), QStringLiteral(" 2"), QStringLiteral("2 "),
                             QStringLiteral("2x"), QStringLiteral("inf"), QStringLiteral("1,2,3")}) {
        const MatrixOutcome out = MatrixOperation::run(9, A, B, k);
        EXPECT_TRUE(out.error) << k.toStdString();
        EXPECT_TRUE(out.text.startsWith(QStringLiteral("⚠ "))) << k.toStdString();
        EXPECT_NE(out.text, MatrixMath::format(*MatrixMath::parse(A)));
    }
    for (auto [k, v] :
         {std::pair{"2", 2.0}, std::pair{"-0.5", -0.5}, std::pair{"1e2", 100.0}, std::pair{"2,5", 2.5}}) {
        double read = 0;
        EXPECT_TRUE(MatrixOperation::readScalar(QString::fromLatin1(k), read)) << k;
        EXPECT_EQ(read, v) << k;
    }
}

TEST(MatrixOperation, TagsOutsideTheListShowNothing) {
    EXPECT_EQ(MatrixOperation::run(14, A, B, "2").text, QString());
    EXPECT_TRUE(MatrixOperation::run(0, QString(), B, "2").error);
}

} // namespace
