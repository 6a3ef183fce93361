// Offscreen widget tests of the colour mode in a calculator window: read-outs, hex entry, sliders,
// pickers, copies, the colour memory with its palette files, and the colour-book browser.
#include "ColorPrinters.h"
#include "calculator/color/ColorMemory.h"
#include "calculator/color/ColorModeBody.h"
#include "calculator/color/ColorModes.h"
#include "calculator/color/ColorPickers.h"
#include "calculator/window/CalculatorFixture.h"
#include "calculator/window/CalculatorTheme.h"
#include "calculator/window/CalculatorWindowController.h"
#include "calculator/window/DraggableSegmentedControl.h"
#include "calculator/window/ModeBuilderTable.h"
#include "platform/Defaults.h"
#include "platform/GlobalPointer.h"
#include "platform/Pasteboard.h"
#include "platform/Services.h"
#include "platform/WindowServer.h"
#include "platform/sim/SimPasteboard.h"
#include "support/TestPaths.h"

#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

using namespace tovrika;
using Controller = CalculatorWindowController;

namespace {

class ColorModeTest : public test::CalculatorFixture {
protected:
    void SetUp() override {
        CalculatorFixture::SetUp();
        savedDataDirs = qgetenv("XDG_DATA_DIRS");
        qputenv("XDG_DATA_DIRS", noSystemBooks.path().toUtf8());
        QDir(ColorCatalog::importDir()).removeRecursively();
        platform::services().install<platform::Pasteboard>(pasteboard);
        registerColorModes(modes,
                           {&*pasteboard, platform::services().find<platform::WindowServer>(),
                            platform::services().find<platform::GlobalPointer>()},
                           colorDialogs);
        calculatorWindows().standalone = false;
        dialogs().beep = [this] { ++beeps; };
        dialogs().warn = [this](QWidget*, const QString& m) { alerts << m; };
        dialogs().saveFile = [this](QWidget*, const QString& proposed, const QString&) {
            proposedNames << proposed;
            return savePath;
        };
        colorDialogs->openPalette = [this](QWidget*) { return openPath; };
        colorDialogs->openBook = [this](QWidget*) { return openPath; };
        colorDialogs->replaceOrAdd = [this](QWidget*) {
            ++questions;
            return answer;
        };
        colorDialogs->alert = [this](QWidget*, const QString& m, const QString& info) {
            alerts << m + " | " + info;
        };
        // Colour mode is the one shown when a window opens.
        world.defaults->set("calcLastMode", 10);
    }
    void TearDown() override {
        const auto list = calculatorWindows().controllers();
        for (Controller* c : list)
            c->window()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        qputenv("XDG_DATA_DIRS", savedDataDirs);
        CalculatorFixture::TearDown();
    }

