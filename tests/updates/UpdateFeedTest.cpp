#include "updates/UpdateFeed.h"
#include "app/AppMode.h"
#include "support/SimFixture.h"

using namespace tovrika;

TEST(VersionComparison, Table) {
    struct Case {
        const char* candidate;
        const char* current;
        bool newer;
    } cases[] = {
        {"1.2.10", "1.2.9", true},
        {"1.2.9", "1.2.10", false},
        {"1.2", "1.2.0", false},
        {"1.2.0", "1.2", false},
        {"2.0-beta", "2.0", false}, // "beta" counts as 0
        {"2.0", "2.0-beta", false},
        {"1.10", "1.9", true},
        {"1.4.0.1", "1.4", true},
        {"1.4.0", "1.4", false},
        {"2.0", "", false},
        {"", "1.0", false},
        {" \t", "1.0", false},
        {"\t2.0 ", "1.9", true}, // blanks at the ends are trimmed
        {"2..0", "2.0", false},  // empty pieces are dropped
        {"1+2", "1.1", true},    // "+" separates too
        {"1.x", "1.0", false},
        {"1.-3", "1.0", true},                    // "-" splits: this is 1.3, never a negative piece
        {"1.99999999999999999999", "1.5", false}, // beyond 64 bits counts as 0
        {"1.9223372036854775807", "1.9223372036854775806", true},
        {"1.٣", "1.0", false}, // only ASCII digits count
        {"10", "9.99.99", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isNewerVersion(QString::fromUtf8(c.candidate), QString::fromUtf8(c.current)), c.newer)
            << c.candidate << " vs " << c.current;
}

TEST(UpdateFeedParse, Table) {
    struct Case {
        const char* name;
        int status;
        QByteArray body;
        bool parses;
    } cases[] = {
        {"minimal", 200, R"({"versionName":"2.0","url":"https://x/p.pkg"})", true},
        {"status 201", 201, R"({"versionName":"2.0","url":"https://x/p.pkg"})", false},
        {"status 500", 500, R"({"versionName":"2.0","url":"https://x/p.pkg"})", false},
        {"empty url", 200, R"({"versionName":"2.0","url":""})", false},
        {"no url", 200, R"({"versionName":"2.0"})", false},
        {"empty version", 200, R"({"versionName":"","url":"https://x"})", false},
        {"version as number", 200, R"({"versionName":2.0,"url":"https://x"})", false},
        {"array", 200, R"([{"versionName":"2.0","url":"https://x"}])", false},
        {"html", 200, "<html><body>502 Bad Gateway</body></html>", false},
        {"empty body", 200, "", false},
        {"truncated", 200, R"({"versionName":"2.0","url":"htt)", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UpdateFeed::parse(c.status, c.body).has_value(), c.parses) << c.name;
}

TEST(UpdateFeedParse, OptionalFields) {
    auto full = UpdateFeed::parse(200, R"({"versionName":"2.1","url":"https://h/p","size":5000000,
        "sha256":"AB12","notes":"Fixes.","extra":true})");
    ASSERT_TRUE(full);
    EXPECT_EQ(full->versionName, "2.1");
    EXPECT_EQ(full->url, "https://h/p");
    EXPECT_EQ(full->size, 5000000);
    EXPECT_EQ(full->sha256.value_or("-"), "AB12");
    EXPECT_EQ(full->notes.value_or("-"), "Fixes.");

    struct Case {
        QByteArray extra;
        qint64 size;
        bool hasSha, hasNotes;
    } cases[] = {
        {R"("size":"5000000")", 0, false, false}, // a string is no size
        {R"("size":12.9)", 12, false, false},
        {R"("size":-4)", 0, false, false},
        {R"("sha256":5,"notes":null)", 0, false, false},
        {R"("sha256":"","notes":"")", 0, true, true},
    };
    for (const Case& c : cases) {
        auto info = UpdateFeed::parse(200, R"({"versionName":"2","url":"https://h/p",)" + c.extra + "}");
        ASSERT_TRUE(info) << c.extra.constData();
        EXPECT_EQ(info->size, c.size) << c.extra.constData();
        EXPECT_EQ(info->sha256.has_value(), c.hasSha) << c.extra.constData();
        EXPECT_EQ(info->notes.has_value(), c.hasNotes) << c.extra.constData();
    }
}

class UpdateFeedAddress : public test::SimFixture {
protected:
    void TearDown() override {
        AppMode::overrideForTesting(std::nullopt);
        SimFixture::TearDown();
    }
};

TEST_F(UpdateFeedAddress, EditionPathsAndServerSetting) {
    AppMode::overrideForTesting(false);
    EXPECT_EQ(UpdateFeed::feedAddress(world.defaults.get()).toString(),
              QString(UpdateFeed::defaultServerAddress) + "/version-macos.json");
    EXPECT_EQ(UpdateFeed::productName(), "Ostrevan Tovrika");
    world.defaults->set(UpdateFeed::serverAddressKey, QString("https://mirror.test/base/"));
    EXPECT_EQ(UpdateFeed::feedAddress(world.defaults.get()).toString(),
              "https://mirror.test/base/version-macos.json");
    // Without the defaults there is no setting to read.
    EXPECT_EQ(UpdateFeed::serverAddress(nullptr), UpdateFeed::defaultServerAddress);
    AppMode::overrideForTesting(true);
    EXPECT_EQ(UpdateFeed::feedAddress(world.defaults.get()).toString(),
              "https://mirror.test/base/version-quorrin.json");
    EXPECT_EQ(UpdateFeed::productName(), "Quorrin");
    // An address that is no web address gives none, so nothing is fetched.
    world.defaults->set(UpdateFeed::serverAddressKey, QString("file:///etc"));
    EXPECT_FALSE(UpdateFeed::feedAddress(world.defaults.get()).isValid());
    world.defaults->set(UpdateFeed::serverAddressKey, QString("https://"));
    EXPECT_FALSE(UpdateFeed::feedAddress(world.defaults.get()).isValid());
}

TEST_F(UpdateFeedAddress, CurrentVersionFromTheBundle) {
    EXPECT_EQ(UpdateFeed::currentVersion(nullptr), "");
    EXPECT_EQ(UpdateFeed::currentVersion(world.bundle.get()), "");
    world.bundle->set("/A.app", QVariantMap{{"CFBundleShortVersionString", 14}});
    EXPECT_EQ(UpdateFeed::currentVersion(world.bundle.get()), "");
    world.bundle->set("/A.app", QVariantMap{{"CFBundleShortVersionString", "1.4"}});
    EXPECT_EQ(UpdateFeed::currentVersion(world.bundle.get()), "1.4");
}
