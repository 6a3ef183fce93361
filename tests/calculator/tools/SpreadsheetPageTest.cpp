// The spreadsheet page in a real web view on the X display, driven by the probe program: it loads
// offline from the bundle, reads the language, follows the skin, and a workbook made outside the
// page survives open and save in both formats.
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

TEST(SpreadsheetPage, LoadsOfflineFollowsSkinAndRoundTripsAWorkbook) {
    QTemporaryDir out;
    QProcess probe;
    probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    probe.start(QStringLiteral(TOVRIKA_SPREADSHEET_PROBE),
                {QStringLiteral("--bundle"), QStringLiteral(TOVRIKA_BUNDLE), QStringLiteral("--fixture"),
                 QStringLiteral(TOVRIKA_FIXTURES "/book.xlsx"), QStringLiteral("--out"), out.path()});
    ASSERT_TRUE(probe.waitForFinished(150000));
    ASSERT_EQ(probe.exitCode(), 0);
    QMap<QString, QString> seen;
    for (const QByteArray& line : probe.readAllStandardOutput().split('\n')) {
        const int eq = line.indexOf('=');
        if (eq > 0) seen[QString::fromUtf8(line.left(eq))] = QString::fromUtf8(line.mid(eq + 1));
    }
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

} // namespace
