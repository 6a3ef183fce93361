// The installed applications: the XDG backend over temporary applications folders, and the
// simulated one the feature tests drive.
#include "platform/linux/XdgApplications.h"
#include "platform/sim/SimApplications.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tovrika::platform {
namespace {

using linux_backend::XdgApplications;

class XdgApplicationsTest : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    QString user = tmp.filePath("user");
    QString system = tmp.filePath("system");
    XdgApplications applications{QStringList{user, system}};

    QString write(const QString& folder, const QString& file, const QByteArray& body) {
        QDir().mkpath(folder);
        const QString path = folder + '/' + file;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(body);
        return path;
    }
};

TEST_F(XdgApplicationsTest, ReadsEachEntryOfAFolderInFileNameOrder) {
    struct Case {
        const char* file;
        QByteArray body;
        QString name;
        bool application;
        bool hidden;
        QString icon;
        QString executable;
        QStringList categories;
    };
    const QByteArray big =
        "[Desktop Entry]\nType=Application\nName=Big\nComment=" + QByteArray(1024 * 1024, 'x') + "\n";
    const QList<Case> cases = {
        {"a-editor.desktop",
         "[Desktop Entry]\nType=Application\nName=Editor\nName[de]=Bearbeiter\nIcon=accessories-text-editor\n"
         "Exec=\"/usr/bin/my editor\" %F\nCategories=Utility;TextEditor;\n",
         "Bearbeiter",
         true,
         false,
         "accessories-text-editor",
         "/usr/bin/my editor",
         {"Utility", "TextEditor"}},
        {"b-helper.desktop",
         "[Desktop Entry]\nType=Application\nName=Helper\nNoDisplay=true\nExec=helper\n",
         "Helper",
         true,
         true,
         "",
         "helper",
         {}},
        {"c-gone.desktop",
         "[Desktop Entry]\nType=Application\nName=Gone\nHidden=true\n",
         "Gone",
         true,
         true,
         "",
         "",
         {}},
        {"d-link.desktop",
         "[Desktop Entry]\nType=Link\nName=Web\nURL=https://example.org\n",
         "Web",
         false,
         false,
         "",
         "",
         {}},
        // The first of a repeated key wins; keys of other groups do not count.
        {"e-twice.desktop",
         "[Desktop Entry]\nType=Application\nName=First\nName=Second\nExec=one\n[Desktop Action "
         "New]\nExec=two\n",
         "First",
         true,
         false,
         "",
         "one",
         {}},
        {"f-icon.desktop",
         "[Desktop Entry]\nType=Application\nName=Pictured\nIcon=/opt/p/icon.png\nExec=p\n",
         "Pictured",
         true,
         false,
         "/opt/p/icon.png",
         "p",
         {}},
        // Over the size limit: only its id stands, so it still hides the same id further down.
        {"g-big.desktop", big, "", false, false, "", "", {}},
    };
    for (const Case& c : cases)
        write(system, c.file, c.body);
    write(system, "notes.txt", "not an entry");
    QDir().mkpath(system + "/sub");
    write(system + "/sub", "deep.desktop", "[Desktop Entry]\nType=Application\nName=Deep\n");

    const QList<InstalledApplication> got = applications.entriesIn(system, "de_DE");
    ASSERT_EQ(got.size(), cases.size());
    for (int i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.file);
        EXPECT_EQ(got[i].reference, system + '/' + c.file);
        EXPECT_EQ(got[i].id, QString(c.file).chopped(8));
        EXPECT_EQ(got[i].name, c.name);
        EXPECT_EQ(got[i].application, c.application);
        EXPECT_EQ(got[i].hidden, c.hidden);
        EXPECT_EQ(got[i].icon, c.icon);
        EXPECT_EQ(got[i].executable, c.executable);
        EXPECT_EQ(got[i].categories, c.categories);
    }
    EXPECT_TRUE(applications.entriesIn(tmp.filePath("missing"), "C").isEmpty());
}