    ColorMode& open() {
        Controller* c = calculatorWindows().openNew();
        EXPECT_EQ(c->mode(), CalcMode::color);
        scheduler().runPending();
        return ColorMode::of(*c);
    }
    static void enterHex(ColorMode& m, const QString& text) {
        m.colorHexField->setText(text);
        QTest::keyClick(m.colorHexField.data(), Qt::Key_Return);
    }
    static QStringList shownTexts(ColorMode& m) {
        return {m.colorHexField->text(),    m.colorRVal->text(),     m.colorGVal->text(),
                m.colorBVal->text(),        m.colorRGBLabel->text(), m.colorHSBLabel->text(),
                m.colorNearestLabel->text()};
    }
    static QStringList bookNames(ColorMode& m) {
        QStringList out;
        for (const auto& e : m.shownBookEntries())
            out << e.name;
        return out;
    }
    static QList<QPushButton*> gridSwatches(ColorMode& m) {
        return m.colorBookGrid->findChildren<QPushButton*>("colorBookSwatch");
    }
    static QList<int> rowLengths(ColorMode& m) {
        QList<int> out;
        QLayout* box = m.colorBookGrid->layout();
        for (int i = 0; i < box->count(); ++i)
            out << box->itemAt(i)->layout()->count();
        return out;
    }
    static QList<QPushButton*> memorySwatches(ColorMode& m) {
        QList<QPushButton*> out;
        for (int i = 0; i < 40; ++i)
            if (auto* b = m.colorMemoryStack->parentWidget()->findChild<QPushButton*>(
                    QString("colorMemory%1").arg(i)))
                out << b;
        return out;
    }
    static QPushButton* button(ColorMode& m, const char* name) {
        auto* b = m.colorSwatch->window()->findChild<QPushButton*>(name);
        EXPECT_NE(b, nullptr) << name;
        return b;
    }
    QString writeFile(const QString& name, const QByteArray& bytes) {
        const QString path = files.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    QStringList stored() { return ColorMemory::load(*world.defaults); }

    std::shared_ptr<platform::sim::SimPasteboard> pasteboard =
        std::make_shared<platform::sim::SimPasteboard>();
    QTemporaryDir noSystemBooks, files;
    QByteArray savedDataDirs;
    std::shared_ptr<ColorDialogs> colorDialogs = std::make_shared<ColorDialogs>(ColorDialogs::standard());
    int beeps = 0, questions = 0, answer = 0;
    QStringList alerts, proposedNames;
    QString savePath, openPath;
};

} // namespace

TEST_F(ColorModeTest, ANewWindowShowsTheInitialColour) {
    ColorMode& m = open();
    EXPECT_EQ(shownTexts(m), (QStringList{"#3385E6", "51", "133", "230", "RGB   51, 133, 230",
                                          "HSB   213°, 78%, 90%", "Nearest: dodgerblue   #1E90FF"}));
    EXPECT_EQ(m.colorRSlider->value(), 5100);
    EXPECT_EQ(m.colorGSlider->value(), 13300);
    EXPECT_EQ(m.colorBSlider->value(), 23000);
    EXPECT_EQ(m.colorSwatch->layer.background.rgb(), QColor(0x33, 0x85, 0xE6).rgb());
    EXPECT_EQ(hexString(m.colorWheel->color()), "#3385E6");
    EXPECT_EQ(hexString(m.colorSquare->color()), "#3385E6");
    EXPECT_EQ(m.colorBookPopup->currentText(), "Web colors (CSS)");
}

// Switching modes keeps the window where it is and as large as it is, so the segment under the
// pointer stays there for the next click; the colour mode, larger than the window, scrolls.
TEST_F(ColorModeTest, EveryModeSwitchKeepsTheWindowsPlaceAndSize) {
    world.defaults->set("calcLastMode", 0);
    Controller* c = calculatorWindows().openNew();
    QMainWindow* window = c->window();
    scheduler().runPending();
    QApplication::processEvents();
    auto place = [window] {
        const QRect r = window->geometry();
        return QString("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
    };
    const std::string frame = place();
    ASSERT_EQ(window->size(), QSize(640, 600));
    int switches = 0;
    for (int pass = 0; pass < 2; ++pass)
        for (DraggableSegmentedControl* row : {c->segTop(), c->segBottom()})
            for (int i = 0; i < row->segmentCount(); ++i) {
                const QString title = row->labels()[i];
                const QPoint pointer = row->mapToGlobal(row->segmentRect(i).center());
                QTest::mouseClick(row, Qt::LeftButton, {}, row->mapFromGlobal(pointer));
                ASSERT_EQ(calcModeTitle(c->mode()), title);
                ++switches;
                // The layout's requests and whatever the body queued after them.
                QApplication::processEvents();
                scheduler().runPending();
                QApplication::processEvents();
                EXPECT_EQ(place(), frame) << "after " << title.toStdString();
                EXPECT_EQ(row->segmentIndex(row->mapFromGlobal(pointer)), std::optional<int>(i))
                    << "the pointer left the segment of " << title.toStdString();
            }
    EXPECT_EQ(switches, 28);

    c->showMode(CalcMode::color);
    QApplication::processEvents();
    scheduler().runPending();
    QApplication::processEvents();
    EXPECT_EQ(place(), frame);
    ColorMode& m = ColorMode::of(*c);
    auto* scroll = window->findChild<QScrollArea*>("colorBodyScroll");
    ASSERT_NE(scroll, nullptr);
    // The mode keeps its own size inside the window and the scroll bars reach all of it.
    QWidget* content = scroll->widget();
    EXPECT_GE(content->width(), content->minimumSizeHint().width());
    EXPECT_GE(content->height(), content->minimumSizeHint().height());
    EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0) << "the mode is taller than the window";
    EXPECT_EQ(scroll->verticalScrollBar()->maximum(), content->height() - scroll->viewport()->height());
    EXPECT_EQ(scroll->horizontalScrollBar()->maximum(),
              std::max(0, content->width() - scroll->viewport()->width()));
    // The controls at the corners of the mode scroll into view: the swatch at the top left, the
    // square at the right, the memory's last button at the bottom.
    for (QWidget* part :
         {static_cast<QWidget*>(m.colorSwatch.data()), static_cast<QWidget*>(m.colorSquare.data()),
          static_cast<QWidget*>(window->findChild<QPushButton*>("colorClearMemory"))}) {
        ASSERT_NE(part, nullptr);
        scroll->ensureWidgetVisible(part, 0, 0);
        QApplication::processEvents();
        const QRect shown(part->mapTo(scroll->viewport(), QPoint(0, 0)), part->size());
        EXPECT_TRUE(scroll->viewport()->rect().contains(shown))
            << part->objectName().toStdString() << " at " << shown.x() << "," << shown.y() << " "
            << shown.width() << "x" << shown.height();
    }
}

// At the window's first size the mode needed a horizontal scroll bar, and the square, "Palette…"
// and "Import a color book…" were cut at the right edge. The mode fits the window's width: the
// rows wrap or shrink, and every control of it lies inside the viewport once scrolled to, which
// is only ever downwards. Russian texts are longer.
TEST_F(ColorModeTest, TheModeFitsTheWidthOfTheWindowInEitherLanguage) {
    for (const bool russian : {false, true}) {
        SCOPED_TRACE(russian ? "ru" : "en");
        QTranslator table;
        if (russian) {
            ASSERT_TRUE(table.load("tovrika_ru", test::bundlesDir() + "/../translations"));
            QCoreApplication::installTranslator(&table);
        }
        Controller* c = calculatorWindows().openNew();
        QMainWindow* window = c->window();
        QApplication::processEvents();
        scheduler().runPending();
        QApplication::processEvents();
        ASSERT_EQ(window->size(), QSize(640, 600));
        auto* scroll = window->findChild<QScrollArea*>("colorBodyScroll");
        ASSERT_NE(scroll, nullptr);
        QWidget* content = scroll->widget();
        EXPECT_EQ(scroll->horizontalScrollBar()->maximum(), 0);
        EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible());
        EXPECT_LE(content->width(), scroll->viewport()->width());
        EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0) << "the mode is still taller than the window";
        // The table is in effect.
        EXPECT_EQ(window->findChild<QPushButton*>("colorOpenPanel")->text(),
                  russian ? "Палитра…" : "Palette…");

