// Texts and geometry of the clipboard popups.
#include "clipboard/ClipboardLayout.h"

#include <gtest/gtest.h>

namespace tovrika::test {
namespace {

namespace layout = clipboard_layout;

TEST(ClipboardLayoutTest, MenuItemsNumberShortenAndTakeKeys) {
    QStringList entries;
    for (int i = 0; i < 25; ++i)
        entries << QString("e%1").arg(i);
    entries[2] = "tab\there\nand line";
    entries[3] = QString(81, 'x');
    const QList<layout::MenuItem> items = layout::menuItems(entries);
    ASSERT_EQ(items.size(), 20);
    EXPECT_EQ(items[0].title, "1.  e0");
    EXPECT_EQ(items[2].title, "3.  tab here and line");
    EXPECT_EQ(items[3].title, "4.  " + QString(80, 'x') + "…");
    EXPECT_EQ(items[3].text, QString(81, 'x')); // a pick pastes all of it
    const QStringList keys = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0",
                              "",  "",  "",  "",  "",  "",  "",  "",  "",  ""};
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(items[i].keyEquivalent, keys[i]) << i;
    EXPECT_TRUE(layout::menuItems({}).isEmpty());
}

TEST(ClipboardLayoutTest, PopupFrameSitsAboveTheAnchorInsideItsScreen) {
    const QList<QRect> screens = {QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)};
    struct Case {
        const char* name;
        QRect anchor;
        int entries;
        QRect frame;
    };
    const Case cases[] = {
        {"middle, empty", QRect(900, 1050, 30, 30), 0, QRect(745, 1050 - 8 - 42, 340, 42)},
        {"three entries", QRect(900, 1050, 30, 30), 3, QRect(745, 1050 - 8 - 94, 340, 94)},
        {"right edge", QRect(1900, 1050, 20, 30), 20, QRect(1920 - 8 - 340, 1050 - 8 - 536, 340, 536)},
        {"left edge", QRect(2, 1050, 20, 30), 1, QRect(8, 1050 - 8 - 42, 340, 42)},
        {"second screen's left edge", QRect(1925, 990, 20, 30), 1, QRect(1928, 990 - 8 - 42, 340, 42)},
        {"off every screen: the main one", QRect(5000, 1050, 20, 30), 1, QRect(1920 - 348, 1000, 340, 42)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(layout::popupFrame(c.anchor, screens, c.entries), c.frame);
    }
    // The main screen away from the desktop's origin, a second one left of it and 200 points higher.
    const QList<QRect> shifted = {QRect(1280, 200, 1920, 1080), QRect(0, 0, 1280, 1024)};
    EXPECT_EQ(layout::popupFrame(QRect(1285, 1250, 30, 30), shifted, 1), QRect(1288, 1250 - 8 - 42, 340, 42));
    EXPECT_EQ(layout::popupFrame(QRect(5000, 1250, 20, 30), shifted, 1), QRect(3200 - 348, 1200, 340, 42));
    EXPECT_TRUE(layout::popupFrame(QRect(0, 0, 10, 10), {}, 1).isEmpty());
    EXPECT_EQ(layout::rowFrame(0), QRect(8, 8, 324, 26));
    EXPECT_EQ(layout::rowFrame(2), QRect(8, 60, 324, 26));
}

TEST(ClipboardLayoutTest, RowLabelsAndIcons) {
    struct Case {
        RichEntry entry;
        QString label;
        QString symbol;
    };
    RichEntry image = RichEntry::makeImage(QImage(640, 480, QImage::Format_RGB32));
    const Case cases[] = {
        {RichEntry::makeText("  \thttps://example.org/x\n"), "https://example.org/x", "globe"},
        {RichEntry::makeText("www.site.test"), "www.site.test", "globe"},
        {RichEntry::makeText("ftp://h/f"), "ftp://h/f", "globe"},
        {RichEntry::makeText("see https://example.org"), "see https://example.org", "doc.text"},
        {RichEntry::makeText("HTTP://upper.case"), "HTTP://upper.case", "doc.text"},
        {RichEntry::makeText(QString(71, 'y')), QString(70, 'y') + "…", "doc.text"},
        {RichEntry::makeText("a\tb\nc"), "a b c", "doc.text"},
        {image, "Image 640×480", ""},
        {RichEntry::makeFile("/home/u/report 2.pdf"), "report 2.pdf", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry.text.toStdString());
        EXPECT_EQ(layout::rowLabel(c.entry), c.label);
        EXPECT_EQ(layout::rowSymbol(c.entry), c.symbol);
    }
}

TEST(ClipboardLayoutTest, PreviewSizes) {
    struct Case {
        const char* name;
        layout::Preview preview;
        QSize size;
        QRect content;
    };
    const Case cases[] = {
        {"4000×3000 image, limited by width",
         layout::imagePreview({4000, 3000}),
         {420, 318},
         {6, 6, 408, 306}},
        {"tall image, limited by height", layout::imagePreview({100, 3480}), {72, 360}, {6, 6, 60, 348}},
        {"10×10 image keeps scale 1", layout::imagePreview({10, 10}), {72, 52}, {6, 6, 60, 40}},
        {"short text", layout::textPreview(30), {420, 46}, {10, 8, 400, 30}},
        {"long text capped at 360", layout::textPreview(344), {420, 360}, {10, 8, 400, 344}},
        {"file that is an image", layout::filePreview({816, 100}), {420, 116}, {6, 10, 408, 80}},
        {"small file image keeps its box", layout::filePreview({400, 300}), {412, 336}, {6, 10, 400, 300}},
        {"file that is no image", layout::filePreview({}), {420, 84}, {10, 12, 48, 48}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.preview.size, c.size);
        EXPECT_EQ(c.preview.content, c.content);
    }
    EXPECT_NEAR(layout::imagePreview({4000, 3000}).scale, 0.102, 1e-9);
    EXPECT_EQ(layout::previewText(QString(1201, 'z')), QString(1200, 'z') + "…");
    EXPECT_EQ(layout::previewText(QString(1200, 'z')), QString(1200, 'z'));
}

TEST(ClipboardLayoutTest, PreviewFrameBesideThePopupKeptOnScreen) {
    const QList<QRect> screens = {QRect(0, 0, 1920, 1080)};
    const QRect popup(1000, 500, 340, 536);
    struct Case {
        const char* name;
        QRect row;
        QSize size;
        QRect frame;
    };
    const Case cases[] = {
        {"centred on the row", QRect(1008, 700, 324, 26), {420, 100}, QRect(572, 663, 420, 100)},
        {"pushed below the top", QRect(1008, 0, 324, 26), {420, 360}, QRect(572, 8, 420, 360)},
        {"pushed above the bottom",
         QRect(1008, 1060, 324, 26),
         {420, 360},
         QRect(572, 1080 - 8 - 360, 420, 360)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(layout::previewFrame(popup, c.row, c.size, screens), c.frame);
    }
    // Kept inside the popup's screen where that is not at the desktop's origin.
    const QList<QRect> shifted = {QRect(1280, 200, 1920, 1080), QRect(0, 0, 1280, 1024)};
    EXPECT_EQ(
        layout::previewFrame(QRect(1300, 700, 340, 536), QRect(1308, 1230, 324, 26), {420, 360}, shifted),
        QRect(872, 1280 - 8 - 360, 420, 360));
    EXPECT_EQ(
        layout::previewFrame(QRect(1300, 700, 340, 536), QRect(1308, 190, 324, 26), {420, 360}, shifted),
        QRect(872, 208, 420, 360));
}

} // namespace
} // namespace tovrika::test
