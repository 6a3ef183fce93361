// The spreadsheet page in a real web view on the X display, driven by the probe program: it loads
// offline from the bundle, reads the language, follows the skin, and a workbook made outside the
// page survives open and save in both formats.
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMap>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>
#include <iterator>
#include <unistd.h>

inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

// Runs the probe on the bundle and gives its "key=value" lines; empty when it failed. With
// `dataHome`, the pages keep their storage there instead of in the test's home.
// With `asUser`, the probe runs as that user id (the test being root, which any folder lets write),
// its home in `dataHome`.
QMap<QString, QString> probe(QStringList args, const QString& dataHome = QString(), int asUser = -1) {
    QProcess probe;
    probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!dataHome.isEmpty()) env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
    QString program = QStringLiteral(TOVRIKA_SPREADSHEET_PROBE);
    args = QStringList{QStringLiteral("--bundle"), QStringLiteral(TOVRIKA_BUNDLE)} + args;
    if (asUser >= 0) {
        env.insert(QStringLiteral("HOME"), dataHome);
        env.insert(QStringLiteral("TMPDIR"), dataHome);
        env.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
        args = QStringList{QStringLiteral("--reuid=%1").arg(asUser), QStringLiteral("--regid=%1").arg(asUser),
                           QStringLiteral("--clear-groups"), program} +
               args;
        program = QStringLiteral("setpriv");
    }
    probe.setProcessEnvironment(env);
    probe.start(program, args);
    QMap<QString, QString> seen;
    if (!probe.waitForFinished(540000) || probe.exitStatus() != QProcess::NormalExit ||
        probe.exitCode() != 0) {
        ADD_FAILURE() << "the probe failed: " << probe.exitCode();
        return seen;
    }
    for (const QByteArray& line : probe.readAllStandardOutput().split('\n')) {
        const int eq = line.indexOf('=');
        if (eq > 0) seen[QString::fromUtf8(line.left(eq))] = QString::fromUtf8(line.mid(eq + 1));
    }
    // A probe that ends without tearing down its windows and pages has not shown that they work.
    if (seen.value(QStringLiteral("ended")) != QLatin1String("0")) {
        ADD_FAILURE() << "the probe did not end in order";
        seen.clear();
    }
    return seen;
}

QString csvField(const QString& text) {
    return QLatin1Char('"') + QString(text).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
           QLatin1Char('"');
}

QString json(const QList<QStringList>& rows) {
    QJsonArray out;
    for (const QStringList& row : rows)
        out.append(QJsonArray::fromStringList(row));
    return QString::fromUtf8(QJsonDocument(out).toJson(QJsonDocument::Compact));
}

TEST(SpreadsheetPage, LoadsOfflineFollowsSkinAndRoundTripsAWorkbook) {
    QTemporaryDir out;
    const QMap<QString, QString> seen =
        probe({QStringLiteral("--fixture"), QStringLiteral(TOVRIKA_FIXTURES "/book.xlsx"),
               QStringLiteral("--out"), out.path()});
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_EQ(seen.value("loaded"), QStringLiteral("function"));
    // The test main's locale is C, so the interface language is English.
    EXPECT_EQ(seen.value("lang"), QStringLiteral("en"));
    EXPECT_TRUE(seen.value("skinAtLoad") == QLatin1String("light") ||
                seen.value("skinAtLoad") == QLatin1String("dark"));
    EXPECT_EQ(seen.value("skinDark"), QStringLiteral("dark"));
    EXPECT_EQ(seen.value("skinLight"), QStringLiteral("light"));

    const QString expected =
        QStringLiteral(R"x([["Item","Qty","Ünïcode ✓"],["Pens","3"],["Ink","4.5"],["","=SUM(B2:B3)"]])x");
    EXPECT_EQ(seen.value("opened"), expected);
    EXPECT_EQ(seen.value("computed"), QStringLiteral("7.5"));
    EXPECT_FALSE(seen.value("savedXlsx").isEmpty());
    EXPECT_EQ(seen.value("reopenedXlsx"), expected);
    EXPECT_FALSE(seen.value("savedCsv").isEmpty());
    EXPECT_EQ(seen.value("reopenedCsv"), expected);
    QFile csv(out.filePath(QStringLiteral("saved.csv")));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    EXPECT_TRUE(csv.readAll().contains("=SUM(B2:B3)"));

    EXPECT_EQ(seen.value("edited"), QStringLiteral("15"));
    EXPECT_EQ(seen.value("kept"), QStringLiteral(R"x(["","=B4*2"])x"));
    EXPECT_EQ(seen.value("missing"), QStringLiteral("Spreadsheet assets not found"));
    EXPECT_TRUE(seen.value("warned").contains(QStringLiteral("no-such-folder")))
        << seen.value("warned").toStdString();
    EXPECT_EQ(seen.value("pwned"), QStringLiteral("undefined"));
}