        // The book's grid scrolls down inside the book's own view, as wide as that view: no
        // swatch is cut at its right edge.
        ColorMode& m = ColorMode::of(*c);
        QWidget* books = m.colorBookScroll->viewport();
        EXPECT_LE(m.colorBookGrid->width(), books->width());
        const QList<QPushButton*> swatches = gridSwatches(m);
        EXPECT_FALSE(swatches.isEmpty());
        for (QPushButton* swatch : swatches) {
            const int right = swatch->mapTo(books, QPoint(swatch->width(), 0)).x();
            EXPECT_LE(right, books->width()) << swatch->toolTip().toStdString();
        }
        int checked = 0;
        for (QWidget* part : content->findChildren<QWidget*>()) {
            if (!part->objectName().startsWith("color") || !part->isVisibleTo(content) ||
                m.colorBookScroll->isAncestorOf(part))
                continue;
            ++checked;
            const std::string name = part->objectName().toStdString();
            scroll->ensureWidgetVisible(part, 0, 0);
            QApplication::processEvents();
            EXPECT_EQ(scroll->horizontalScrollBar()->value(), 0) << name;
            const QRect shown(part->mapTo(scroll->viewport(), QPoint(0, 0)), part->size());
            EXPECT_TRUE(scroll->viewport()->rect().contains(shown))
                << name << " at " << shown.x() << "," << shown.y() << " " << shown.width() << "x"
                << shown.height() << " in " << scroll->viewport()->width() << "x"
                << scroll->viewport()->height();
            // Nothing is squeezed below what its text or picture needs, unless made that wide.
            if (part->minimumWidth() != part->maximumWidth()) {
                EXPECT_GE(part->width(), part->minimumSizeHint().width()) << name;
            }
        }
        EXPECT_GE(checked, 20);
        window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (russian) QCoreApplication::removeTranslator(&table);
    }
}