TEST_F(XdgApplicationsTest, DescribesOneEntryByItsReference) {
    const QString mail = write(
        user, "mail.desktop", "[Desktop Entry]\nType=Application\nName=Mail\nName[fr]=Courrier\nIcon=mail\n");
    const QString text = write(user, "readme.txt", "Name=Not an entry\n");
    const QString empty = write(user, "empty.desktop", "");

    const auto french = applications.describe(mail, "fr_FR.UTF-8");
    ASSERT_TRUE(french);
    EXPECT_EQ(french->name, "Courrier");
    EXPECT_EQ(french->icon, "mail");
    EXPECT_EQ(applications.describe(mail, {})->name, "Mail") << "no locale: the untranslated name";
    EXPECT_FALSE(applications.describe(text, "C"));
    EXPECT_FALSE(applications.describe(empty, "C"));
    EXPECT_FALSE(applications.describe(user + "/missing.desktop", "C"));
}

TEST_F(XdgApplicationsTest, LocatesAnEntryFileInTheFirstFolderThatHasIt) {
    write(system, "org.example.Calendar.desktop", "[Desktop Entry]\nType=Application\nName=System\n");
    const QString mine =
        write(user, "org.example.Calendar.desktop", "[Desktop Entry]\nType=Application\nName=Mine\n");
    const QString clock = write(system, "clock.desktop", "[Desktop Entry]\nType=Application\nName=Clock\n");
    EXPECT_EQ(applications.folders(), (QStringList{user, system}));
    EXPECT_EQ(applications.locate({"org.example.Calendar.desktop"}), mine);
    EXPECT_EQ(applications.locate({"none.desktop", "clock.desktop", "org.example.Calendar.desktop"}), clock)
        << "the names are tried in order";
    EXPECT_TRUE(applications.locate({"none.desktop"}).isEmpty());
}

TEST(LocalizedNameTest, PicksTheMostSpecificKey) {
    const QHash<QString, QString> group{{"Name", "Base"},
                                        {"Name[sr]", "sr"},
                                        {"Name[sr_RS]", "sr_RS"},
                                        {"Name[sr@latin]", "lat"},
                                        {"Name[de]", ""}};
    struct Case {
        const char* locale;
        const char* name;
    };
    const Case cases[] = {
        {"sr_RS@latin", "sr_RS"}, {"sr_ME@latin", "lat"}, {"sr_ME", "sr"}, {"sr_RS.UTF-8", "sr_RS"},
        {"fr_FR", "Base"},        {"de_DE", "Base"},      {"", "Base"},    {"C", "Base"}};
    for (const Case& c : cases)
        EXPECT_EQ(linux_backend::localizedKey(group, "Name", c.locale), c.name) << c.locale;
}

TEST(SimApplicationsTest, ListsWhatATestAddsFolderByFolder) {
    sim::SimApplications applications;
    InstalledApplication zed;
    zed.id = "zed";
    zed.name = "Zed";
    zed.application = true;
    InstalledApplication alpha = zed;
    alpha.id = "alpha";
    alpha.name = "Alpha";
    InstalledApplication linked = zed;
    linked.id = "linked";
    linked.reference = "/elsewhere/linked.desktop";
    applications.add("/user", zed);
    applications.add("/system", linked);
    EXPECT_EQ(applications.add("/user", alpha).reference, "/user/alpha.desktop");

    EXPECT_EQ(applications.folders(), (QStringList{"/user", "/system"}));
    const auto user = applications.entriesIn("/user", "C");
    ASSERT_EQ(user.size(), 2);
    EXPECT_EQ(user[0].name, "Alpha") << "by file name, as the system lists them";
    EXPECT_EQ(user[1].reference, "/user/zed.desktop");
    EXPECT_EQ(applications.describe("/elsewhere/linked.desktop", "C")->id, "linked");
    EXPECT_FALSE(applications.describe("/user/none.desktop", "C"));
    EXPECT_EQ(applications.locate({"linked.desktop"}), "/elsewhere/linked.desktop");
    EXPECT_TRUE(applications.locate({"none.desktop"}).isEmpty());
}

} // namespace
} // namespace tovrika::platform
