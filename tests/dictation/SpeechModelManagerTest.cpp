// The model catalogue, the active folder, and downloads from a hub served on the loopback address.
#include "dictation/SpeechModelManager.h"
#include "HostileModels.h"
#include "LoopbackHub.h"
#include "app/Settings.h"
#include "dictation/DictationSpeechModels.h"
#include "dictation/TranscriptionServer.h"
#include "platform/Defaults.h"
#include "platform/Paths.h"
#include "platform/SecureAddress.h"
#include "support/SimFixture.h"
#include "support/SpeechWait.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tovrika::test {
namespace {

QByteArray listing(const QStringList& names) {
    QByteArray json = "{\"id\":\"x\",\"siblings\":[";
    for (int i = 0; i < names.size(); ++i)
        json += (i ? "," : "") + QByteArray("{\"rfilename\":\"") + names[i].toUtf8() + "\"}";
    return json + "]}";
}

class SpeechModelManagerTest : public SimFixture {
protected:
    Settings settings{*world.defaults, *world.notifications};
    void SetUp() override {
        SimFixture::SetUp();
        // The hub below speaks plain http on 127.0.0.1.
        qputenv(platform::SecureAddress::loopbackHttpVariable, "1");
        QDir(platform::Paths::applicationSupport()).removeRecursively();
        platform::service<platform::Defaults>().set(SpeechModelManager::hubAddressKey, hub.address());
        manager = std::make_unique<SpeechModelManager>(settings, platform::service<platform::Scheduler>(),
                                                       platform::service<platform::Defaults>(),
                                                       platform::services().find<platform::Bundle>(), [] {});
        manager->setTransferTimeout(1500);
    }
    void TearDown() override {
        manager.reset();
        qunsetenv(platform::SecureAddress::loopbackHttpVariable);
        SimFixture::TearDown();
    }
    // Downloads and waits for the completion; answers it and records the progress.
    std::optional<bool> download(const QString& name) {
        std::optional<bool> result;
        manager->download(
            name,
            [this](double f, qint64 bytes) {
                progress.append({f, bytes});
            },
            [&](bool ok) { result = ok; });
        waitUntil(
            scheduler(), [&] { return result.has_value(); }, 15000);
        return result;
    }
    // A file of the tiny model in the hub's layout.
    static QByteArray tiny(const QString& name) {
        QFile f(QStringLiteral(TOVRIKA_TINY_WHISPER_MODEL) + "/" + name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QString file(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString("<missing>");
    }

    LoopbackHub hub;
    std::unique_ptr<SpeechModelManager> manager;
    QList<QPair<double, qint64>> progress;
    const QString repo = "/Systran/faster-whisper-tiny";
};

TEST_F(SpeechModelManagerTest, ListingKeepsModelFilesInOrder) {
    const auto names = SpeechModelManager::filesFromListing(
        listing({"README.md", ".gitattributes", "config.json", "model.bin", "NOTES.MD", "vocabulary.txt"}));
    ASSERT_TRUE(names);
    EXPECT_EQ(*names, QStringList({"config.json", "model.bin", "vocabulary.txt"}));
    EXPECT_FALSE(SpeechModelManager::filesFromListing("not json"));
    EXPECT_FALSE(SpeechModelManager::filesFromListing("{\"siblings\":{}}"));

    const struct {
        const char* name;
        bool safe;
    } paths[] = {{"model.bin", true},  {"sub/dir/file.txt", true},
                 {"../x", false},      {"/etc/passwd", false},
                 {"a/../../b", false}, {"a//b", false},
                 {"a\\..\\b", false},  {"", false},
                 {"./x", false}};
    for (const auto& p : paths)
        EXPECT_EQ(SpeechModelManager::isSafeRelativePath(p.name), p.safe) << p.name;
}

TEST_F(SpeechModelManagerTest, ActiveFolderFallsBackToTheBuiltInModel) {
    world.bundle->set("/opt/Tovrika.app", std::nullopt);
    const QString builtIn = "/opt/Tovrika.app/Contents/Resources/whisper/model";
    EXPECT_TRUE(manager->isAvailable("english"));
    EXPECT_EQ(manager->activeModelDir(), builtIn);
    settings.setDictationModel("medium");
    EXPECT_FALSE(manager->isAvailable("medium"));
    EXPECT_EQ(manager->activeModelDir(), builtIn) << "not downloaded yet";
    QDir().mkpath(manager->localDir("medium"));
    QFile(manager->localDir("medium") + "/model.bin").open(QIODevice::WriteOnly);
    EXPECT_EQ(manager->state("medium"), SpeechModelManager::State::downloaded);
    EXPECT_EQ(manager->activeModelDir(), manager->localDir("medium"));
    settings.setDictationModel("../../etc");
    EXPECT_EQ(manager->activeModelDir(), builtIn);
}

TEST_F(SpeechModelManagerTest, DownloadFetchesEachFileThenInstallsWithProgress) {
    const QByteArray model = tiny("model.bin"), vocabulary = tiny("vocabulary.txt");
    ASSERT_FALSE(model.isEmpty() || vocabulary.isEmpty());
    hub.set("/api/models" + repo,
            {200, listing({"README.md", "config.json", "model.bin", "vocabulary.txt", "sub/tokens.txt"})});
    hub.set(repo + "/resolve/main/config.json", {200, "{}"});
    hub.set(repo + "/resolve/main/model.bin", {200, model, 30});
    hub.set(repo + "/resolve/main/vocabulary.txt", {200, vocabulary});
    hub.set(repo + "/resolve/main/sub/tokens.txt", {200, "a b c"});
    // An older copy stays usable until the new one is complete.
    QDir().mkpath(manager->localDir("tiny"));
    QFile old(manager->localDir("tiny") + "/model.bin");
    old.open(QIODevice::WriteOnly);
    old.write("old");
    old.close();

    EXPECT_EQ(download("tiny"), true);
    EXPECT_FALSE(manager->isDownloading());
    QFile installed(manager->localDir("tiny") + "/model.bin");
    ASSERT_TRUE(installed.open(QIODevice::ReadOnly));
    EXPECT_TRUE(installed.readAll() == model);
    EXPECT_EQ(file(manager->localDir("tiny") + "/sub/tokens.txt"), "a b c");
    EXPECT_FALSE(QFileInfo::exists(manager->localDir("tiny") + "/README.md"));
    EXPECT_FALSE(QFileInfo::exists(manager->modelsDir() + "/.dl-tiny"));
    EXPECT_FALSE(QFileInfo::exists(manager->modelsDir() + "/.old-tiny"));
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_EQ(progress.last().second, model.size() + 2 + vocabulary.size() + 5);
    for (int i = 1; i < progress.size(); ++i)
        EXPECT_GE(progress[i].second, progress[i - 1].second);
}

TEST_F(SpeechModelManagerTest, FailedDownloadsInstallNothingAndKeepTheWorkingCopy) {
    const struct {
        const char* name;
        LoopbackHub::Answer listingAnswer;
        LoopbackHub::Answer modelAnswer;
    } cases[] = {
        {"listing is an error page", {500, listing({"model.bin"})}, {200, "weights"}},
        {"listing is not json", {200, "<html>busy</html>"}, {200, "weights"}},
        {"model file is an error page", {200, listing({"model.bin"})}, {404, "<html>Not Found</html>"}},
        {"no model.bin listed", {200, listing({"config.json"})}, {200, "weights"}},
        {"traversal name", {200, listing({"model.bin", "../../victim.txt"})}, {200, "weights"}},
        {"absolute name", {200, listing({"model.bin", "/tmp/victim.txt"})}, {200, "weights"}},
        {"model file stalls", {200, listing({"model.bin"})}, {200, "weights", 0, true}},
        {"model is not readable", {200, listing({"model.bin", "vocabulary.txt"})}, {200, "weights"}},
    };
    const QString victim = manager->modelsDir() + "/victim.txt";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(manager->localDir("tiny")).removeRecursively();
        QDir().mkpath(manager->localDir("tiny"));
        QFile working(manager->localDir("tiny") + "/model.bin");
        working.open(QIODevice::WriteOnly);
        working.write("working");
        working.close();
        hub.set("/api/models" + repo, c.listingAnswer);
        hub.set(repo + "/resolve/main/model.bin", c.modelAnswer);
        hub.set(repo + "/resolve/main/config.json", {200, "{}"});
        hub.set("/victim.txt", {200, "overwritten"});
        hub.set(repo + "/resolve/main/vocabulary.txt", {200, tiny("vocabulary.txt")});

        EXPECT_EQ(download("tiny"), false);
        EXPECT_FALSE(manager->isDownloading());
        EXPECT_EQ(file(manager->localDir("tiny") + "/model.bin"), "working");
        EXPECT_FALSE(QFileInfo::exists(manager->modelsDir() + "/.dl-tiny"));
        EXPECT_FALSE(QFileInfo::exists(victim));
        EXPECT_FALSE(QFileInfo::exists("/tmp/victim.txt") && file("/tmp/victim.txt") == "overwritten");
    }
    // The helper could not load it: said why, not installed.
    EXPECT_TRUE(log().contains("Tovrika model: model cannot be read: model.bin has format version"));
    EXPECT_FALSE(hub.requested.contains(repo + "/resolve/main/../../victim.txt"));
}

TEST_F(SpeechModelManagerTest, RefusalsAnswerAtOnceAndCancelEndsTheRunningDownload) {
    hub.set("/api/models" + repo, {200, listing({"model.bin"})});
    hub.set(repo + "/resolve/main/model.bin", {200, "weights", 0, true});
    manager->setTransferTimeout(30000);
    std::optional<bool> first, second, unknown;
    manager->download("tiny", nullptr, [&](bool ok) { first = ok; });
    EXPECT_EQ(manager->state("tiny"), SpeechModelManager::State::downloading);
    manager->download("base", nullptr, [&](bool ok) { second = ok; });
    ASSERT_EQ(second, false) << "refused before returning";
    manager->download("huge", nullptr, [&](bool ok) { unknown = ok; });
    EXPECT_EQ(unknown, false);
    ASSERT_TRUE(
        waitUntil(scheduler(), [&] { return hub.requested.contains(repo + "/resolve/main/model.bin"); }));
    manager->cancel();
    ASSERT_TRUE(waitUntil(scheduler(), [&] { return first.has_value(); }));
    EXPECT_EQ(first, false);
    EXPECT_EQ(manager->state("tiny"), SpeechModelManager::State::missing);
    EXPECT_FALSE(manager->remove("english"));
}

TEST_F(SpeechModelManagerTest, PlainHttpHubIsRefusedWithoutARequest) {
    qunsetenv(platform::SecureAddress::loopbackHttpVariable);
    hub.set("/api/models" + repo, {200, listing({"model.bin"})});
    hub.set(repo + "/resolve/main/model.bin", {200, "weights"});
    EXPECT_EQ(download("tiny"), false);
    EXPECT_TRUE(log().contains("Tovrika model: hub address without https refused: " + hub.address()));
    EXPECT_TRUE(hub.requested.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(manager->modelsDir() + "/.dl-tiny"));
    // The switch lets only loopback hosts through.
    qputenv(platform::SecureAddress::loopbackHttpVariable, "1");
    platform::service<platform::Defaults>().set(SpeechModelManager::hubAddressKey,
                                                QString("http://example.org"));
    EXPECT_EQ(download("tiny"), false);
    EXPECT_TRUE(log().contains("Tovrika model: hub address without https refused: http://example.org"));
}

TEST_F(SpeechModelManagerTest, FilesAreCheckedAgainstTheLimitAndWhatTheListingPublishes) {
    const QByteArray weights = tiny("model.bin"), vocabulary = tiny("vocabulary.txt");
    const qint64 n = weights.size();
    const QString digest = QCryptographicHash::hash(weights, QCryptographicHash::Sha256).toHex();
    auto listed = [](const QString& sizeJson, const QString& lfsJson) {
        return QString(
                   R"({"siblings":[{"rfilename":"config.json"},{"rfilename":"vocabulary.txt"},{"rfilename":"model.bin"%1%2}]})")
            .arg(sizeJson.isEmpty() ? "" : ",\"size\":" + sizeJson,
                 lfsJson.isEmpty() ? "" : ",\"lfs\":" + lfsJson)
            .toUtf8();
    };
    const struct {
        const char* name;
        qint64 limit;
        QByteArray listingBody;
        bool ok;
        QString logged;
    } cases[] = {
        {"listed size and digest match",
         SpeechModelManager::maxModelBytes,
         listed(QString::number(n), QString(R"({"size":%1,"sha256":"%2"})").arg(n).arg(digest.toUpper())),
         true,
         {}},
        {"nothing listed: the length is checked",
         SpeechModelManager::maxModelBytes,
         listed("", ""),
         true,
         {}},
        {"model over the limit", n - 1000, listed("", ""), false,
         QString("model larger than %1 bytes").arg(n - 1000)},
        {"the files together over the limit", n + 1, listed("", ""), false,
         QString("model larger than %1 bytes").arg(n + 1)},
        {"digest differs", SpeechModelManager::maxModelBytes,
         listed("", QString(R"({"size":%1,"sha256":"%2"})").arg(n).arg(QString(64, 'a'))), false,
         "SHA-256 differs from the list"},
        {"served more than listed", SpeechModelManager::maxModelBytes, listed(QString::number(n - 1), ""),
         false, QString("file larger than the %1 bytes the list says").arg(n - 1)},
        {"served less than listed", SpeechModelManager::maxModelBytes,
         listed("", QString(R"({"size":%1})").arg(n + 1)), false,
         QString("size %1 bytes, the list says %2").arg(n).arg(n + 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(manager->localDir("tiny")).removeRecursively();
        hub.set("/api/models" + repo, {200, c.listingBody});
        hub.set(repo + "/resolve/main/config.json", {200, "{}"});
        hub.set(repo + "/resolve/main/model.bin", {200, weights, 20});
        hub.set(repo + "/resolve/main/vocabulary.txt", {200, vocabulary});
        manager->setSizeLimit(c.limit);
        EXPECT_EQ(download("tiny"), c.ok);
        EXPECT_FALSE(QFileInfo::exists(manager->modelsDir() + "/.dl-tiny"))
            << "nothing of a refused file is kept";
        EXPECT_EQ(manager->isAvailable("tiny"), c.ok);
        if (!c.logged.isEmpty()) {
            EXPECT_TRUE(log().contains("Tovrika model: download failed: model.bin: " + c.logged))
                << log().lines().join('\n').toStdString();
        }
    }
}

// The check before installing runs in the suite's own process: a forged model fails the download
// with the check's reason and the working copy stays.
TEST_F(SpeechModelManagerTest, ForgedModelsFromTheHubAreNotInstalled) {
    hub.set("/api/models" + repo, {200, listing({"model.bin", "vocabulary.txt"})});
    for (const forged::HostileModel& c : forged::hostileModels()) {
        SCOPED_TRACE(c.what);
        QDir(manager->localDir("tiny")).removeRecursively();
        QDir().mkpath(manager->localDir("tiny"));
        QFile working(manager->localDir("tiny") + "/model.bin");
        ASSERT_TRUE(working.open(QIODevice::WriteOnly));
        working.write("working");
        working.close();
        forged::Model model = forged::whisper({});
        uint32_t tokens = 51865;
        c.forge(model, tokens);
        hub.set(repo + "/resolve/main/model.bin", {200, model.bytes()});
        hub.set(repo + "/resolve/main/vocabulary.txt", {200, forged::vocabulary(tokens)});
        log().clear();

        EXPECT_EQ(download("tiny"), false);
        EXPECT_EQ(file(manager->localDir("tiny") + "/model.bin"), "working");
        EXPECT_FALSE(QFileInfo::exists(manager->modelsDir() + "/.dl-tiny"));
        EXPECT_TRUE(log().contains("Tovrika model: model cannot be read: "))
            << log().lines().join('\n').toStdString();
        EXPECT_TRUE(log().contains(QString::fromUtf8(c.reason)));
    }
}

// The list names the recogniser the package ships for what it is, and every model of the hub,
// "small" too, is a row of its own that downloads and is then the one the helper loads.
TEST_F(SpeechModelManagerTest, TheBundledRecogniserIsARowOfItsOwnAndEveryHubModelDownloads) {
    TranscriptionServer server(settings, platform::service<platform::Scheduler>(),
                               platform::service<platform::Processes>());
    DictationSpeechModels rows(*manager, server);
    QStringList names;
    for (const SpeechModels::ModelInfo& row : rows.models())
        names << row.name;
    EXPECT_EQ(names, (QStringList{"english", "tiny", "base", "small", "medium", "large-v3"}));
    EXPECT_EQ(SpeechModels::bundledModel, QString(SpeechModelManager::builtInModel));
    EXPECT_EQ(settings.dictationModel(), "english") << "a fresh account uses the bundled recogniser";

    world.bundle->set("/opt/Tovrika.app", std::nullopt);
    const QString builtIn = "/opt/Tovrika.app/Contents/Resources/whisper/model";
    EXPECT_EQ(manager->state("english"), SpeechModelManager::State::bundled);
    EXPECT_EQ(manager->activeModelDir(), builtIn);
    std::optional<bool> bundled;
    manager->download("english", nullptr, [&](bool ok) { bundled = ok; });
    EXPECT_EQ(bundled, false) << "nothing to download: refused before returning";

    for (const SpeechModelManager::ModelInfo& m : SpeechModelManager::models()) {
        if (m.name == "english") continue;
        SCOPED_TRACE(m.name.toStdString());
        EXPECT_EQ(m.repo, "Systran/faster-whisper-" + m.name);
        EXPECT_EQ(manager->state(m.name), SpeechModelManager::State::missing);
        EXPECT_FALSE(rows.isAvailable(m.name));
        const QString r = "/" + m.repo;
        hub.set("/api/models" + r, {200, listing({"model.bin", "vocabulary.txt"})});
        hub.set(r + "/resolve/main/model.bin", {200, tiny("model.bin")});
        hub.set(r + "/resolve/main/vocabulary.txt", {200, tiny("vocabulary.txt")});
        EXPECT_EQ(download(m.name), true);
        EXPECT_TRUE(hub.requested.contains(r + "/resolve/main/model.bin"));
        EXPECT_EQ(manager->state(m.name), SpeechModelManager::State::downloaded);
        EXPECT_TRUE(rows.isAvailable(m.name));
        settings.setDictationModel(m.name);
        EXPECT_EQ(manager->activeModelDir(), manager->localDir(m.name));
    }
}

} // namespace
} // namespace tovrika::test