TEST_F(ColorModeTest, HexEntryReadsOrPutsTheCurrentValueBack) {
    ColorMode& m = open();
    struct Case {
        const char* typed;
        const char* colour; // the current colour afterwards
        const char* field;  // the field's text afterwards
    };
    const Case cases[] = {
        {"#abc", "#AABBCC", "#abc"},
        {"abc", "#AABBCC", "abc"},
        {"  #AABBCC\n", "#AABBCC", "  #AABBCC\n"},
        {"ff7f50", "#FF7F50", "ff7f50"},
    };
    for (const Case& c : cases) {
        enterHex(m, c.typed);
        EXPECT_EQ(hexString(m.currentColor), c.colour) << c.typed;
        EXPECT_EQ(m.colorHexField->text(), c.field) << c.typed;
    }
    EXPECT_EQ(m.colorNearestLabel->text(), "Nearest: coral   #FF7F50");
    EXPECT_EQ(m.colorRSlider->value(), 25500) << "a read value moves the sliders";
    for (const char* bad : {"#3385E6FF", "##3385E6", "33 85 E6", "+3385E", ""}) {
        enterHex(m, bad);
        EXPECT_EQ(hexString(m.currentColor), "#FF7F50") << bad;
        EXPECT_EQ(m.colorHexField->text(), "#FF7F50") << bad;
    }
}

TEST_F(ColorModeTest, ADraggedSliderKeepsItsFractionalPosition) {
    ColorMode& m = open();
    m.colorRSlider->setValue(12345); // 123.45 of 255
    EXPECT_EQ(m.colorRSlider->value(), 12345);
    EXPECT_DOUBLE_EQ(m.currentColor.red(), 123.45 / 255);
    EXPECT_EQ(m.colorRVal->text(), "123");
    EXPECT_EQ(m.colorHexField->text(), "#7B85E6");
    EXPECT_EQ(m.colorRGBLabel->text(), "RGB   123, 133, 230");
}

