// Addresses, names and identifiers of new web apps, and the bundle they are built into.
#include "webapp/WebAppNames.h"
#include "platform/PropertyList.h"
#include "platform/linux/DesktopEntry.h"
#include "webapp/WebAppBundle.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImageReader>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tovrika {
namespace {

TEST(WebAppNames, AddressIsNormalised) {
    struct Case {
        const char* typed;
        const char* stored; // nullptr: no web app is made
    };
    const Case cases[] = {
        {"", nullptr},
        {"  \t ", nullptr},
        {"https://", nullptr},
        {" https:// ", nullptr},
        {"mail.example.org", "https://mail.example.org"},
        {"\tmail.example.org/inbox?x=1 ", "https://mail.example.org/inbox?x=1"},
        {"http://127.0.0.1:8080/", "http://127.0.0.1:8080/"},
        {"ftp://files.example.org", "ftp://files.example.org"},
        {"https://exa mple.org", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const auto url = WebAppNames::normalizeAddress(QString::fromUtf8(c.typed));
        if (!c.stored) {
            EXPECT_FALSE(url.has_value());
            continue;
        }
        ASSERT_TRUE(url.has_value());
        EXPECT_EQ(url->toString(), QString::fromUtf8(c.stored));
    }
}

TEST(WebAppNames, EmptyNameComesFromTheHost) {
    struct Case {
        const char* typed;
        const char* address;
        const char* name;
    };
    const Case cases[] = {
        {"", "https://www.example.org/x", "example.org"},
        {"  ", "https://mail.www.example.org", "mail.example.org"},
        {"", "https://news.example.org", "news.example.org"},
        {"  My Mail\t", "https://www.example.org", "My Mail"},
        {"", "mailto:someone", "Web App"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(WebAppNames::resolveName(QString::fromUtf8(c.typed), QUrl(c.address)),
                  QString::fromUtf8(c.name));
    }
}

TEST(WebAppNames, HostileNamesAreRefused) {
    const QString refused[] = {
        "../../.bashrc",
        "a/b",
        "/etc",
        "..",
        ".hidden",
        "back\\slash",
        QString("line\nbreak"),
        QString("tab\tname"),
        QString("nul") + QChar(0) + "x",
        QString("bell\x07"),
        QString::fromUtf8("ls\u2028x"),
        QString(201, 'a'),
        QString(),
    };
    for (const QString& name : refused) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_FALSE(WebAppNames::nameProblem(name).isEmpty());
    }
    const QString accepted[] = {
        "Mail",      "My Web App",     QString::fromUtf8("Почта Яндекс"), "a.b", "Tom's \"Mail\" $1",
        "100% news", QString(200, 'a')};
    for (const QString& name : accepted) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(WebAppNames::nameProblem(name), QString());
    }
}

TEST(WebAppNames, ExecutableName) {
    struct Case {
        const char* name;
        const char* executable;
    };
    const Case cases[] = {
        {"Mail", "Mail"},      {"My Web App", "My_Web_App"},
        {"!!! ...", "WebApp"}, {"Почта Яндекс", "Почта_Яндекс"},
        {"Café-2", "Café_2"},  {"e\u0301te", "e\u0301te"}, // a combining mark stays
        {"日本", "日本"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WebAppNames::executableName(QString::fromUtf8(c.name)), QString::fromUtf8(c.executable));
    }
}

TEST(WebAppNames, IdentifiersOfDifferentAppsDiffer) {
    const QUrl mail("https://mail.example.org");
    const QUrl other("https://other.example.org");
    // Each pair sanitised to the same executable name once shared one settings domain and store.
    const std::pair<std::pair<QString, QUrl>, std::pair<QString, QUrl>> distinct[] = {
        {{"Mail", mail}, {"mail", mail}},  {{"A B", mail}, {"A_B", mail}}, {{"A-B", mail}, {"A B", mail}},
        {{"Mail", mail}, {"Mail", other}}, {{"!!!", mail}, {"???", mail}},
    };
    for (const auto& [a, b] : distinct) {
        SCOPED_TRACE((a.first + " / " + b.first).toStdString());
        EXPECT_NE(WebAppNames::bundleIdentifier(a.first, a.second),
                  WebAppNames::bundleIdentifier(b.first, b.second));
    }
    // The same app made again keeps its identifier, so its log-ins stay.
    EXPECT_EQ(WebAppNames::bundleIdentifier("Mail", mail), WebAppNames::bundleIdentifier("Mail", QUrl(mail)));
    const QString id = WebAppNames::bundleIdentifier(QString::fromUtf8("Почта Яндекс"), mail);
    EXPECT_TRUE(id.startsWith(QString::fromUtf8("com.tovrika.webapp.почта_яндекс."))) << id.toStdString();
    EXPECT_EQ(id.section('.', -1).size(), 8);
}

QVariantMap readPlist(const QString& path) {
    auto v = platform::PropertyList::readFile(path);
    return v ? v->toMap() : QVariantMap{};
}

TEST(WebAppBundleInfo, DictionaryKeysAndLanguages) {
    const QUrl address("https://mail.example.org/inbox");
    const QString name = QString::fromUtf8("Почта Яндекс");
    const QVariantMap en = WebAppBundle::infoDictionary(name, address, {"Base", "en", "ru"}, false, true);
    EXPECT_EQ(en.value("CFBundleName").toString(), name);
    EXPECT_EQ(en.value("CFBundleDisplayName").toString(), name);
    EXPECT_EQ(en.value("CFBundleExecutable").toString(), QString::fromUtf8("Почта_Яндекс"));
    EXPECT_EQ(en.value("CFBundleIdentifier").toString(), WebAppNames::bundleIdentifier(name, address));
    EXPECT_EQ(en.value("TovrikaWebAppURL").toString(), "https://mail.example.org/inbox");
    EXPECT_EQ(en.value("CFBundleLocalizations").toStringList(), (QStringList{"en", "ru"}));
    EXPECT_EQ(en.value("LSUIElement").typeId(), QMetaType::Bool);
    EXPECT_FALSE(en.value("LSUIElement").toBool());
    EXPECT_EQ(en.value("CFBundleIconFile").toString(), "AppIcon");
    EXPECT_EQ(en.value("NSCameraUsageDescription").toString(),
              "A web page in this web app is requesting camera access.");
    EXPECT_EQ(WebAppBundle::usageDescriptions().size(), 23);
    for (const auto& [key, phrases] : WebAppBundle::usageDescriptions())
        EXPECT_TRUE(en.contains(key)) << key.toStdString();

    const QVariantMap ru = WebAppBundle::infoDictionary(name, address, {"Base"}, true, false);
    EXPECT_EQ(ru.value("CFBundleLocalizations").toStringList(), QStringList{"en"});
    EXPECT_FALSE(ru.contains("CFBundleIconFile"));
    EXPECT_EQ(
        ru.value("NSFocusStatusUsageDescription").toString(),
        QString::fromUtf8(
            "Веб-страница, открытая в этом веб-приложении, запрашивает статус режима «Не беспокоить»."));
}

// A stand-in for the suite's executable: the build only copies it.
struct BundleFixture : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        QDir().mkpath(tmp.path() + "/suite/Resources");
        exe = tmp.path() + "/suite/tovrika";
        QFile f(exe);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\nexit 0\n");
        f.close();
        QFile qm(tmp.path() + "/suite/Resources/tovrika_ru.qm");
        ASSERT_TRUE(qm.open(QIODevice::WriteOnly));
        qm.write("table");
        qm.close();
        QDir().mkpath(tmp.path() + "/tmp");
    }
    WebAppBundleRequest request(const QString& name,
                                const QUrl& address = QUrl("https://mail.example.org")) const {
        WebAppBundleRequest r;
        r.address = address;
        r.name = name;
        r.executablePath = exe;
        r.resourcesPath = tmp.path() + "/suite/Resources";
        r.localizations = {"en", "ru"};
        r.applicationsFolder = tmp.path() + "/home/Applications";
        r.desktopEntriesFolder = tmp.path() + "/home/.local/share/applications";
        r.temporaryFolder = tmp.path() + "/tmp";
        return r;
    }
    QStringList everything() const {
        QStringList out;
        QDirIterator it(tmp.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            out << it.next().mid(tmp.path().size());
        out.sort();
        return out;
    }
    QTemporaryDir tmp;
    QString exe;
};