// Workbooks whose formulas are script that reaches for the page's globals, the bridge's save
// panel, local files and the network: their cells show errors and nothing else happens, also when
// a new page shows them again from its storage; the ordinary formulas beside them still compute.
TEST(SpreadsheetPage, FormulasOfAWorkbookNeverRunAsScript) {
    QTemporaryDir dir;
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    const QString loopback = QStringLiteral("http://127.0.0.1:%1/").arg(server.serverPort());
    const QString secret = dir.filePath(QStringLiteral("secret.txt"));
    {
        QFile f(secret);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("top secret");
    }
    const QString secretUrl = QUrl::fromLocalFile(secret).toString();
    const QString ctor = QStringLiteral(R"(=[]["constructor"]["constructor"])");

    struct Cell {
        QString formula, shows;
    };
    // Column A holds 1, 2 and 3.
    const Cell ordinary[] = {
        {QStringLiteral("=SUM(A1:A3)"), QStringLiteral("6")},
        {QStringLiteral("=A1*2"), QStringLiteral("2")},
        {QStringLiteral(R"(=IF(A2>1,"big","small"))"), QStringLiteral("big")},
        {QStringLiteral("=B1+B2"), QStringLiteral("8")},
        {QStringLiteral("=AVERAGE(A1:A3)/4"), QStringLiteral("0.5")},
        {QStringLiteral("=round(2.345, 2)"), QStringLiteral("2.35")},
        {QStringLiteral("=0.1+0.2"), QStringLiteral("0.3")},
        {QStringLiteral(R"(=CONCATENATE("n",A3))"), QStringLiteral("n3")},
        {QStringLiteral("=1/0"), QStringLiteral("#DIV/0!")},
    };
    const Cell hostile[] = {
        {ctor + QStringLiteral(R"js(("window.__pwned='ctor'")())js"), QStringLiteral("#ERROR")},
        {ctor + QStringLiteral(R"js(("fetch('%1formula')")())js").arg(loopback), QStringLiteral("#ERROR")},
        {ctor + QStringLiteral(R"js(("var x=new XMLHttpRequest();x.open('GET','%1',false);x.send();)js"
                               R"js(window.__pwned=x.responseText")())js")
                    .arg(secretUrl),
         QStringLiteral("#ERROR")},
        {ctor + QStringLiteral(R"js(("window.webkit.messageHandlers.bridge.postMessage()js"
                               R"js({action:'save',name:'/tmp/evil.sh',data:'ZXZpbA=='})")())js"),
         QStringLiteral("#ERROR")},
        {QStringLiteral(R"js(=constructor.constructor("window.__pwned='plain'")())js"),
         QStringLiteral("#ERROR")},
        {QStringLiteral(R"js(=fetch("%1plain"))js").arg(loopback), QStringLiteral("#NAME?")},
        {QStringLiteral("=alert(1)"), QStringLiteral("#NAME?")},
        {QStringLiteral("=__proto__"), QStringLiteral("#NAME?")},
        {QStringLiteral("=A1;alert(1)"), QStringLiteral("#ERROR")},
    };
    static_assert(std::size(ordinary) == std::size(hostile));
    QString csv;
    QList<QStringList> csvShows;
    for (size_t i = 0; i < std::size(ordinary); ++i) {
        const QString a = i < 3 ? QString::number(i + 1) : QString();
        csv += a + QLatin1Char(',') + csvField(ordinary[i].formula) + QLatin1Char(',') +
               csvField(hostile[i].formula) + QLatin1Char('\n');
        csvShows.append({a, ordinary[i].shows, hostile[i].shows});
    }
    const QString csvPath = dir.filePath(QStringLiteral("hostile.csv"));
    {
        QFile f(csvPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(csv.toUtf8());
    }
    // The same kinds of formula in a workbook written by hand (make-workbook.py).
    const QList<QStringList> xlsxShows = {
        {QStringLiteral("1"), QStringLiteral("6"), QStringLiteral("#ERROR")},
        {QStringLiteral("2"), QStringLiteral("2"), QStringLiteral("#ERROR")},
        {QStringLiteral("3"), QString(), QStringLiteral("#ERROR")},
        {QString(), QString(), QStringLiteral("#NAME?")}};

    const QMap<QString, QString> seen =
        probe({QStringLiteral("--attack"),
               csvPath + QLatin1Char(';') + QStringLiteral(TOVRIKA_FIXTURES "/hostile.xlsx"),
               QStringLiteral("--secret"), secret, QStringLiteral("--loopback"), loopback});
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_EQ(seen.value("computed0"), json(csvShows));
    EXPECT_EQ(seen.value("computed1"), json(xlsxShows));
    EXPECT_EQ(seen.value("storedComputed"), json(xlsxShows));
    for (const char* key : {"pwned0", "pwned1", "storedPwned"})
        EXPECT_EQ(seen.value(key), QStringLiteral("undefined")) << key;
    EXPECT_EQ(seen.value("saves"), QStringLiteral("0"));
    EXPECT_EQ(seen.value("storedSaves"), QStringLiteral("0"));

    // Script run in the page by other means meets the same walls.
    EXPECT_EQ(seen.value("xhrFile"), QStringLiteral("refused"));
    EXPECT_EQ(seen.value("fetchLoopback"), QStringLiteral("refused"));
    EXPECT_EQ(seen.value("evalString"), QStringLiteral("refused"));
    EXPECT_EQ(seen.value("openWindow"), QStringLiteral("null"));
    server.waitForNewConnection(0);
    EXPECT_FALSE(server.hasPendingConnections());
}

// A 52-byte CSV whose range lies past the rows that can be counted shows "#REF!" at once, where it
// used to loop until the page's renderer ran out of memory. When a renderer does end, the mode
// says so in place of the blank page and reopens it with the cells the page had kept.
TEST(SpreadsheetPage, FarRowsComputeAndAnEndedPageCanBeReopened) {
    const QString csv = QStringLiteral(TOVRIKA_FIXTURES "/far-rows.csv");
    ASSERT_EQ(QFileInfo(csv).size(), 52);
    const QMap<QString, QString> seen = probe({QStringLiteral("--recover"), csv});
    ASSERT_FALSE(seen.isEmpty());
    const QString computed = QStringLiteral(R"([["1","#REF!"],["2","1"]])");
    EXPECT_EQ(seen.value("computed"), computed);
    EXPECT_EQ(seen.value("stoppedBefore"), QStringLiteral("hidden"));
    // Ended only once drawn, so the page did not stop on the workbook and Reopen shows it again.
    EXPECT_EQ(seen.value("drawn"), QStringLiteral("drawn"));
    EXPECT_EQ(seen.value("keptBeforeEnd"), QStringLiteral("kept"));
    EXPECT_EQ(seen.value("stopped"), QStringLiteral("The spreadsheet page stopped working"));
    EXPECT_EQ(seen.value("viewAfterCrash"), QStringLiteral("hidden"));
    EXPECT_EQ(seen.value("stoppedAfterReopen"), QStringLiteral("hidden"));
    EXPECT_EQ(seen.value("reopened"), computed) << seen.value("statusAfterReopen").toStdString();
}

QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

// A workbook of `rows` by `cols` numbers, each telling its row and column: (row + 1) * 1000 + col.
QList<QStringList> numbers(int rows, int cols) {
    QList<QStringList> out;
    for (int y = 0; y < rows; ++y) {
        QStringList row;
        for (int x = 0; x < cols; ++x)
            row << QString::number((y + 1) * 1000 + x);
        out << row;
    }
    return out;
}

QByteArray csvText(const QList<QStringList>& rows) {
    QByteArray out;
    for (const QStringList& row : rows)
        out += row.join(QLatin1Char(',')).toUtf8() + '\n';
    return out;
}

QString readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The grid kept only the ten columns it was made with: a CSV or XLSX of 15 columns opened with
// K onward gone, and saved ten. Each workbook comes back cell for cell after opening, after saving
// as .xlsx and as .csv and opening that, and in a new page, which starts from the page's storage.
TEST(SpreadsheetPage, EveryColumnOfAWorkbookIsOpenedSavedAndKept) {
    QTemporaryDir dir;
    struct Case {
        QString file;
        QList<QStringList> cells;
        QString computed; // the last cell of the last row as the grid computes it
    };
    // wide.xlsx (make-workbook.py): the numbers of 3 by 15, but O3 sums K1:N1.
    QList<QStringList> xlsxCells = numbers(3, 15);
    xlsxCells[2][14] = QStringLiteral("=SUM(K1:N1)");
    const Case cases[] = {
        {writeFile(dir, QStringLiteral("wide3x15.csv"), csvText(numbers(3, 15))), numbers(3, 15),
         QStringLiteral("3014")},
        {writeFile(dir, QStringLiteral("wide2x11.csv"), csvText(numbers(2, 11))), numbers(2, 11),
         QStringLiteral("2010")},
        {writeFile(dir, QStringLiteral("wide1x50.csv"), csvText(numbers(1, 50))), numbers(1, 50),
         QStringLiteral("1049")},
        {QStringLiteral(TOVRIKA_FIXTURES "/wide.xlsx"), xlsxCells, QStringLiteral("4046")},
    };
    QStringList files;
    for (const Case& c : cases)
        files << c.file;
    const QMap<QString, QString> seen =
        probe({QStringLiteral("--wide"), files.join(QLatin1Char(';')), QStringLiteral("--out"), dir.path()},
              dir.filePath(QStringLiteral("data")));
    ASSERT_FALSE(seen.isEmpty());
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(QFileInfo(c.file).fileName().toStdString());
        const auto key = [&](const char* name) {
            return QStringLiteral("%1%2").arg(QLatin1String(name)).arg(i);
        };
        const QString cells = json(c.cells);
        EXPECT_EQ(seen.value(key("status")), QStringLiteral("Opened .") + QFileInfo(c.file).suffix());
        EXPECT_EQ(seen.value(key("opened")), cells);
        EXPECT_EQ(QJsonDocument::fromJson(seen.value(key("computed")).toUtf8())
                      .array()
                      .last()
                      .toArray()
                      .last()
                      .toString(),
                  c.computed);
        EXPECT_EQ(seen.value(key("reopenedXlsx")), cells);
        EXPECT_EQ(seen.value(key("reopenedCsv")), cells);
        EXPECT_EQ(readAll(dir.filePath(QStringLiteral("wide%1.csv").arg(i))),
                  QString::fromUtf8(csvText(c.cells)));
        EXPECT_EQ(seen.value(key("kept")), cells);
    }
}