TEST_F(ColorModeTest, PickersChangeTheColour) {
    ColorMode& m = open();
    enterHex(m, "#000000");
    // The ring to the right of the centre is red; on black it gives full saturation and brightness.
    ColorWheelView* wheel = m.colorWheel;
    const QPointF c = wheel->centre();
    QTest::mouseClick(wheel, Qt::LeftButton, {}, (c + QPointF(wheel->side() * 0.455, 0)).toPoint());
    EXPECT_EQ(hexString(m.currentColor), "#FF0000");
    // Straight up is a quarter turn: hue 90°.
    QTest::mouseClick(wheel, Qt::LeftButton, {}, (c - QPointF(0, wheel->side() * 0.455)).toPoint());
    EXPECT_EQ(m.colorHSBLabel->text(), "HSB   90°, 100%, 100%");
    // The square's lower left corner is black, its top right the pure hue.
    ColorSquareView* square = m.colorSquare;
    QTest::mouseClick(square, Qt::LeftButton, {}, QPoint(square->width() - 1, 0));
    EXPECT_EQ(m.colorHSBLabel->text(), "HSB   90°, 99%, 100%");
    QTest::mouseClick(square, Qt::LeftButton, {}, QPoint(0, square->height()));
    EXPECT_EQ(hexString(m.currentColor), "#000000");
    // Saturation and brightness from the triangle keep the hue of the current colour.
    enterHex(m, "#3385E6");
    wheel->onPickSV(1, 1);
    EXPECT_EQ(m.colorHSBLabel->text(), "HSB   213°, 100%, 100%");
}

TEST_F(ColorModeTest, CopiesPutPlainText) {
    ColorMode& m = open();
    button(m, "colorCopyHex")->click();
    EXPECT_EQ(pasteboard->string(), "#3385E6");
    button(m, "colorCopyRGB")->click();
    EXPECT_EQ(pasteboard->string(), "rgb(51, 133, 230)");
    EXPECT_EQ(pasteboard->items().size(), 1);
}

TEST_F(ColorModeTest, MemoryRemembersRecallsAndClears) {
    world.defaults->set(ColorMemory::key, QVariantList{"#ff0000", "nonsense"});
    ColorMode& m = open();
    QList<QPushButton*> swatches = memorySwatches(m);
    ASSERT_EQ(swatches.size(), 2);
    EXPECT_EQ(swatches[1]->toolTip(), "nonsense");
    EXPECT_EQ(static_cast<CalcSkinnedButton*>(swatches[1])->layer.background.rgb(), QColor(Qt::gray).rgb());
    swatches[1]->click();
    EXPECT_EQ(hexString(m.currentColor), "#3385E6") << "an unreadable entry recalls nothing";

    button(m, "colorSaveCurrent")->click();
    enterHex(m, "#FF0000");
    button(m, "colorSaveCurrent")->click();
    EXPECT_EQ(stored(), (QStringList{"#FF0000", "#3385E6", "nonsense"}))
        << "the same colour in any case moves up";
    memorySwatches(m)[1]->click();
    EXPECT_EQ(hexString(m.currentColor), "#3385E6");
    EXPECT_EQ(stored().first(), "#FF0000") << "recalling does not reorder";

    for (int i = 0; i < 31; ++i) {
        m.currentColor = Color::rgb(i / 255.0, 0, 0);
        button(m, "colorSaveCurrent")->click();
    }
    EXPECT_EQ(stored().size(), 30);
    EXPECT_EQ(stored().first(), "#1E0000");
    EXPECT_EQ(stored().last(), "#010000");
    EXPECT_EQ(memorySwatches(m).size(), 30);
    EXPECT_EQ(m.colorMemoryStack->count(), 3) << "three rows of ten";

    button(m, "colorClearMemory")->click();
    EXPECT_TRUE(stored().isEmpty());
    EXPECT_TRUE(memorySwatches(m).isEmpty());
}

TEST_F(ColorModeTest, TwoWindowsRememberIntoOneMemory) {
    ColorMode& a = open();
    ColorMode& b = open();
    a.currentColor = Color::rgb(1, 0, 0);
    button(a, "colorSaveCurrent")->click();
    b.currentColor = Color::rgb(0, 1, 0);
    button(b, "colorSaveCurrent")->click();
    EXPECT_EQ(stored(), (QStringList{"#00FF00", "#FF0000"}))
        << "the second window keeps the first one's colour";
    EXPECT_EQ(b.colorMemory, stored());
}