TEST_F(BundleFixture, BuildsTheBundleAndItsDesktopEntry) {
    WebAppBundleRequest r = request("My Mail");
    QImage icon(300, 120, QImage::Format_ARGB32);
    icon.fill(Qt::red);
    r.icon = icon;
    const auto built = WebAppBundle::build(r);
    ASSERT_TRUE(built.ok()) << built.error().message.toStdString();
    const QString app = tmp.path() + "/home/Applications/My Mail.app";
    EXPECT_EQ(*built, app);
    const QFileInfo binary(app + "/Contents/MacOS/My_Mail");
    ASSERT_TRUE(binary.isFile());
    EXPECT_TRUE(binary.permissions().testFlag(QFileDevice::ExeOther));
    EXPECT_TRUE(QFileInfo::exists(app + "/Contents/Resources/tovrika_ru.qm"));
    EXPECT_TRUE(QDir(tmp.path() + "/tmp").isEmpty()) << "the staging folder is gone";

    // The icon: the non-square source stretched to a square, readable as icns.
    QImageReader icns(app + "/Contents/Resources/AppIcon.icns", "icns");
    const QImage read = icns.read();
    ASSERT_FALSE(read.isNull()) << icns.errorString().toStdString();
    EXPECT_EQ(read.width(), read.height());
    EXPECT_EQ(QColor(read.pixel(read.width() - 1, 0)), QColor(Qt::red));
    EXPECT_EQ(QImage(app + "/Contents/Resources/AppIcon.png").size(), QSize(256, 256));

    const QVariantMap info = readPlist(app + "/Contents/Info.plist");
    EXPECT_EQ(info.value("CFBundleExecutable").toString(), "My_Mail");
    EXPECT_EQ(info.value("CFBundleIconFile").toString(), "AppIcon");

    // The entry starts the bundle's executable as one argument, without a shell.
    const QString entryPath = tmp.path() + "/home/.local/share/applications/" +
                              WebAppNames::bundleIdentifier("My Mail", QUrl("https://mail.example.org")) +
                              ".desktop";
    const auto entry = platform::linux_backend::DesktopEntry::read(entryPath);
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->name, "My Mail");
    EXPECT_EQ(entry->arguments(), QStringList{binary.filePath()});
    EXPECT_EQ(entry->icon, app + "/Contents/Resources/AppIcon.png");
}

