#include "calculator/color/ColorPalette.h"
#include "ColorPrinters.h"
#include "calculator/color/ColorMemory.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tovrika;

namespace {

const QDateTime noon(QDate(2026, 3, 7), QTime(12, 5), Qt::UTC);

QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write(bytes);
    return path;
}

} // namespace

TEST(ColorPaletteFiles, MarkdownOfOneColour) {
    const QString md = ColorPalette::markdownText({"#3385E6"}, noon);
    EXPECT_EQ(md, "# Color palette\n\n_2026-03-07 12:05_\n\n- `#3385E6`\n");
    EXPECT_EQ(ColorPalette::parse(md), QStringList{"#3385E6"}) << "found again by the text scan";
}

TEST(ColorPaletteFiles, JsonIsOneStringPerLineAndLoadsBackUnchanged) {
    const QStringList memory = {"#3385E6", "#000000", "#FFFFFF"};
    const QString json = ColorPalette::jsonText(memory);
    const QStringList lines = json.trimmed().split('\n');
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[0], "[");
    EXPECT_EQ(lines[1].trimmed(), "\"#3385E6\",");
    EXPECT_EQ(lines[4], "]");
    EXPECT_EQ(QJsonDocument::fromJson(json.toUtf8()).array(), QJsonArray::fromStringList(memory));
    EXPECT_EQ(ColorPalette::parse(json), memory);
}

// The loaded colours are #RRGGBB, however the file wrote them, so that they survive a Markdown
// round trip and meet the remembered colours they equal.
TEST(ColorPaletteFiles, JsonColoursAreLoadedInTheirHexForm) {
    const QStringList loaded = ColorPalette::parse(R"(["#ff0000", "nonsense", "abc", " #AABBCC "])");
    EXPECT_EQ(loaded, (QStringList{"#FF0000", "#AABBCC"}));
    EXPECT_EQ(ColorPalette::parse(ColorPalette::markdownText(loaded, noon)), loaded);
    EXPECT_EQ(ColorMemory::remembered(loaded, "#AABBCC"), (QStringList{"#AABBCC", "#FF0000"}));
}

TEST(ColorPaletteFiles, OtherJsonFallsBackToTheTextScan) {
    const std::pair<const char*, QStringList> cases[] = {
        {R"({"main": "#102030", "accent": "#405060"})", {"#102030", "#405060"}}, // order in the text
        {R"(["nonsense", "#zzzzzz", "see #0A0B0C"])", {"#0A0B0C"}},
        {R"(["#ff0000", 5, "#00ff00"])", {"#FF0000", "#00FF00"}}, // not all strings
        {R"([])", {}},
        {"not json #3385e6, #3385E6 and #3385E6.", {"#3385E6"}},
        {"#3385E6FF #3385E6_ #3385E6é x#3385E6", {"#3385E6"}}, // no word boundary after the first three
        {"#12345 #1234567 #ABCDEF", {"#ABCDEF"}},
        {"", {}},
        {"No colours found here", {}},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(ColorPalette::parse(QString::fromUtf8(text)), expected) << text;
}

TEST(ColorPaletteFiles, AtMostThirtyDistinctColoursAreLoaded) {
    QString text;
    for (int i = 0; i < 50; ++i)
        text += QString("#%1 #%1 ").arg(i * 3, 6, 16, QChar('0'));
    const QStringList loaded = ColorPalette::parse(text);
    ASSERT_EQ(loaded.size(), ColorMemory::limit);
    EXPECT_EQ(loaded.first(), "#000000");
    EXPECT_EQ(loaded.last(), QString("#%1").arg(29 * 3, 6, 16, QChar('0')).toUpper());
}

TEST(ColorPaletteFiles, ReadingAFile) {
    QTemporaryDir dir;
    EXPECT_EQ(ColorPalette::readFile(writeFile(dir, "p.md", "- `#3385E6`\n")), QString("- `#3385E6`\n"));
    EXPECT_EQ(ColorPalette::readFile(writeFile(dir, "empty.json", "")), QString(""));
    EXPECT_FALSE(ColorPalette::readFile(writeFile(dir, "latin1.txt",
                                                  "R\xf6"
                                                  "d #3385E6")));
    EXPECT_FALSE(ColorPalette::readFile(dir.filePath("missing.json")));
    EXPECT_FALSE(ColorPalette::readFile(dir.path())) << "a folder";
    EXPECT_FALSE(
        ColorPalette::readFile(writeFile(dir, "big.txt", QByteArray(ColorPalette::fileLimit + 1, '#'))));
    EXPECT_TRUE(
        ColorPalette::readFile(writeFile(dir, "limit.txt", QByteArray(ColorPalette::fileLimit, '#'))));
}

TEST(ColorPaletteFiles, NamesAndFormatChoice) {
    EXPECT_EQ(ColorPalette::proposedFileName(noon), "palette-2026-03-07-1205.json");
    EXPECT_TRUE(ColorPalette::isMarkdownPath("/x/palette.md"));
    EXPECT_TRUE(ColorPalette::isMarkdownPath("/x/palette.MD"));
    EXPECT_FALSE(ColorPalette::isMarkdownPath("/x/palette.json"));
    EXPECT_FALSE(ColorPalette::isMarkdownPath("/x/palette.markdown"));
    EXPECT_FALSE(ColorPalette::isMarkdownPath("/x/md"));
}