// "+ Column" twice on a workbook of three columns gives the grid twelve; what is written into
// G1, K1 and L1 is saved to both formats and is still there when the program starts again.
TEST(SpreadsheetPage, ColumnsAddedToAWorkbookAreSavedAndKeptAcrossARestart) {
    QTemporaryDir dir;
    const QString data = dir.filePath(QStringLiteral("data"));
    const QString three = writeFile(dir, QStringLiteral("three.csv"), "a,b,c\n1,2,3\n");
    const QMap<QString, QString> before =
        probe({QStringLiteral("--widen"), three, QStringLiteral("--out"), dir.path()}, data);
    ASSERT_FALSE(before.isEmpty());
    EXPECT_EQ(before.value("status"), QStringLiteral("Opened .csv"));
    EXPECT_EQ(before.value("columns"), QStringLiteral("12"));
    const QList<QStringList> widened = {{"a", "b", "c", "", "", "", "111", "", "", "", "666", "777"},
                                        {"1", "2", "3"}};
    EXPECT_EQ(before.value("widened"), json(widened));
    EXPECT_EQ(readAll(dir.filePath(QStringLiteral("widened.csv"))),
              QStringLiteral("a,b,c,,,,111,,,,666,777\n1,2,3\n"));

    // The next start: the page shows what it kept, and the saved files open as they were written.
    const QMap<QString, QString> after =
        probe({QStringLiteral("--wide"),
               dir.filePath(QStringLiteral("widened.xlsx")) + QLatin1Char(';') +
                   dir.filePath(QStringLiteral("widened.csv")),
               QStringLiteral("--out"), dir.path()},
              data);
    ASSERT_FALSE(after.isEmpty());
    EXPECT_EQ(after.value("start"), json(widened));
    EXPECT_EQ(after.value("opened0"), json(widened));
    EXPECT_EQ(after.value("opened1"), json(widened));
}

// A CSV of exactly 8 MiB passed the application's check and was refused by the page as "8.1 MB",
// which counted the base64 text's padding as bytes. The application and the page hold one limit
// on the same bytes: a file of exactly the limit opens, in either format, and one byte more is
// refused by the application and by the page alike, with the same size and limit.
TEST(SpreadsheetPage, AFileOfTheLimitOpensAndOneByteMoreIsRefusedByBoth) {
    constexpr qint64 limit = 8 * 1024 * 1024;
    QTemporaryDir dir;
    // 1,000 rows of a number and a long text, the last text as long as the limit leaves.
    QByteArray csv;
    for (int y = 0; y < 1000; ++y) {
        const QByteArray number = QByteArray::number(y) + ',';
        const qint64 text = y < 999 ? 8000 : limit - csv.size() - number.size() - 1;
        csv += number + QByteArray(text, 'x') + '\n';
    }
    ASSERT_EQ(csv.size(), limit);
    // The workbook after bytes of padding in front, which the zip reader passes over as it does
    // a self-extracting archive's program.
    QFile fixture(QStringLiteral(TOVRIKA_FIXTURES "/book.xlsx"));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    const QByteArray book = fixture.readAll();
    const QByteArray xlsx = QByteArray(limit - book.size(), ' ') + book;
    QByteArray csvOver = csv, xlsxOver = xlsx;
    csvOver.insert(csvOver.size() - 1, 'x');
    xlsxOver.prepend(' ');
    struct Case {
        QString file;
        const char* rows; // what the page holds once opened; nullptr: refused
    };
    const Case cases[] = {{writeFile(dir, QStringLiteral("limit.csv"), csv), "1000"},
                          {writeFile(dir, QStringLiteral("over.csv"), csvOver), nullptr},
                          {writeFile(dir, QStringLiteral("limit.xlsx"), xlsx), "4"},
                          {writeFile(dir, QStringLiteral("over.xlsx"), xlsxOver), nullptr}};
    QStringList files;
    for (const Case& c : cases)
        files << c.file;
    const QMap<QString, QString> seen = probe({QStringLiteral("--limit"), files.join(QLatin1Char(';'))});
    ASSERT_FALSE(seen.isEmpty());
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const QString name = QFileInfo(c.file).fileName();
        SCOPED_TRACE(name.toStdString());
        const auto key = [&](const char* k) { return QStringLiteral("%1%2").arg(QLatin1String(k)).arg(i); };
        const QString opened = QStringLiteral("Opened .") + QFileInfo(c.file).suffix();
        const QString refused = QStringLiteral("has 8.1 MB; the spreadsheet opens files of at most 8 MB");
        EXPECT_EQ(seen.value(key("warned")), c.rows ? QString() : name + QLatin1Char(' ') + refused);
        EXPECT_EQ(seen.value(key("status")), c.rows ? opened : QString());
        EXPECT_EQ(seen.value(key("rows")), QString::fromLatin1(c.rows ? c.rows : "0"));
        EXPECT_EQ(seen.value(key("pageStatus")), c.rows ? opened : QStringLiteral("This file ") + refused);
    }
}

