// The spreadsheet bridge without a browser: message checks, scripts, saving and opening.
#include "calculator/tools/SpreadsheetBridge.h"
#include "ZipFixture.h"
#include "calculator/tools/ZipInflation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QVariantMap>
#include <gtest/gtest.h>
#include <tuple>
#include <utility>

inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

using namespace tovrika;

namespace {

QVariantMap save(const QVariant& name, const QVariant& data) {
    return {{QStringLiteral("action"), QStringLiteral("save")},
            {QStringLiteral("name"), name},
            {QStringLiteral("data"), data}};
}

TEST(SpreadsheetBridge, MalformedMessagesAreDropped) {
    const QVariant cases[] = {
        QVariant(),
        QVariant(QStringLiteral("save")),
        QVariantMap{},
        QVariantMap{{QStringLiteral("action"), 3}},
        QVariantMap{{QStringLiteral("action"), QStringLiteral("delete")}},
        QVariantMap{{QStringLiteral("action"), QStringLiteral("save")}},
        save(QVariant(), QStringLiteral("AAAA")),                    // no name
        save(QStringLiteral("a.csv"), QVariant()),                   // no data
        save(QStringLiteral("a.csv"), 12),                           // data not a string
        save(QStringLiteral("a.csv"), QStringLiteral("YWJj\nZGVm")), // a line break
        save(QStringLiteral("a.csv"), QStringLiteral("YWJj ZGVm")),  // a space
        save(QStringLiteral("a.csv"), QStringLiteral("YWJ")),        // cut short
        save(QStringLiteral("a.csv"), QStringLiteral("YW-j")),       // the URL alphabet
    };
    for (const QVariant& m : cases) {
        EXPECT_FALSE(SpreadsheetBridge::parse(m)) << QJsonDocument::fromVariant(m).toJson().toStdString();
        int asked = 0;
        SpreadsheetBridge bridge;
        bridge.chooseSavePath = [&](const QString&) { return ++asked, QString(); };
        bridge.chooseOpenPath = [&] { return ++asked, QString(); };
        bridge.handle(m);
        EXPECT_EQ(asked, 0);
    }
    const auto ok = SpreadsheetBridge::parse(save(QStringLiteral("book.xlsx"), QStringLiteral("YWJjZGVm")));
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->name, QStringLiteral("book.xlsx"));
    EXPECT_EQ(ok->data, QByteArray("abcdef"));
}

// A page the application asked to end says it has: the mode lets it go, and no panel opens.
TEST(SpreadsheetBridge, AnEndedPageAsksForNoPanel) {
    const QVariantMap ended{{QStringLiteral("action"), QStringLiteral("ended")}};
    const auto request = SpreadsheetBridge::parse(ended);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->action, SpreadsheetRequest::Action::ended);
    int asked = 0;
    SpreadsheetBridge bridge;
    bridge.chooseSavePath = [&](const QString&) { return ++asked, QString(); };
    bridge.chooseOpenPath = [&] { return ++asked, QString(); };
    bridge.runScript = [&](const QString&) { return ++asked, true; };
    bridge.handle(ended);
    EXPECT_EQ(asked, 0);
}

TEST(SpreadsheetBridge, SaveWritesTheBytesOrSaysWhyNot) {
    QTemporaryDir dir;
    SpreadsheetBridge bridge;
    QString proposed, target, error;
    bridge.chooseSavePath = [&](const QString& name) {
        proposed = name;
        return target;
    };
    bridge.showError = [&](const QString& message) { error = message; };
    const QByteArray bytes("PK\x03\x04 workbook \xff\x00 bytes", 25);
    const QVariantMap message = save(QStringLiteral("Book 1.xlsx"), QString::fromLatin1(bytes.toBase64()));

    target = dir.filePath(QStringLiteral("out.xlsx"));
    bridge.handle(message);
    EXPECT_EQ(proposed, QStringLiteral("Book 1.xlsx"));
    QFile written(target);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), bytes);
    EXPECT_TRUE(error.isEmpty());

    // A folder that is not there: the user hears of it.
    target = dir.filePath(QStringLiteral("missing/out.xlsx"));
    bridge.handle(message);
    EXPECT_TRUE(error.contains(target)) << error.toStdString();
    EXPECT_FALSE(QFile::exists(target));

    // Cancelled: nothing written, nothing said.
    error.clear();
    target.clear();
    bridge.handle(message);
    EXPECT_TRUE(error.isEmpty());
}

