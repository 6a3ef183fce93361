// The one table of named functions: each name once, the real evaluations numbered like the
// function compiler's switch, and the rows that only evaluate written like any unknown name.
#include "calculator/expression/FunctionTable.h"
#include "calculator/expression/LatexWriter.h"

#include <gtest/gtest.h>
#include <set>

using namespace tovrika;

TEST(FunctionTable, EachNameOnceAndEveryRealIndexOnce) {
    std::set<int> real;
    for (const FunctionEntry& e : allFunctions()) {
        const std::string name = e.name.toString().toStdString();
        // A second row of a name would never be found.
        EXPECT_EQ(findFunction(e.name), &e) << name;
        EXPECT_EQ(e.family, functionFamily(e.shape)) << name;
        if (e.realIndex >= 0) {
            EXPECT_TRUE(real.insert(e.realIndex).second) << name << " repeats its index";
        }
    }
    ASSERT_EQ(real.size(), size_t(kRealFunctionCount));
    EXPECT_EQ(*real.begin(), 0);
    EXPECT_EQ(*real.rbegin(), kRealFunctionCount - 1);
}

TEST(FunctionTable, ComplexOnlyNamesKeepTheGeneralFormAndNoRealFunction) {
    const std::pair<const char*, const char*> cases[] = {
        {"conj(z)", "\\operatorname{conj}\\left(z\\right)"},
        {"re(z)", "\\operatorname{re}\\left(z\\right)"},
        {"im()", "\\operatorname{im}"},
        {"arg(z, w)", "\\operatorname{arg}\\left(z,\\; w\\right)"},
    };
    for (const auto& [input, expected] : cases) {
        const auto tree = LatexWriter::parse(QString::fromLatin1(input));
        ASSERT_TRUE(tree) << input;
        EXPECT_EQ(LatexWriter::tex(*tree).s, QString::fromLatin1(expected)) << input;
        EXPECT_EQ(realFunctionIndex(tree->text), kRealFunctionCount) << input;
        EXPECT_NE(complexFunction(tree->text), ComplexFunction::None) << input;
    }
    // The complex "log" is the natural one; the real one is to base 10.
    EXPECT_EQ(complexFunction(u"log"), complexFunction(u"ln"));
    EXPECT_NE(realFunctionIndex(u"log"), realFunctionIndex(u"ln"));
    EXPECT_EQ(complexFunction(u"Sin"), ComplexFunction::None);
}