// A 200,000-row CSV grew the page to gigabytes and a 130,000-row one with MIN and MAX stopped it:
// workbooks larger than the page holds are refused with their own size, and the page keeps what it
// showed. A column of 50,000 numbers, within the cells the page holds, stopped it too: it is refused
// for its rows. One cell of 580 ranges of 100,000 cells (6 KB) held
// the page 85 s; it is "#REF!" at once, and the status says why. A column of 5,001 numbers was
// refused as the 50,010 cells of the grid padded to ten columns. A 5,000-row workbook (700 KB) of
// 45,000 formulas each reading 5,000 cells held the page for hours: the formulas past the bound on
// all of them show "#LIMIT!", and the status says why (within minutes even with every core busy).
// A row of 50,000 numbers held the page for a minute once it kept every column: a workbook of more
// than 10,000 columns is refused for its columns, one of 10,000 opens.
TEST(SpreadsheetPage, LargeWorkbooksAreRefusedAndManyRangesStayBounded) {
    QTemporaryDir dir;
    QByteArray rows, minMax, tall, column, maxes, wide, wider;
    for (int x = 0; x < 10000; ++x)
        wide += (x ? "," : "") + QByteArray::number(x);
    wider = wide + ",10000\n";
    wide += '\n';
    for (int y = 0; y < 200000; ++y)
        rows += QByteArray::number(y) + '\n';
    for (int y = 0; y < 50000; ++y)
        tall += QByteArray::number(y + 1) + '\n';
    for (int y = 0; y < 130000; ++y)
        minMax +=
            QByteArray::number(y) + (y % 2 ? ",=MAX(A1:A" : ",=MIN(A1:A") + QByteArray::number(y + 1) + ")\n";
    QByteArray ranges = "1,\"=SUM(";
    for (int k = 0; k < 580; ++k)
        ranges += k ? ",A1:A100000" : "A1:A100000";
    ranges += ")\"\n2\n";
    ASSERT_GT(ranges.size(), 6000);
    for (int y = 0; y < 5001; ++y)
        column += QByteArray::number(y * 3 + 1000) + '\n';
    for (int y = 0; y < 5000; ++y) {
        maxes += QByteArray::number(y);
        for (int x = 1; x < 10; ++x)
            maxes += ",=MAX(A1:A5000)";
        maxes += '\n';
    }
    ASSERT_GT(column.size(), 23000);
    ASSERT_GT(maxes.size(), 690000);
    const QStringList files = {writeFile(dir, QStringLiteral("rows.csv"), rows),
                               writeFile(dir, QStringLiteral("minmax.csv"), minMax),
                               writeFile(dir, QStringLiteral("tall.csv"), tall),
                               writeFile(dir, QStringLiteral("ranges.csv"), ranges),
                               writeFile(dir, QStringLiteral("column.csv"), column),
                               writeFile(dir, QStringLiteral("wider.csv"), wider),
                               writeFile(dir, QStringLiteral("wide.csv"), wide),
                               writeFile(dir, QStringLiteral("maxes.csv"), maxes)};
    const QString shots = qEnvironmentVariable("TOVRIKA_SCREENSHOTS");
    QStringList args{QStringLiteral("--large"), files.join(QLatin1Char(';'))};
    if (!shots.isEmpty()) args << QStringLiteral("--screenshots") << shots;
    const QMap<QString, QString> seen = probe(args);
    ASSERT_FALSE(seen.isEmpty());
    const QString refused = QStringLiteral("This workbook has %1 cells (rows × columns: %2); the page holds "
                                           "at most 50,000, so it was not opened");
    const QString tooManyColumns = QStringLiteral(
        "This workbook has 10,001 columns; the page holds at most 10,000, so it was not opened");
    const QString tooManyRows =
        QStringLiteral("This workbook has 50,000 rows; the page holds at most 10,000, so it was not opened");
    const QString limited =
        QStringLiteral("The formulas of this workbook read more than 10,000,000 cells in "
                       "all, so the page stopped there: the cells it did not compute show "
                       "#LIMIT!");
    const QString rangeRefused =
        QStringLiteral("A formula of this workbook reads more than 100,000 cells in one range or 1,000,000 "
                       "cells in all, so the page did not compute it: it shows #REF!");
    const QString opened = QStringLiteral("Opened .csv"), kept = QStringLiteral(R"(["kept","1"])");
    struct Case {
        QString status;
        const char* rows;  // what the page holds afterwards
        QString first;     // its first row, when it matters
        const char* value; // cell B1
        const char* last;  // the last cell of the last row
        int seconds;
    };
    const Case cases[] = {
        {refused.arg(QStringLiteral("200,000"), QStringLiteral("200,000 × 1")), "1", kept, "1", "1", 60},
        {refused.arg(QStringLiteral("260,000"), QStringLiteral("130,000 × 2")), "1", kept, "1", "1", 60},
        {tooManyRows, "1", kept, "1", "1", 60},
        {rangeRefused, "2", QString(), "#REF!", "2", 60},
        {opened, "5001", QStringLiteral(R"(["1000"])"), "", "16000", 60},
        {tooManyColumns, "5001", QStringLiteral(R"(["1000"])"), "", "16000", 60},
        {opened, "1", QString(), "1", "9999", 60},
        {limited, "5000", QString(), "4999", "#LIMIT!", 200},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        const Case& c = cases[i];
        const auto key = [&](const char* name) {
            return QStringLiteral("%1%2").arg(QLatin1String(name)).arg(i);
        };
        EXPECT_EQ(seen.value(key("status")), c.status);
        EXPECT_EQ(seen.value(key("rows")), QString::fromUtf8(c.rows));
        if (!c.first.isNull()) {
            EXPECT_EQ(seen.value(key("first")), c.first);
        }
        EXPECT_EQ(seen.value(key("value")), QString::fromUtf8(c.value));
        EXPECT_EQ(seen.value(key("last")), QString::fromUtf8(c.last));
        EXPECT_LT(seen.value(key("seconds")).toInt(), c.seconds);
    }
}