// The script's arguments, read back as JSON: the loader call must be exactly one call with two
// string arguments, whatever the file is called.
QStringList loaderArguments(const QString& script) {
    const QString head = QStringLiteral("window.loadWorkbookBase64(");
    if (!script.startsWith(head) || !script.endsWith(QLatin1Char(')'))) return {};
    const QString inner = script.mid(head.size(), script.size() - head.size() - 1);
    QJsonParseError err;
    const auto doc = QJsonDocument::fromJson((QLatin1Char('[') + inner + QLatin1Char(']')).toUtf8(), &err);
    if (err.error != QJsonParseError::NoError || !doc.isArray()) return {};
    QStringList out;
    for (const auto& v : doc.array()) {
        if (!v.isString()) return {};
        out << v.toString();
    }
    return out;
}

TEST(SpreadsheetBridge, OpenSendsJsonEncodedArguments) {
    QTemporaryDir dir;
    struct Case {
        QString fileName;
        QString extension;
    };
    const Case cases[] = {
        {QStringLiteral("book.XLSX"), QStringLiteral("xlsx")},
        {QStringLiteral("plain"), QString()},
        {QStringLiteral("book.x');alert(1);('"), QStringLiteral("x');alert(1);('")},
        {QStringLiteral("book.x\");alert(1);x"), QStringLiteral("x\");alert(1);x")},
        {QStringLiteral("book.x\\'"), QStringLiteral("x\\'")},
        {QStringLiteral("book.x\u2028y"), QStringLiteral("x\u2028y")},
    };
    const QByteArray bytes("a,b\n1,=A2+1\n");
    for (const auto& c : cases) {
        const QString path = dir.filePath(c.fileName);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << c.fileName.toStdString();
        f.write(bytes);
        f.close();
        QStringList scripts;
        SpreadsheetBridge bridge;
        bridge.chooseOpenPath = [&] { return path; };
        bridge.runScript = [&](const QString& s) { return scripts << s, true; };
        bridge.handle(QVariantMap{{QStringLiteral("action"), QStringLiteral("open")}});
        ASSERT_EQ(scripts.size(), 1) << c.fileName.toStdString();
        EXPECT_FALSE(scripts[0].contains(QLatin1Char('\n')));
        EXPECT_EQ(loaderArguments(scripts[0]),
                  (QStringList{QString::fromLatin1(bytes.toBase64()), c.extension}))
            << scripts[0].toStdString();
    }
}