TEST_F(ColorModeTest, PaletteFilesRoundTrip) {
    ColorMode& m = open();
    savePath = files.filePath("palette.md");
    button(m, "colorExportPalette")->click();
    EXPECT_EQ(beeps, 1) << "an empty memory beeps";
    EXPECT_TRUE(proposedNames.isEmpty());

    button(m, "colorSaveCurrent")->click();
    scheduler().setCurrentDateTime(QDateTime(QDate(2026, 3, 4), QTime(5, 6)));
    button(m, "colorExportPalette")->click();
    EXPECT_EQ(proposedNames, QStringList{"palette-2026-03-04-0506.json"});
    QFile md(savePath);
    ASSERT_TRUE(md.open(QIODevice::ReadOnly));
    EXPECT_EQ(md.readAll(), "# Color palette\n\n_2026-03-04 05:06_\n\n- `#3385E6`\n");

    // Loading it into the non-empty memory asks; Cancel changes nothing.
    openPath = savePath;
    answer = 2;
    enterHex(m, "#00FF00");
    button(m, "colorSaveCurrent")->click();
    button(m, "colorImportPalette")->click();
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(stored(), (QStringList{"#00FF00", "#3385E6"}));
    answer = 0;
    button(m, "colorImportPalette")->click();
    EXPECT_EQ(stored(), QStringList{"#3385E6"}) << "Replace";

    savePath = files.filePath("palette.json");
    button(m, "colorExportPalette")->click();
    button(m, "colorClearMemory")->click();
    openPath = savePath;
    button(m, "colorImportPalette")->click();
    EXPECT_EQ(stored(), QStringList{"#3385E6"}) << "an empty memory takes the file without a question";
    EXPECT_EQ(questions, 2);

    // Three-digit and lower-case entries load in their #RRGGBB form, so they survive a Markdown
    // round trip and match remembered colours; Add puts the loaded ones first.
    openPath = writeFile("short.json", R"(["#ff0000", "nonsense", "abc", "#3385e6"])");
    answer = 1;
    button(m, "colorImportPalette")->click();
    EXPECT_EQ(stored(), (QStringList{"#FF0000", "#AABBCC", "#3385E6"}));
    EXPECT_EQ(memorySwatches(m)[1]->toolTip(), "#AABBCC");

    openPath = writeFile("none.txt", "#3385E6FF and #12345 only");
    button(m, "colorImportPalette")->click();
    EXPECT_EQ(alerts, QStringList{"No colors found in the file | "});
    EXPECT_EQ(stored().size(), 3);
    openPath = writeFile("latin1.txt", "\xff\xfe#123456");
    button(m, "colorImportPalette")->click();
    EXPECT_EQ(alerts.size(), 1) << "a file that is no UTF-8 is ignored silently";
}

TEST_F(ColorModeTest, BookFilterMatchesNamesAndHex) {
    ColorMode& m = open();
    const auto filtered = [&](const QString& q) {
        m.colorBookSearch->setText(q);
        QTest::keyClick(m.colorBookSearch.data(), Qt::Key_Return);
        return bookNames(m);
    };
    EXPECT_EQ(filtered("coral"), (QStringList{"coral", "lightcoral"}));
    EXPECT_EQ(filtered(" \tCORAL\t "), (QStringList{"coral", "lightcoral"}));
    const auto& css = ColorCatalog::cssBook();
    int withFF = 0, redFF = 0;
    for (const auto& e : css) {
        withFF += hexString(e.color).contains("FF");
        redFF += hexString(e.color).startsWith("#FF");
    }
    EXPECT_EQ(filtered("ff").size(), withFF);
    EXPECT_EQ(filtered("#ff").size(), redFF);
    EXPECT_LT(redFF, withFF);
    EXPECT_EQ(gridSwatches(m).size(), redFF);
    EXPECT_TRUE(filtered("no such colour").isEmpty());
    EXPECT_TRUE(gridSwatches(m).isEmpty());
    EXPECT_EQ(m.colorNearestLabel->text(), "Nearest: dodgerblue   #1E90FF")
        << "the nearest entry ignores the filter";

    // Typing alone does not rebuild the grid; choosing another book applies the filter.
    m.colorBookSearch->setText("");
    EXPECT_TRUE(gridSwatches(m).isEmpty());
    m.colorBookPopup->setCurrentIndex(1);
    EXPECT_EQ(gridSwatches(m).size(),
              std::min<qsizetype>(ColorCatalog::materialBook().size(), ColorMode::gridLimit));
}

TEST_F(ColorModeTest, GridRowsFollowTheWidthAndSwatchesPick) {
    ColorMode& m = open();
    QScrollArea* scroll = m.colorBookScroll;
    const int bar = scroll->verticalScrollBar()->sizeHint().width();
    struct Case {
        int viewport, perRow;
    };
    for (const Case c : {Case{300, 11}, Case{26, 12}, Case{27, 1}, Case{51, 1}, Case{52, 2}, Case{612, 23}}) {
        scroll->setFixedWidth(c.viewport + bar);
        QApplication::processEvents();
        ASSERT_EQ(scroll->viewport()->width(), c.viewport);
        EXPECT_EQ(m.swatchesPerRow(), c.perRow) << c.viewport;
        EXPECT_EQ(m.lastSwatchesPerRow(), c.perRow) << "a resize rebuilds the grid " << c.viewport;
        const QList<int> rows = rowLengths(m);
        ASSERT_FALSE(rows.isEmpty());
        EXPECT_EQ(rows.first(), std::min<int>(c.perRow, int(ColorCatalog::cssBook().size())));
    }
    const QList<QPushButton*> swatches = gridSwatches(m);
    ASSERT_EQ(swatches.size(), ColorCatalog::cssBook().size()) << "the CSS book is below the limit";
    const ColorCatalog::Entry& third = ColorCatalog::cssBook()[2];
    EXPECT_EQ(swatches[2]->toolTip(), third.name + "   " + hexString(third.color));
    swatches[2]->click();
    EXPECT_EQ(hexString(m.currentColor), hexString(third.color));
    EXPECT_EQ(m.colorHexField->text(), hexString(third.color));
    EXPECT_TRUE(m.colorNearestLabel->text().endsWith(hexString(third.color)));
}

TEST_F(ColorModeTest, ImportedBooksAreChosenAndLargeOnesCut) {
    ColorMode& m = open();
    QByteArray big;
    for (int i = 0; i < 250; ++i)
        big += QString("c%1,#%2\n").arg(i).arg(i * 4111, 6, 16, QChar('0')).toUtf8();
    openPath = writeFile("Big Book.csv", big);
    button(m, "colorImportBook")->click();
    EXPECT_TRUE(alerts.isEmpty()) << alerts.join(";").toStdString();
    const int books = m.colorBookPopup->count();
    EXPECT_EQ(m.colorBookPopup->currentIndex(), books - 1);
    EXPECT_EQ(m.colorBookPopup->currentText(), m.colorBooks.last().title);
    EXPECT_EQ(gridSwatches(m).size(), ColorMode::gridLimit);
    m.colorBookSearch->setText("c24");
    QTest::keyClick(m.colorBookSearch.data(), Qt::Key_Return);
    EXPECT_EQ(bookNames(m), (QStringList{"c24", "c240", "c241", "c242", "c243", "c244", "c245", "c246",
                                         "c247", "c248", "c249"}));

    m.colorBookPopup->setCurrentIndex(0);
    button(m, "colorImportBook")->click();
    EXPECT_EQ(m.colorBookPopup->count(), books) << "a second import replaces the copy";
    EXPECT_EQ(m.colorBookPopup->currentIndex(), books - 1);

    openPath = writeFile("empty.csv", "no colours here\n");
    button(m, "colorImportBook")->click();
    EXPECT_EQ(alerts, QStringList{"Could not read the color book | Expected «name,#RRGGBB» per line, or JSON "
                                  "with name/hex fields."});
    EXPECT_EQ(m.colorBookPopup->count(), books);
}

TEST_F(ColorModeTest, StateOutlivesModeSwitches) {
    ColorMode& m = open();
    enterHex(m, "#102030");
    Controller* c = calculatorWindows().controllers().back();
    c->showMode(CalcMode::simple);
    EXPECT_EQ(m.colorHexField, nullptr) << "the old controls went with the body";
    c->showMode(CalcMode::color);
    EXPECT_EQ(&ColorMode::of(*c), &m);
    EXPECT_EQ(m.colorHexField->text(), "#102030");
    EXPECT_EQ(m.colorBookPopup->currentIndex(), 0);
}

TEST_F(ColorModeTest, TextsSpeakRussian) {
    QTranslator russian;
    ASSERT_TRUE(russian.load("tovrika_ru", test::bundlesDir() + "/../translations"));
    QCoreApplication::installTranslator(&russian);
    for (const char* source : {"Pick from screen",
                               "Palette…",
                               "Copy HEX",
                               "Copy RGB",
                               "Search by name or HEX",
                               "Import a color book…",
                               "Nearest:",
                               "Memory",
                               "Load palette…",
                               "Save palette…",
                               "Save color",
                               "Clear memory",
                               "Colors",
                               "Extension .md saves a readable table, any other saves JSON",
                               "No colors found in the file",
                               "Load palette",
                               "The current palette is not empty. Replace it or add the loaded colors?",
                               "Replace",
                               "Add",
                               "Cancel",
                               "A color book: Adobe .acb/.ase, or «name,#RRGGBB» per line, or JSON.",
                               "Could not read the color book",
                               "Expected «name,#RRGGBB» per line, or JSON with name/hex fields."})
        EXPECT_NE(QCoreApplication::translate("ColorMode", source), QString::fromUtf8(source)) << source;
    EXPECT_EQ(ColorCatalog::cssTitle(), "Веб-цвета (CSS)");
    EXPECT_FALSE(QCoreApplication::translate("ColorCatalog", "Material Design").isEmpty());
    EXPECT_EQ(QCoreApplication::translate("ColorPalette", "Color palette"), "Цветовая палитра");
    ColorMode& m = open();
    EXPECT_EQ(button(m, "colorPickScreen")->text(), "Взять с экрана");
    EXPECT_EQ(m.colorBookPopup->itemText(0), "Веб-цвета (CSS)");
    EXPECT_TRUE(m.colorNearestLabel->text().startsWith("Ближайший: "))
        << m.colorNearestLabel->text().toStdString();
    QCoreApplication::removeTranslator(&russian);
}

TEST_F(ColorModeTest, TheSharedColourPanelReportsToTheWindowThatOpenedItLast) {
    ColorMode& a = open();
    ColorMode& b = open();
    button(a, "colorOpenPanel")->click();
    QColorDialog* panel = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QColorDialog*>(w); d && d->isVisible()) panel = d;
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->currentColor().rgb(), QColor(0x33, 0x85, 0xE6).rgb())
        << "it starts from the current colour";
    panel->setCurrentColor(QColor(0x12, 0x34, 0x56));
    EXPECT_EQ(a.colorHexField->text(), "#123456");
    enterHex(b, "#FF0000");
    button(b, "colorOpenPanel")->click();
    EXPECT_EQ(panel->currentColor().rgb(), QColor(0xFF, 0, 0).rgb());
    panel->setCurrentColor(QColor(0, 0xFF, 0));
    EXPECT_EQ(b.colorHexField->text(), "#00FF00");
    EXPECT_EQ(a.colorHexField->text(), "#123456") << "the first window no longer follows the panel";
    panel->close();
}