// The page ends while it still shows a workbook (as a workbook too large for it did, at every
// start after, since the page keeps its cells): Reopen sets that workbook aside and says so, the
// page starts empty, and the copy can be saved. It does so also when the page ends while a workbook
// shown just before is still being drawn: the end of that drawing does not clear the later mark.
// Another window's page that starts, shows and draws a workbook meanwhile neither sets this one
// aside nor takes its mark, and what it shows is not set aside. The page stops before it has kept
// the workbook, so the other window's page starts with what was kept before: nothing.
TEST(SpreadsheetPage, AWorkbookThatStoppedThePageIsSetAside) {
    struct Case {
        const char* when;
        const char* dataAfterRestart; // the kept cells a new page shows
        const char* otherAtStart;     // what the other window's page shows at its start
    };
    const Case cases[] = {
        {"loaded", "[]", nullptr},
        {"earlier-draw", "[]", nullptr},
        {"other-window", R"([["c","3"]])", "[]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.when);
        QTemporaryDir dir;
        const QString book = writeFile(dir, QStringLiteral("book.csv"), "a,1\nb,=B1*2\n");
        const QMap<QString, QString> seen =
            probe({QStringLiteral("--stop-while-showing"), book, QStringLiteral("--when"),
                   QString::fromLatin1(c.when), QStringLiteral("--out"), dir.path()},
                  dir.filePath(QStringLiteral("data")));
        ASSERT_FALSE(seen.isEmpty());
        if (c.otherAtStart) {
            EXPECT_EQ(seen.value("otherStatus"), QString());
            EXPECT_EQ(seen.value("otherData"), QString::fromUtf8(c.otherAtStart));
        }
        EXPECT_EQ(seen.value("stopped"), QStringLiteral("shown"));
        EXPECT_EQ(seen.value("statusAfterReopen"),
                  QStringLiteral(
                      "The last workbook stopped the page, so it was set aside and the page starts empty"));
        EXPECT_EQ(seen.value("dataAfterReopen"), QStringLiteral("[]"));
        EXPECT_EQ(seen.value("asideButton"), QStringLiteral("false"));
        EXPECT_EQ(seen.value("savedAside"), QStringLiteral("a,1|b,=B1*2|"));
        // Once set aside, later pages start as usual and still offer the copy.
        EXPECT_EQ(seen.value("statusAfterRestart"), QString());
        EXPECT_EQ(seen.value("asideButtonAfterRestart"), QStringLiteral("false"));
        EXPECT_EQ(seen.value("dataAfterRestart"), QString::fromUtf8(c.dataAfterRestart));
    }
}

// The workbook as the probe prints it: compact JSON, or for a long one its length and SHA-256.
QString cellsLine(const QList<QStringList>& rows) {
    const QByteArray text = json(rows).toUtf8();
    if (text.size() <= 2000) return QString::fromUtf8(text);
    return QString::number(text.size()) + QLatin1Char(':') +
           QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex());
}

// A CSV of exactly 8 MiB: 1,000 rows of a number and a text of `fill`, the last text as long as
// the limit leaves; `rows` gets its cells.
QByteArray limitCsv(char fill, QList<QStringList>& rows) {
    constexpr qint64 limit = 8 * 1024 * 1024;
    QByteArray csv;
    for (int y = 0; y < 1000; ++y) {
        const QByteArray number = QByteArray::number(y) + ',';
        const QByteArray text(y < 999 ? 8000 : limit - csv.size() - number.size() - 1, fill);
        csv += number + text + '\n';
        rows.append({QString::number(y), QString::fromLatin1(text)});
    }
    return csv;
}

// The page kept its workbook in its local storage, which holds about 5 M characters: a CSV of
// exactly 8 MiB opened and saved, yet the next start showed the workbook kept before it, without
// a word. A workbook at the limit comes back whole after a restart, also one whose cells take six
// times their bytes as text (control characters).
TEST(SpreadsheetPage, AWorkbookAtTheFileLimitIsKeptAcrossARestart) {
    const struct {
        const char* file;
        char fill;
    } cases[] = {{"letters.csv", 'x'}, {"controls.csv", '\x01'}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        QTemporaryDir dir;
        const QString data = dir.filePath(QStringLiteral("data"));
        QList<QStringList> rows;
        const QByteArray csv = limitCsv(c.fill, rows);
        ASSERT_EQ(csv.size(), 8 * 1024 * 1024);
        const QString file = writeFile(dir, QString::fromLatin1(c.file), csv);
        const QMap<QString, QString> first =
            probe({QStringLiteral("--restart"), QStringLiteral("--open"), file}, data);
        ASSERT_FALSE(first.isEmpty());
        EXPECT_EQ(first.value("status"), QStringLiteral("Opened .csv"));
        EXPECT_EQ(first.value("shownCells"), cellsLine(rows));
        EXPECT_EQ(first.value("shownGrid"), QStringLiteral("1000x10"));

        const QMap<QString, QString> next = probe({QStringLiteral("--restart")}, data);
        ASSERT_FALSE(next.isEmpty());
        EXPECT_EQ(next.value("startStatus"), QString());
        EXPECT_EQ(next.value("startCells"), cellsLine(rows));
        EXPECT_EQ(next.value("startGrid"), QStringLiteral("1000x10"));
    }
}

// Adding and deleting rows and columns, moving a row, sorting, and undo and redo changed the grid
// without keeping it, so a new page showed the workbook as it was before. After each change a new page
// shows the cells and the grid's size as the user last saw them, and so does the next run.
TEST(SpreadsheetPage, EveryChangeOfAWorkbooksShapeIsKept) {
    QTemporaryDir dir;
    const QString data = dir.filePath(QStringLiteral("data"));
    const QString book = writeFile(dir, QStringLiteral("book.csv"), "a,1\nb,2\nc,3\n");
    const QString grid = QStringLiteral("document.getElementById('grid').jexcel");
    const QString click = QStringLiteral("document.getElementById('%1').click()");
    const QStringList a{"a", "1"}, b{"b", "2"}, c{"c", "3"};
    const struct {
        QString script;
        QList<QStringList> cells;
        const char* grid; // rows x columns
    } steps[] = {
        {click.arg(QStringLiteral("addRow")), {a, b, c}, "31x10"},
        {click.arg(QStringLiteral("addColumn")), {a, b, c}, "31x11"},
        {grid + QStringLiteral(".insertRow(1, 0, true)"), {{}, a, b, c}, "32x11"},
        {grid + QStringLiteral(".deleteRow(0, 1)"), {a, b, c}, "31x11"},
        {grid + QStringLiteral(".insertColumn(1, 0, true)"),
         {{"", "a", "1"}, {"", "b", "2"}, {"", "c", "3"}},
         "31x12"},
        {grid + QStringLiteral(".deleteColumn(0, 1)"), {a, b, c}, "31x11"},
        {grid + QStringLiteral(".moveRow(0, 2)"), {b, c, a}, "31x11"},
        // Sorted by column A, as a double click on its title does.
        {grid + QStringLiteral(".orderBy(0, 0)"), {a, b, c}, "31x11"},
        // An edit undone: the cell is back as it was.
        {QStringLiteral("window.spreadsheetSetCell(0, 0, 'z'); %1.undo()").arg(grid), {a, b, c}, "31x11"},
        // A deleted row brought back by undo, then deleted again by redo.
        {grid + QStringLiteral(".deleteRow(0, 1); ") + grid + QStringLiteral(".undo()"), {a, b, c}, "31x11"},
        {grid + QStringLiteral(".deleteRow(0, 1); ") + grid + QStringLiteral(".undo(); ") + grid +
             QStringLiteral(".redo()"),
         {b, c},
         "30x11"},
    };
    QStringList args{QStringLiteral("--shape"), book};
    for (const auto& step : steps)
        args << QStringLiteral("--step") << step.script;
    const QMap<QString, QString> seen = probe(args, data);
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_EQ(seen.value("status"), QStringLiteral("Opened .csv"));
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(steps[i].script.toStdString());
        const auto key = [&](const char* page, const char* what) {
            return QStringLiteral("%1%2%3").arg(QLatin1String(page)).arg(i).arg(QLatin1String(what));
        };
        EXPECT_EQ(seen.value(key("shown", "Cells")), json(steps[i].cells));
        EXPECT_EQ(seen.value(key("shown", "Grid")), QString::fromLatin1(steps[i].grid));
        EXPECT_EQ(seen.value(key("kept", "Cells")), json(steps[i].cells));
        EXPECT_EQ(seen.value(key("kept", "Grid")), QString::fromLatin1(steps[i].grid));
        EXPECT_EQ(seen.value(key("kept", "Status")), QString());
    }
    const QMap<QString, QString> next = probe({QStringLiteral("--restart")}, data);
    ASSERT_FALSE(next.isEmpty());
    EXPECT_EQ(next.value("startCells"), json(std::rbegin(steps)->cells));
    EXPECT_EQ(next.value("startGrid"), QString::fromLatin1(std::rbegin(steps)->grid));
}