// A file larger than the page holds never travels to it: the user is told its size instead, which
// reads larger than the limit however little the file is over it.
TEST(SpreadsheetBridge, OpenRefusesFilesLargerThanThePageHolds) {
    QTemporaryDir dir;
    struct Case {
        qint64 size;
        const char* shown; // nullptr: sent to the page
    };
    constexpr qint64 mib = 1024 * 1024;
    const Case cases[] = {{SpreadsheetBridge::maxOpenBytes, nullptr},
                          {SpreadsheetBridge::maxOpenBytes + 1, "8.1"},
                          {9 * mib, "9.0"},
                          {9 * mib + 1, "9.1"},
                          {200 * mib - 1, "200.0"}};
    for (const Case& c : cases) {
        const QString path = dir.filePath(QStringLiteral("rows.csv"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(c.size));
        f.close();
        QStringList scripts, errors;
        SpreadsheetBridge bridge;
        bridge.chooseOpenPath = [&] { return path; };
        bridge.runScript = [&](const QString& s) { return scripts << s, true; };
        bridge.showError = [&](const QString& m) { errors << m; };
        bridge.handle(QVariantMap{{QStringLiteral("action"), QStringLiteral("open")}});
        EXPECT_EQ(scripts.size(), c.shown ? 0 : 1) << c.size;
        EXPECT_EQ(errors, c.shown ? QStringList{QStringLiteral(
                                                    "rows.csv has %1 MB; the spreadsheet opens files of at "
                                                    "most 8 MB")
                                                    .arg(QLatin1String(c.shown))}
                                  : QStringList())
            << c.size;
    }
}

// A 2 MB workbook whose sheet inflates to 2 GiB held the page for 80 to 107 s and 2.2 GB before
// it was refused. A sheet whose header says so is refused without inflating anything; one whose
// header says 4,000 bytes is refused once it has given a little more than that; bytes in front of
// the archive change neither. Ordinary workbooks inflate whole and go to the page.
TEST(SpreadsheetBridge, AWorkbookThatInflatesPastTheBoundIsRefusedAtOnce) {
    const QByteArray bomb = test::deflatedZeros(2048);
    ASSERT_FALSE(bomb.isEmpty());
    ASSERT_LT(bomb.size(), SpreadsheetBridge::maxOpenBytes);
    const QByteArray sheet("xl/worksheets/sheet1.xml"), small(1000, 'a');
    const QByteArray smallDeflated = [&] {
        QByteArray z = qCompress(small, 9);
        return z.mid(4 + 2, z.size() - 4 - 2 - 4); // the zlib stream's raw deflate data
    }();
    const test::ZipPart content{"[Content_Types].xml", smallDeflated, 1000};
    QFile fixture(QStringLiteral(TOVRIKA_FIXTURES "/book.xlsx"));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    const QByteArray book = fixture.readAll();
    using V = ZipInflation::Verdict;
    struct Case {
        const char* name;
        QByteArray archive;
        V verdict;
        qint64 mostInflated; // the most the check may inflate before its verdict
    };
    const QByteArray told = test::zipOf({content, {sheet, bomb, 2048u * 1024 * 1024}});
    const QByteArray lied = test::zipOf({content, {sheet, bomb, 4000}});
    const Case cases[] = {
        {"says 2 GiB", told, V::tooLarge, 0},
        {"says 4,000 bytes", lied, V::lying, 1000 + 4000 + 64 * 1024},
        {"says 2 GiB after padding", QByteArray(4096, ' ') + told, V::tooLarge, 0},
        {"says 4,000 bytes after padding", QByteArray(4096, ' ') + lied, V::lying, 1000 + 4000 + 64 * 1024},
        {"a workbook", book, V::fits, 1 << 20},
        {"a workbook after padding", QByteArray(4096, ' ') + book, V::fits, 1 << 20},
        {"no archive", QByteArray("a,b\n1,2\n"), V::notZip, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ZipInflation zip = ZipInflation::check(c.archive, SpreadsheetBridge::maxInflatedBytes);
        EXPECT_EQ(int(zip.verdict), int(c.verdict));
        EXPECT_LE(zip.inflated, c.mostInflated);
        if (c.verdict == V::fits) {
            EXPECT_EQ(zip.inflated, zip.declared);
        }
        if (c.verdict == V::tooLarge || c.verdict == V::lying) {
            EXPECT_EQ(zip.part, QString::fromLatin1(sheet));
        }
    }

    // Through the open panel: the user is told, the page gets nothing.
    QTemporaryDir dir;
    for (const auto& [name, bytes, said] :
         {std::tuple{"told.xlsx", told,
                     "told.xlsx unpacks to more than 128 MB; the spreadsheet opens workbooks of "
                     "at most 128 MB unpacked"},
          std::tuple{"lied.xlsx", lied,
                     "lied.xlsx is damaged: its part xl/worksheets/sheet1.xml unpacks to more "
                     "than it says, so it was not opened"},
          std::tuple{"book.xlsx", book, ""}}) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        QStringList scripts, errors;
        SpreadsheetBridge bridge;
        bridge.chooseOpenPath = [&] { return path; };
        bridge.runScript = [&](const QString& s) { return scripts << s, true; };
        bridge.showError = [&](const QString& m) { errors << m; };
        bridge.handle(QVariantMap{{QStringLiteral("action"), QStringLiteral("open")}});
        EXPECT_EQ(errors, *said ? QStringList{QString::fromUtf8(said)} : QStringList()) << name;
        EXPECT_EQ(scripts.size(), *said ? 0 : 1) << name;
    }
}

TEST(SpreadsheetBridge, LanguageAndSkinScripts) {
    EXPECT_EQ(SpreadsheetBridge::languageScript(QStringLiteral("ru")),
              QStringLiteral("window.OST_LANG = \"ru\";"));
    EXPECT_EQ(SpreadsheetBridge::languageScript(QString()), QStringLiteral("window.OST_LANG = \"en\";"));
    EXPECT_EQ(SpreadsheetBridge::languageScript(QStringLiteral("a\"b\\c")),
              QStringLiteral("window.OST_LANG = \"a\\\"b\\\\c\";"));
    EXPECT_EQ(SpreadsheetBridge::skinScript(true),
              QStringLiteral("window.__setSkin && window.__setSkin(true)"));
    EXPECT_EQ(SpreadsheetBridge::skinScript(false),
              QStringLiteral("window.__setSkin && window.__setSkin(false)"));
}

// The page proposes the saved file's name; the panel gets a plain name that cannot point it at a
// file the user already has.
TEST(SpreadsheetBridge, ThePageProposesANameNeverAPath) {
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("Book.xlsx"), QStringLiteral("Book.xlsx")},
        {QStringLiteral("Книга 1.csv"), QStringLiteral("Книга 1.csv")},
        {QStringLiteral("/home/user/.bashrc"), QStringLiteral("bashrc")},
        {QStringLiteral("../../.config/autostart/x.desktop"), QStringLiteral("x.desktop")},
        {QStringLiteral(".profile"), QStringLiteral("profile")},
        {QStringLiteral("a\nb\u202Ecod.xlsx"), QStringLiteral("abcod.xlsx")},
        {QStringLiteral("dir/"), QStringLiteral("Book")},
        {QStringLiteral(".."), QStringLiteral("Book")},
        {QStringLiteral("  "), QStringLiteral("Book")},
        {QString(), QStringLiteral("Book")},
    };
    for (const auto& [name, proposed] : cases)
        EXPECT_EQ(SpreadsheetBridge::suggestedName(name), proposed) << name.toStdString();

    QString asked;
    SpreadsheetBridge bridge;
    bridge.chooseSavePath = [&](const QString& name) { return asked = name, QString(); };
    bridge.handle(save(QStringLiteral("/etc/cron.d/job"), QStringLiteral("YWJj")));
    EXPECT_EQ(asked, QStringLiteral("job"));
}