TEST_F(BundleFixture, PlistutilReadsTheInformationDictionary) {
    const auto built = WebAppBundle::build(request(QString::fromUtf8("Почта Яндекс")));
    ASSERT_TRUE(built.ok()) << built.error().message.toStdString();
    QProcess tool;
    tool.start("plistutil",
               {"-i", *built + "/Contents/Info.plist", "-f", "bin", "-o", tmp.path() + "/info.bin"});
    ASSERT_TRUE(tool.waitForFinished(60000));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    const QVariantMap info = readPlist(tmp.path() + "/info.bin");
    EXPECT_EQ(info, readPlist(*built + "/Contents/Info.plist"));
    EXPECT_EQ(info.value("CFBundleDisplayName").toString(), QString::fromUtf8("Почта Яндекс"));
    EXPECT_TRUE(info.value("CFBundleIdentifier")
                    .toString()
                    .startsWith(QString::fromUtf8("com.tovrika.webapp.почта_яндекс.")));
    EXPECT_FALSE(info.contains("CFBundleIconFile"));
    EXPECT_FALSE(QFileInfo::exists(*built + "/Contents/Resources/AppIcon.icns"));
}

TEST_F(BundleFixture, HostileNamesTouchNothingOutsideTheFolder) {
    // Something next to the applications folder that a name with ".." would have reached.
    QDir().mkpath(tmp.path() + "/home/Documents/keep.app");
    QFile keep(tmp.path() + "/home/Documents/keep.app/file");
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.close();
    const QStringList before = everything();
    for (const QString& name :
         {QString("../Documents/keep"), QString("../../x"), QString(".."), QString("a/b"), QString("x\ny")}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_FALSE(WebAppBundle::build(request(name)).ok());
    }
    EXPECT_EQ(everything(), before);
}