// "Order descending" gave 202, 2, 11, 102, 1.5: the grid compared the numbers as text. Numbers go
// by their value, text after them in its own order, empty cells last, both ways, and the rows go
// along with their column A.
TEST(SpreadsheetPage, AColumnSortsNumbersByValueThenText) {
    QTemporaryDir dir;
    const QString book = writeFile(dir, QStringLiteral("book.csv"),
                                   "2,a\n102,b\npear,c\n202,d\n,e\n11,f\napple,g\n1.5,h\n-3,i\n1e3,j\n");
    const QString order =
        QStringLiteral("(function (g) { g.options.contextMenu(g, 0, null, new MouseEvent('contextmenu'))"
                       ".filter(function (item) { return item.title === '%1'; })[0].onclick(); })"
                       "(document.getElementById('grid').jexcel)");
    const QList<QStringList> descending = {{"1e3", "j"},   {"202", "d"}, {"102", "b"}, {"11", "f"},
                                           {"2", "a"},     {"1.5", "h"}, {"-3", "i"},  {"pear", "c"},
                                           {"apple", "g"}, {"", "e"}};
    const QList<QStringList> ascending = {{"-3", "i"},   {"1.5", "h"}, {"2", "a"},   {"11", "f"},
                                          {"102", "b"},  {"202", "d"}, {"1e3", "j"}, {"apple", "g"},
                                          {"pear", "c"}, {"", "e"}};
    const QMap<QString, QString> seen =
        probe({QStringLiteral("--shape"), book, QStringLiteral("--step"),
               order.arg(QStringLiteral("Order descending")), QStringLiteral("--step"),
               order.arg(QStringLiteral("Order ascending"))},
              dir.filePath(QStringLiteral("data")));
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_EQ(seen.value("shown0Cells"), json(descending));
    EXPECT_EQ(seen.value("kept0Cells"), json(descending));
    EXPECT_EQ(seen.value("shown1Cells"), json(ascending));
}

// The first time Table mode opened, the window stayed blank for seconds while the web engine
// started. The mode says it is loading until the page has loaded, and no longer.
TEST(SpreadsheetPage, TheModeSaysItIsLoadingUntilThePageHasLoaded) {
    QTemporaryDir dir;
    const QMap<QString, QString> seen =
        probe({QStringLiteral("--loading")}, dir.filePath(QStringLiteral("data")));
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_EQ(seen.value("loadingShown"), QStringLiteral("yes"));
    EXPECT_EQ(seen.value("loadingText"), QStringLiteral("Loading the spreadsheet…"));
    EXPECT_EQ(seen.value("loadingAfter"), QStringLiteral("gone"));
}

// In Table mode the window's Edit menu took Ctrl+C, V, X, Z, Shift+Z and A and called slots the web
// view does not have: nothing was copied, pasted or undone. Keys sent through the window of the
// calculator with its menus, and the menu's items, act on the grid as its own keys do, with the
// clipboard, and on a cell's field while one is edited. The edit keys reach the page after the keys
// typed before them: run beside them, a busy page's select all took the grid, and the letters that
// were to open a field went into the first cell.
TEST(SpreadsheetPage, TheEditKeysAndMenuActOnTheGrid) {
    QTemporaryDir dir;
    const QMap<QString, QString> seen =
        probe({QStringLiteral("--edit-keys")}, dir.filePath(QStringLiteral("data")));
    ASSERT_FALSE(seen.isEmpty());
    const std::pair<const char*, const char*> expected[] = {
        {"copied", "201"},
        {"pasted", "201"},
        {"typed", "55"},
        {"undone", ""},
        {"redone", "55"},
        {"selectedAll", "0,0,9,29"},
        {"cutCopied", "201"},
        {"cutLeft", ""},
        {"menu", "yes"},
        {"menuCopied", "201"},
        {"menuPasted", "201"},
        {"menuUndone", ""},
        {"menuRedone", "201"},
        {"fieldCopied", "abc"},
        {"fieldKeys", "a b c Ctrl+a Ctrl+c Enter"},
        {"kept", R"([["","201","55","201","abc"]])"},
    };
    for (const auto& [key, value] : expected)
        EXPECT_EQ(seen.value(QLatin1String(key)), QString::fromUtf8(value)) << key;
}