// The page may load its own files and nothing else: no other file, however the path is written,
// and nothing from the network, not even the machine's own.
TEST(SpreadsheetBridge, ThePageLoadsOnlyItsOwnFiles) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("spreadsheet/vendor")));
    const QString page = QFileInfo(dir.filePath(QStringLiteral("spreadsheet"))).canonicalFilePath();
    for (const char* name :
         {"spreadsheet/index.html", "spreadsheet/vendor/lib.js", "secret.txt", "spreadsheet-other.js"}) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << name;
    }
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("secret.txt")),
                            dir.filePath(QStringLiteral("spreadsheet/link.txt"))));
    const auto file = [&](const QString& relative) { return QUrl::fromLocalFile(dir.filePath(relative)); };
    const std::pair<QUrl, bool> cases[] = {
        {file(QStringLiteral("spreadsheet/index.html")), true},
        {file(QStringLiteral("spreadsheet/vendor/lib.js")), true},
        {QUrl(QStringLiteral("data:image/png;base64,iVBORw0KGgo=")), true},
        {file(QStringLiteral("secret.txt")), false},
        {QUrl(file(QStringLiteral("spreadsheet")).toString() + QStringLiteral("/../secret.txt")), false},
        {file(QStringLiteral("spreadsheet/link.txt")), false},
        {file(QStringLiteral("spreadsheet-other.js")), false}, // a neighbour whose name starts the same
        {file(QStringLiteral("spreadsheet")), false},
        {file(QStringLiteral("spreadsheet/missing.js")), false},
        {QUrl(QStringLiteral("file:///etc/passwd")), false},
        {QUrl(QStringLiteral("file://otherhost") + page + QStringLiteral("/index.html")), false},
        {QUrl(QStringLiteral("http://127.0.0.1:8080/")), false},
        {QUrl(QStringLiteral("https://example.invalid/lib.js")), false},
        {QUrl(QStringLiteral("ws://localhost/")), false},
        {QUrl(QStringLiteral("blob:file:///x")), false},
        {QUrl(QStringLiteral("qrc:/qtwebchannel/qwebchannel.js")), false},
    };
    for (const auto& [url, allowed] : cases)
        EXPECT_EQ(SpreadsheetBridge::pageMayLoad(url, page), allowed) << url.toString().toStdString();
    EXPECT_FALSE(SpreadsheetBridge::pageMayLoad(file(QStringLiteral("spreadsheet/index.html")), QString()));
}

} // namespace