TEST_F(BundleFixture, ReplacesAnEarlierBundleButNeverFollowsALink) {
    ASSERT_TRUE(WebAppBundle::build(request("Mail")).ok());
    const QString app = tmp.path() + "/home/Applications/Mail.app";
    QFile stale(app + "/Contents/stale");
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    ASSERT_TRUE(WebAppBundle::build(request("Mail")).ok());
    EXPECT_FALSE(QFileInfo::exists(app + "/Contents/stale"));
    EXPECT_TRUE(QFileInfo(app + "/Contents/MacOS/Mail").isFile());

    // A link in place of the bundle is replaced itself; where it pointed stays as it was.
    QDir().mkpath(tmp.path() + "/elsewhere");
    QFile precious(tmp.path() + "/elsewhere/precious");
    ASSERT_TRUE(precious.open(QIODevice::WriteOnly));
    precious.close();
    const QString linked = tmp.path() + "/home/Applications/Linked.app";
    ASSERT_TRUE(QFile::link(tmp.path() + "/elsewhere", linked));
    ASSERT_TRUE(WebAppBundle::build(request("Linked")).ok());
    EXPECT_TRUE(QFileInfo::exists(tmp.path() + "/elsewhere/precious"));
    EXPECT_FALSE(QFileInfo(linked).isSymLink());
    EXPECT_TRUE(QFileInfo(linked + "/Contents/Info.plist").isFile());
}

TEST_F(BundleFixture, MissingExecutableFails) {
    WebAppBundleRequest r = request("Mail");
    r.executablePath = tmp.path() + "/nothing";
    const auto built = WebAppBundle::build(r);
    ASSERT_FALSE(built.ok());
    EXPECT_EQ(built.error().message, "Cannot locate Tovrika executable");
    EXPECT_FALSE(QFileInfo::exists(tmp.path() + "/home/Applications/Mail.app"));
}

TEST(WebAppDesktopEntry, ExecQuotingSurvivesTheReader) {
    const QString paths[] = {
        "/home/u/Applications/My Mail.app/Contents/MacOS/My_Mail",
        "/home/u/Applications/Tom's \"Mail\".app/Contents/MacOS/Tom_s__Mail_",
        "/home/u/Applications/$HOME `id`.app/x",
        "/home/u/Applications/100% %f %u.app/x",
        "/home/u/Applications/back\\slash.app/x",
        "/home/u/Applications/semi;colon & amp|pipe.app/x",
    };
    QTemporaryDir tmp;
    for (const QString& path : paths) {
        SCOPED_TRACE(path.toStdString());
        QFile f(tmp.path() + "/e.desktop");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(WebAppBundle::desktopEntryText("N", path, {}).toUtf8());
        f.close();
        const auto entry = platform::linux_backend::DesktopEntry::read(f.fileName());
        ASSERT_TRUE(entry.has_value());
        EXPECT_EQ(entry->arguments(), QStringList{path});
        EXPECT_EQ(entry->icon, "web-browser");
    }
}

} // namespace
} // namespace tovrika
