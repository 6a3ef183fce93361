#include "app/AppRole.h"
#include "app/AppMode.h"
#include "platform/PropertyList.h"
#include "support/SimFixture.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

using namespace tovrika;

namespace {
QVariantMap info(std::initializer_list<std::pair<const char*, QVariant>> entries) {
    QVariantMap m;
    for (auto& [k, v] : entries)
        m.insert(k, v);
    return m;
}
} // namespace

TEST(AppRole, FirstMatchWins) {
    struct Case {
        std::optional<QVariantMap> dict;
        bool switcher;
        AppRole role;
    } cases[] = {
        {std::nullopt, false, AppRole::suite},
        {QVariantMap{}, false, AppRole::suite},
        {info({{"TovrikaWebAppURL", QString("https://example.org")}}), false, AppRole::webApp},
        {info({{"TovrikaWebAppURL", qlonglong(5)}, {"OstrevanCalculatorApp", true}}), false,
         AppRole::calculator},
        {info({{"OstrevanCalculatorApp", false}}), false, AppRole::suite},
        {info({{"OstrevanCalculatorApp", QString("true")}}), false, AppRole::suite},
        {info({{"TovrikaWebAppURL", QString("x")}, {"QuorrinApp", true}}), true, AppRole::webApp},
        {info({{"QuorrinApp", true}}), true, AppRole::switcher},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(chooseRole(c.dict, c.switcher), c.role);
    }
    EXPECT_EQ(activationPolicyFor(AppRole::suite), platform::ActivationPolicy::Accessory);
    EXPECT_EQ(activationPolicyFor(AppRole::switcher), platform::ActivationPolicy::Accessory);
    EXPECT_EQ(activationPolicyFor(AppRole::calculator), platform::ActivationPolicy::Regular);
    EXPECT_EQ(activationPolicyFor(AppRole::webApp), platform::ActivationPolicy::Regular);
}

TEST(AppRole, InfoBoolNeedsARealBoolean) {
    EXPECT_FALSE(infoBoolIsTrue(std::nullopt, "QuorrinApp"));
    EXPECT_FALSE(infoBoolIsTrue(info({{"QuorrinApp", QString("YES")}}), "QuorrinApp"));
    EXPECT_FALSE(infoBoolIsTrue(info({{"QuorrinApp", qlonglong(1)}}), "QuorrinApp"));
    EXPECT_FALSE(infoBoolIsTrue(info({{"QuorrinApp", false}}), "QuorrinApp"));
    EXPECT_TRUE(infoBoolIsTrue(info({{"QuorrinApp", true}}), "QuorrinApp"));
}

// The real executable, started from temporary bundles with generated information dictionaries.
class ExecutableRoleTest : public ::testing::Test {
protected:
    // Lays out <name>.app with the executable and `dict` (or no Info.plist, or raw bytes).
    QString makeBundle(const QString& name, const std::optional<QVariantMap>& dict,
                       const QByteArray& raw = {}) {
        QString contents = tmp.path() + "/" + name + ".app/Contents";
        QDir().mkpath(contents + "/MacOS");
        QString exe = contents + "/MacOS/" + name;
        EXPECT_TRUE(QFile::copy(test::executablePath(), exe));
        // The web-app role makes its delegate from the plugin, as a real bundle carries it.
        QDir().mkpath(contents + "/PlugIns");
        EXPECT_TRUE(QFile::copy(test::webPluginPath(), contents + "/PlugIns/libtovrika_web.so"));
        if (dict) {
            EXPECT_TRUE(platform::PropertyList::writeFile(contents + "/Info.plist", *dict));
        }
        if (!raw.isEmpty()) {
            QFile f(contents + "/Info.plist");
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(raw);
        }
        return exe;
    }
    struct Run {
        int exitCode;
        QString out;
    };
    Run run(const QString& exe, const QStringList& args = {}, bool probeRole = true) {
        QProcess p;
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", tmp.path());
        env.insert("XDG_CONFIG_HOME", tmp.path() + "/.config");
        env.insert("QT_QPA_PLATFORM", "offscreen");
        if (probeRole) env.insert("TOVRIKA_PROBE_ROLE", "1");
        p.setProcessEnvironment(env);
        p.start(exe, args);
        EXPECT_TRUE(p.waitForFinished(60000)) << exe.toStdString();
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput())};
    }
    QTemporaryDir tmp;
};

