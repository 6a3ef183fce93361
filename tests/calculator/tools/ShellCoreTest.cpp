// The shell mode's window-free parts: cd, history, transcript cap, output decoding.
#include "calculator/tools/ShellCore.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

using namespace tovrika;

namespace {

TEST(ShellPaths, CdTargets) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString home = root.filePath(QStringLiteral("user"));
    const QString cwd = home + QStringLiteral("/work");
    QDir().mkpath(cwd);
    QDir().mkpath(root.filePath(QStringLiteral("userx"))); // a sibling that "~x" must not reach
    QDir().mkpath(home + QStringLiteral("/work/My Folder"));
    const auto rootHome = ShellPaths::userHome(QStringLiteral("root"));
    ASSERT_TRUE(rootHome);
    struct Case {
        QString argument;
        std::optional<QString> target;
    };
    const Case cases[] = {
        {QString(), home},
        {QStringLiteral("~"), home},
        {QStringLiteral("~/Documents"), home + QStringLiteral("/Documents")},
        {QStringLiteral("~/a/../b/./"), home + QStringLiteral("/b")},
        {QStringLiteral(".."), home},
        {QStringLiteral("'My Folder'"), cwd + QStringLiteral("/My Folder")},
        {QStringLiteral("\"My Folder\""), cwd + QStringLiteral("/My Folder")},
        {QStringLiteral("/nonexistent"), QStringLiteral("/nonexistent")},
        {QStringLiteral("//tmp//"), QStringLiteral("/tmp")},
        {QStringLiteral("~root"), *rootHome},
        {QStringLiteral("~root/sub"), *rootHome + QStringLiteral("/sub")},
        // No user of that name: not the sibling folder whose name is home plus "x".
        {QStringLiteral("~x"), std::nullopt},
        {QStringLiteral("~no-such-user-tovrika"), std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShellPaths::cdTarget(c.argument, cwd, home), c.target) << c.argument.toStdString();
}

TEST(ShellPaths, BuiltinRecognitionAndPrompt) {
    EXPECT_EQ(ShellPaths::cdArgument(QStringLiteral("cd")), QString());
    EXPECT_EQ(ShellPaths::cdArgument(QStringLiteral("cd   ~/x ")), QStringLiteral("~/x"));
    EXPECT_EQ(ShellPaths::cdArgument(QStringLiteral("cd\t/tmp")), std::nullopt);
    EXPECT_EQ(ShellPaths::cdArgument(QStringLiteral("cd;ls")), std::nullopt);
    EXPECT_EQ(ShellPaths::cdArgument(QStringLiteral("cdx")), std::nullopt);
    EXPECT_EQ(ShellPaths::trimmed(QStringLiteral("\t\u00a0 ls \u2003")), QStringLiteral("ls"));
    EXPECT_EQ(ShellPaths::trimmed(QStringLiteral("\nls\n")), QStringLiteral("\nls\n"));
    EXPECT_EQ(ShellPaths::prompt(QStringLiteral("/home/u"), QStringLiteral("/home/u")),
              QStringLiteral("~ $"));
    EXPECT_EQ(ShellPaths::prompt(QStringLiteral("/home/u/a"), QStringLiteral("/home/u")),
              QStringLiteral("~/a $"));
    EXPECT_EQ(ShellPaths::prompt(QStringLiteral("/home/ux"), QStringLiteral("/home/u")),
              QStringLiteral("/home/ux $"));
}

TEST(ShellHistory, RepeatsAndLimit) {
    ShellHistory h;
    h.add(QStringLiteral("ls"));
    h.add(QStringLiteral("ls"));
    h.add(QStringLiteral(" ls "));
    EXPECT_EQ(h.lines(), (QStringList{QStringLiteral("ls"), QStringLiteral(" ls ")}));
    EXPECT_EQ(h.index, 2);
    for (int i = 0; i < 200; ++i)
        h.add(QStringLiteral("echo %1").arg(i));
    EXPECT_EQ(h.lines().size(), 200);
    EXPECT_EQ(h.lines().first(), QStringLiteral("echo 0"));
    EXPECT_EQ(h.lines().last(), QStringLiteral("echo 199"));
    QStringList stored;
    for (int i = 0; i < 250; ++i)
        stored << QString::number(i);
    EXPECT_EQ(ShellHistory(stored).lines().first(), QStringLiteral("50"));
}

TEST(ShellTranscript, CapKeepsTheLastUnitsAndTheirColours) {
    ShellTranscript t;
    EXPECT_FALSE(t.append(QString(150000, QLatin1Char('a')), ShellTranscript::Kind::output));
    EXPECT_FALSE(t.append(QString(90000, QLatin1Char('b')), ShellTranscript::Kind::error));
    // 240,000 units is still within the cap; one more cuts back to the last 200,000.
    EXPECT_TRUE(t.append(QStringLiteral("c"), ShellTranscript::Kind::echo));
    ASSERT_EQ(t.text().size(), ShellTranscript::capKeep);
    EXPECT_EQ(t.text(),
              QString(109999, QLatin1Char('a')) + QString(90000, QLatin1Char('b')) + QStringLiteral("c"));
    ASSERT_EQ(t.runs().size(), 3u);
    EXPECT_EQ(t.runs()[0].length, 109999);
    EXPECT_EQ(t.runs()[0].kind, ShellTranscript::Kind::output);
    EXPECT_EQ(t.runs()[1].length, 90000);
    EXPECT_EQ(t.runs()[2].length, 1);
}

TEST(ShellTranscript, CapNeverSplitsASurrogatePair) {
    ShellTranscript t;
    // "😀" is two units. Place a pair so that the plain cut would fall between its halves.
    const QString emoji = QStringLiteral("😀");
    QString before(240000 - 200000, QLatin1Char('x'));
    before.chop(1);
    t.append(before, ShellTranscript::Kind::output);
    t.append(emoji, ShellTranscript::Kind::output);
    t.append(QString(200000 - 1, QLatin1Char('y')), ShellTranscript::Kind::output);
    t.append(QStringLiteral("z"), ShellTranscript::Kind::output);
    EXPECT_FALSE(t.text().front().isLowSurrogate());
    EXPECT_LE(t.text().size(), ShellTranscript::capKeep);
    EXPECT_GE(t.text().size(), ShellTranscript::capKeep - 1);
    EXPECT_TRUE(t.text().endsWith(QStringLiteral("yz")));
}

TEST(ShellOutputDecoder, SplitCharactersAndInvalidBytes) {
    ShellOutputDecoder d;
    const QByteArray euro = QStringLiteral("a€b").toUtf8(); // € is three bytes
    EXPECT_EQ(d.add(euro.left(2)), std::nullopt);
    EXPECT_EQ(d.pendingSize(), 2);
    EXPECT_EQ(d.add(euro.mid(2, 1)), std::nullopt);
    EXPECT_EQ(d.add(euro.mid(3)), QStringLiteral("a€b"));
    EXPECT_EQ(d.pendingSize(), 0);
    // Not UTF-8: held until the end of the command, then shown with replacement characters.
    EXPECT_EQ(d.add(QByteArray("x\xff")), std::nullopt);
    EXPECT_EQ(d.flush(), QStringLiteral("x\uFFFD"));
    // ... or until more than a mebibyte has gathered.
    EXPECT_EQ(d.add(QByteArray("\xff")), std::nullopt);
    const auto shown = d.add(QByteArray(ShellOutputDecoder::holdLimit, 'q'));
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->size(), ShellOutputDecoder::holdLimit + 1);
    EXPECT_EQ(d.pendingSize(), 0);
}

} // namespace