// A page replaced or closed before it had drawn its workbook (a mode switch at once after opening,
// or a page started in a hidden window that then switches modes, is closed or quits) left the mark
// of a page that workbook stopped: the next page set the workbook aside and started empty. Such a
// page ends in order and the next one shows the workbook; one that stops answering still has its
// workbook set aside.
TEST(SpreadsheetPage, APageEndedBeforeItDrewItsWorkbookKeepsIt) {
    const QString setAside =
        QStringLiteral("The last workbook stopped the page, so it was set aside and the page starts empty");
    const QList<QStringList> cells = {{"a", "1"}, {"b", "=B1*2"}};
    const struct {
        const char* when;
        bool setAside;
    } cases[] = {{"visible", false}, {"hidden", false}, {"closed", false}, {"quit", false}, {"hung", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.when);
        QTemporaryDir dir;
        const QString data = dir.filePath(QStringLiteral("data"));
        const QString book = writeFile(dir, QStringLiteral("book.csv"), "a,1\nb,=B1*2\n");
        const QString when = QString::fromLatin1(c.when);
        const QMap<QString, QString> seen =
            probe({QStringLiteral("--replace-early"), book, QStringLiteral("--when"), when,
                   QStringLiteral("--end-wait"), QStringLiteral("2000")},
                  data);
        ASSERT_FALSE(seen.isEmpty());
        EXPECT_EQ(seen.value("status"), QStringLiteral("Opened .csv"));
        // The page the window hides has not drawn what it shows.
        if (when == QLatin1String("hidden") || when == QLatin1String("closed") ||
            when == QLatin1String("quit")) {
            EXPECT_EQ(seen.value("markBefore"), QStringLiteral("drawing"));
        }
        QMap<QString, QString> next = seen;
        QString key = QStringLiteral("next");
        if (when == QLatin1String("quit")) {
            next = probe({QStringLiteral("--restart")}, data);
            ASSERT_FALSE(next.isEmpty());
            key = QStringLiteral("start");
        }
        EXPECT_EQ(next.value(key + QLatin1String("Status")), c.setAside ? setAside : QString());
        EXPECT_EQ(next.value(key + QLatin1String("Cells")), c.setAside ? QStringLiteral("[]") : json(cells));
        // Nor does a page started once the ended one is gone find a mark it left.
        if (when != QLatin1String("quit")) {
            EXPECT_EQ(next.value("afterStatus"), QString());
            EXPECT_EQ(next.value("afterCells"), c.setAside ? QStringLiteral("[]") : json(cells));
        }
    }
}

// Where the probe's pages keep their database, inside its data folder (XDG_DATA_HOME), which is
// named after the probe.
QString databaseFolder(const QString& dataHome) {
    return QStringLiteral("%1/%2/spreadsheet/IndexedDB")
        .arg(dataHome, QFileInfo(QStringLiteral(TOVRIKA_SPREADSHEET_PROBE)).fileName());
}

// Makes the pages' database impossible to open, a file standing where its folder goes (which then
// holds nothing the test needs), or takes that file away again.
void blockDatabase(const QString& dataHome, bool blocked) {
    const QString folder = databaseFolder(dataHome);
    if (QFileInfo(folder).isFile()) QFile::remove(folder);
    if (!blocked) return;
    QDir(folder).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(folder).path()));
    QFile file(folder);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a folder");
}

const QString notKeptStart = QStringLiteral("The workbook could not be kept for the next start (");
const QString notKeptEnd = QStringLiteral("); save it to a file to keep it");

// Earlier pages kept the workbook and the copy set aside in local storage: the first start after
// finds them there, keeps them in the page's database instead and leaves nothing behind, so the
// start after that still shows them. A start whose database cannot be opened shows them from
// local storage, says they are not kept, leaves them there for a later start to move, and still
// saves the copy set aside.
TEST(SpreadsheetPage, WhatAnEarlierPageKeptComesBack) {
    QTemporaryDir dir;
    const QString data = dir.filePath(QStringLiteral("data"));
    const QList<QStringList> cells = {{"kept", "1"}, {"", "=B1*2"}};
    // The cells' JSON holds no quote of its own.
    const QString seed =
        QStringLiteral("localStorage.setItem('tovrika.spreadsheet.cells', '%1');"
                       "localStorage.setItem('tovrika.spreadsheet.setAside', '[[\"aside\"]]'); 'ok'")
            .arg(json(cells));
    const QString oldKeys =
        QStringLiteral("String(Object.keys(localStorage).filter(function (key) {"
                       " return /^tovrika\\.spreadsheet\\.(cells|setAside)$/.test(key); }).length)");
    const QMap<QString, QString> before =
        probe({QStringLiteral("--restart"), QStringLiteral("--script"), seed}, data);
    ASSERT_FALSE(before.isEmpty());
    EXPECT_EQ(before.value("script"), QStringLiteral("ok"));
    const struct {
        const char* run;
        bool blocked;
        const char* oldKeysAfter;
    } runs[] = {{"database blocked", true, "2"}, {"first", false, "0"}, {"second", false, "0"}};
    for (const auto& run : runs) {
        SCOPED_TRACE(run.run);
        blockDatabase(data, run.blocked);
        const QString saved = dir.filePath(QStringLiteral("aside-%1.csv").arg(QLatin1String(run.run)));
        const QMap<QString, QString> seen =
            probe({QStringLiteral("--restart"), QStringLiteral("--script"),
                   QStringLiteral("document.getElementById('saveAside').click(); ") + oldKeys,
                   QStringLiteral("--save-to"), saved},
                  data);
        ASSERT_FALSE(seen.isEmpty());
        EXPECT_EQ(seen.value("startCells"), json(cells));
        EXPECT_EQ(seen.value("startAside"), QStringLiteral("true"));
        EXPECT_EQ(seen.value("script"), QString::fromLatin1(run.oldKeysAfter));
        QFile copy(saved);
        EXPECT_TRUE(copy.open(QIODevice::ReadOnly));
        EXPECT_EQ(copy.readAll(), QByteArray("aside\n"));
        for (const char* key : {"startStatus", "savedStatus"}) {
            const QString status = seen.value(key);
            if (run.blocked)
                EXPECT_TRUE(status.startsWith(notKeptStart) && status.endsWith(notKeptEnd))
                    << key << ": " << status.toStdString();
            else
                EXPECT_EQ(status, QString()) << key;
        }
    }
}

// A page whose database cannot be opened still opens workbooks, and says at its start and after
// each one that they will not be there after a restart.
TEST(SpreadsheetPage, APageThatCannotKeepItsWorkbookSaysSo) {
    QTemporaryDir dir;
    const QString data = dir.filePath(QStringLiteral("data"));
    blockDatabase(data, true);
    const QString book = writeFile(dir, QStringLiteral("book.csv"), "a,1\n");
    const QMap<QString, QString> seen =
        probe({QStringLiteral("--restart"), QStringLiteral("--open"), book}, data);
    ASSERT_FALSE(seen.isEmpty());
    for (const char* key : {"startStatus", "shownStatus"}) {
        SCOPED_TRACE(key);
        EXPECT_TRUE(seen.value(key).startsWith(notKeptStart)) << seen.value(key).toStdString();
        EXPECT_TRUE(seen.value(key).endsWith(notKeptEnd));
    }
    EXPECT_EQ(seen.value("shownCells"), QStringLiteral(R"([["a","1"]])"));
}

// Overwrites every file of the pages' database with other bytes of its size, as a disk fault would.
void damageDatabase(const QString& dataHome) {
    QDirIterator it(databaseFolder(dataHome), QDir::Files, QDirIterator::Subdirectories);
    int damaged = 0;
    while (it.hasNext()) {
        QFile file(it.next());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.write(QByteArray(file.size(), '\x5a'));
        ++damaged;
    }
    ASSERT_GT(damaged, 0);
}