TEST_F(ExecutableRoleTest, RoleTableFromGeneratedBundles) {
    struct Case {
        const char* name;
        std::optional<QVariantMap> dict;
        QByteArray raw;
        QString expected;
    } cases[] = {
        {"NoPlist", std::nullopt, {}, "role=suite policy=accessory switcher=false\n"},
        {"Empty", QVariantMap{}, {}, "role=suite policy=accessory switcher=false\n"},
        {"Damaged", std::nullopt, "<plist><dict><key>QuorrinApp",
         "role=suite policy=accessory switcher=false\n"},
        {"CalcOverNumber",
         info({{"TovrikaWebAppURL", qlonglong(3)}, {"OstrevanCalculatorApp", true}}),
         {},
         "role=calculator policy=regular switcher=false\n"},
        {"CalcFalse",
         info({{"OstrevanCalculatorApp", false}}),
         {},
         "role=suite policy=accessory switcher=false\n"},
        {"QuorrinString",
         info({{"QuorrinApp", QString("true")}}),
         {},
         "role=suite policy=accessory switcher=false\n"},
        {"Quorrin", info({{"QuorrinApp", true}}), {}, "role=switcher policy=accessory switcher=true\n"},
        {"WebAndQuorrin",
         info({{"TovrikaWebAppURL", QString("https://a.example")}, {"QuorrinApp", true}}),
         {},
         "role=webapp policy=regular switcher=true\n"},
    };
    for (const auto& c : cases) {
        Run r = run(makeBundle(c.name, c.dict, c.raw));
        EXPECT_EQ(r.exitCode, 0) << c.name;
        EXPECT_EQ(r.out, c.expected) << c.name;
    }
}

TEST_F(ExecutableRoleTest, BuiltBundlesCarryTheirRoles) {
    struct Case {
        QString exe, expected;
    } cases[] = {
        {test::bundlesDir() + "/Tovrika.app/Contents/MacOS/Tovrika", "role=suite"},
        {test::bundlesDir() + "/Quorrin.app/Contents/MacOS/Quorrin", "role=switcher"},
        {test::bundlesDir() + "/Ostrevan Calculator.app/Contents/MacOS/Ostrevan Calculator",
         "role=calculator"},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(run(c.exe).out.startsWith(c.expected)) << c.exe.toStdString();
    }
    auto dict = platform::PropertyList::readFile(test::bundlesDir() + "/Tovrika.app/Contents/Info.plist");
    ASSERT_TRUE(dict.has_value());
    EXPECT_EQ(dict->toMap().value("CFBundleIdentifier").toString(), "com.kolbar.tovrika");
}

TEST_F(ExecutableRoleTest, ScreenProbePrintsOneWordAndExits) {
    QString exe = makeBundle("Probe", info({{"QuorrinApp", true}}));
    for (QStringList args :
         {QStringList{"--tcc-check-screen"}, QStringList{"-x", "--tcc-check-screen", "y"}}) {
        Run r = run(exe, args, false);
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_TRUE(r.out == "YES\n" || r.out == "NO\n") << r.out.toStdString();
    }
    // Not the probe: the process starts normally (here, it reports its role).
    for (QString arg :
         {QString("--TCC-CHECK-SCREEN"), QString("--tcc-check-screenx"), QString("--tcc-check-screen ")}) {
        Run r = run(exe, {arg});
        EXPECT_EQ(r.out, "role=switcher policy=accessory switcher=true\n") << arg.toStdString();
    }
}

TEST_F(ExecutableRoleTest, ScreenProbeAnswersWhatThePlatformSays) {
    QString exe = makeBundle("Probe2", QVariantMap{});
    for (auto [value, expected] : {std::pair{"1", "YES\n"}, std::pair{"0", "NO\n"}}) {
        QProcess p;
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert("TOVRIKA_SCREEN_CAPTURE", value);
        p.setProcessEnvironment(env);
        p.start(exe, {"--tcc-check-screen"});
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()), expected);
        EXPECT_TRUE(p.readAllStandardError().isEmpty()); // no application, no log line
    }
}

class AppModeTest : public test::SimFixture {
protected:
    void TearDown() override {
        world.bundle->set("/x/Tovrika.app", info({}));
        AppMode::setEdition(*world.bundle);
        test::SimFixture::TearDown();
    }
};

TEST_F(AppModeTest, TheStartTellsTheEditionFromItsBundleOnce) {
    // The edition belongs to the process; the override stands in for a new process.
    AppMode::overrideForTesting(true);
    EXPECT_TRUE(AppMode::isSwitcher());
    AppMode::overrideForTesting(false);
    EXPECT_FALSE(AppMode::isSwitcher());
    AppMode::overrideForTesting(std::nullopt);
    world.bundle->set("/x/Quorrin.app", info({{"QuorrinApp", true}}));
    AppMode::setEdition(*world.bundle);
    EXPECT_TRUE(AppMode::isSwitcher());
    // What the bundle says later changes nothing until the edition is told again.
    world.bundle->set("/x/Other.app", info({{"QuorrinApp", false}}));
    EXPECT_TRUE(AppMode::isSwitcher());
    AppMode::setEdition(*world.bundle);
    EXPECT_FALSE(AppMode::isSwitcher());
}