// A damaged database was replaced by an empty one, and the page started empty without a word. It
// says that the kept workbook was damaged, shows the copy kept beside it and keeps that again; a
// workbook too large for that copy is said to be lost.
TEST(SpreadsheetPage, ADamagedDatabaseIsSaidAndWhatCanBeReadIsShown) {
    QByteArray large;
    for (int y = 0; y < 1000; ++y)
        large += QByteArray::number(y) + ',' + QByteArray(1200, 'x') + '\n';
    const struct {
        const char* name;
        QByteArray csv;
        bool copied;
    } cases[] = {{"small", "kept,1\n,=B1*2\n", true}, {"large", large, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString data = dir.filePath(QStringLiteral("data"));
        const QString book = writeFile(dir, QStringLiteral("book.csv"), c.csv);
        const QMap<QString, QString> kept =
            probe({QStringLiteral("--restart"), QStringLiteral("--open"), book}, data);
        ASSERT_FALSE(kept.isEmpty());
        damageDatabase(data);
        const QMap<QString, QString> seen = probe({QStringLiteral("--restart")}, data);
        ASSERT_FALSE(seen.isEmpty());
        const QString status = seen.value("startStatus");
        if (c.copied) {
            EXPECT_TRUE(status.startsWith(QStringLiteral("The kept workbook was damaged (")))
                << status.toStdString();
            EXPECT_TRUE(status.endsWith(QStringLiteral("); this is its last copy that could still be read")))
                << status.toStdString();
            EXPECT_EQ(seen.value("startCells"), kept.value("shownCells"));
            // The copy is kept again: the next start shows it without a word.
            const QMap<QString, QString> next = probe({QStringLiteral("--restart")}, data);
            EXPECT_EQ(next.value("startCells"), kept.value("shownCells"));
            EXPECT_EQ(next.value("startStatus"), QString());
        } else {
            EXPECT_TRUE(
                status.startsWith(QStringLiteral("The kept workbook was damaged and could not be read (")))
                << status.toStdString();
            EXPECT_EQ(seen.value("startCells"), QStringLiteral("[]"));
        }
    }
}

// A spreadsheet folder that could not be written showed an empty grid, although the workbook kept
// there was whole. The page shows that workbook from a copy for the run and says that its changes
// are not kept.
TEST(SpreadsheetPage, AReadOnlyFolderShowsItsWorkbookAndSaysChangesAreNotKept) {
    // Root writes any folder: the probe runs as a user the folder's modes hold.
    const int user = ::geteuid() == 0 ? 65534 : -1;
    // Outside the test's own temporary folder, which only its user may enter.
    QTemporaryDir dir(QStringLiteral("/tmp/tovrika-read-only-XXXXXX"));
    const QString data = dir.filePath(QStringLiteral("data"));
    ASSERT_TRUE(QDir().mkpath(data));
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                      QFile::ReadOther | QFile::ExeOther));
    const QString book = writeFile(dir, QStringLiteral("book.csv"), "kept,1\n,=B1*2\n");
    if (user >= 0) {
        ASSERT_EQ(::chown(data.toLocal8Bit().constData(), uid_t(user), gid_t(user)), 0);
    }
    QFile::setPermissions(book, QFile::ReadOwner | QFile::ReadOther);
    const QMap<QString, QString> kept =
        probe({QStringLiteral("--restart"), QStringLiteral("--open"), book}, data, user);
    ASSERT_FALSE(kept.isEmpty());
    const QString folder = QFileInfo(databaseFolder(data)).path();
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    QStringList paths{folder};
    while (it.hasNext())
        if (!QFileInfo(it.next()).isSymLink()) paths << it.filePath();
    for (const QString& path : paths)
        ASSERT_TRUE(
            QFile::setPermissions(path, QFile::permissions(path) & ~(QFile::WriteOwner | QFile::WriteUser |
                                                                     QFile::WriteGroup | QFile::WriteOther)))
            << path.toStdString();
    const QMap<QString, QString> seen = probe({QStringLiteral("--restart")}, data, user);
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_EQ(seen.value("startCells"), kept.value("shownCells"));
    EXPECT_EQ(
        seen.value("startStatus"),
        QStringLiteral("The spreadsheet's folder %1 cannot be written: this is the workbook kept there, but "
                       "changes are not kept for the next start; save it to a file to keep it")
            .arg(folder));
    // Let the temporary folder go.
    for (const QString& path : paths)
        QFile::setPermissions(path, QFile::permissions(path) | QFile::WriteOwner);
}

// A column's title is not part of a workbook: nothing saves or keeps it, so the menu of a column
// offers no rename, whether a click chose the column first or not. The menu opens also at the
// first right click, before anything is selected, and names nothing of the grid's own ("About").
TEST(SpreadsheetPage, AColumnsMenuOffersNoRename) {
    // The menu a right click on column B's title opens in a new page, after a left click on it
    // when `%1` is true, as the titles of its entries.
    const QString menu =
        QStringLiteral("(function () {"
                       " var title = document.querySelector('#grid thead td[data-x=\"1\"]'), box = "
                       "title.getBoundingClientRect();"
                       " var at = { bubbles: true, cancelable: true, view: window, button: 2, buttons: 2,"
                       "            clientX: box.left + 5, clientY: box.top + 5 };"
                       " if (%1) {"
                       "   var left = Object.assign({}, at, { button: 0, buttons: 1 });"
                       "   title.dispatchEvent(new MouseEvent('mousedown', left));"
                       "   title.dispatchEvent(new MouseEvent('mouseup', left));"
                       " }"
                       " title.dispatchEvent(new MouseEvent('mousedown', at));"
                       " title.dispatchEvent(new MouseEvent('mouseup', at));"
                       " title.dispatchEvent(new MouseEvent('contextmenu', at));"
                       " return Array.prototype.map.call(document.querySelectorAll('.jcontextmenu > div a'),"
                       "   function (item) { return item.textContent; }).join('|'); })()");
    for (const char* chosenFirst : {"false", "true"}) {
        SCOPED_TRACE(chosenFirst);
        QTemporaryDir dir;
        const QMap<QString, QString> seen = probe(
            {QStringLiteral("--restart"), QStringLiteral("--script"), menu.arg(QLatin1String(chosenFirst))},
            dir.filePath(QStringLiteral("data")));
        ASSERT_FALSE(seen.isEmpty());
        const QString shown = seen.value("script");
        const QStringList items = shown.split(QLatin1Char('|'));
        // The menu is the column's own: it offers to insert and delete columns.
        EXPECT_TRUE(items.contains(QStringLiteral("Insert a new column before"))) << shown.toStdString();
        EXPECT_TRUE(items.contains(QStringLiteral("Delete selected columns"))) << shown.toStdString();
        EXPECT_FALSE(items.contains(QStringLiteral("Rename this column"))) << shown.toStdString();
        EXPECT_FALSE(items.contains(QStringLiteral("About"))) << shown.toStdString();
    }
}

} // namespace
