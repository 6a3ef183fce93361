#pragma once
// A simulated world with a loopback update server (TLS, trusted by this process only), a running
// version of 1.4 and scripted answers to every question the update manager asks.
#include "app/AppMode.h"
#include "app/LoopbackServer.h"
#include "app/Settings.h"
#include "support/SimFixture.h"
#include "updates/UpdateManager.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>

namespace tovrika::test {

class ScriptedPrompts : public UpdatePrompts {
public:
    struct Shown {
        QString title, text;
        bool allowSkip = false;
    };
    struct Progress : UpdateProgress {
        explicit Progress(ScriptedPrompts* owner) : owner(owner), alive(owner->alive) {}
        ~Progress() override {
            if (!*alive) return;
            owner->open = nullptr;
            ++owner->closedWindows;
        }
        void setFraction(double f) override { owner->fractions.append(f); }
        void setInstalling() override { ++owner->installingCalls; }
        void bringToFront() override { ++owner->frontings; }
        ScriptedPrompts* owner;
        std::shared_ptr<bool> alive;
    };
    ~ScriptedPrompts() override { *alive = false; }

    Choice offerDownload(const QString& title, const QString& text, bool allowSkip) override {
        offers.append({title, text, allowSkip});
        return downloadAnswers.isEmpty() ? Choice::later : downloadAnswers.takeFirst();
    }
    Choice offerInstall(const QString& title, const QString& text) override {
        installOffers.append({title, text, true});
        if (beforeInstallAnswer) beforeInstallAnswer();
        return installAnswers.isEmpty() ? Choice::later : installAnswers.takeFirst();
    }
    void alert(const QString& title, const QString& text) override { alerts.append({title, text}); }
    std::unique_ptr<UpdateProgress> showProgress(const QString& version,
                                                 std::function<void()> onCancel) override {
        progressVersions.append(version);
        cancel = std::move(onCancel);
        auto p = std::make_unique<Progress>(this);
        open = p.get();
        return p;
    }

    QList<Choice> downloadAnswers, installAnswers;
    std::function<void()> beforeInstallAnswer;
    QList<Shown> offers, installOffers, alerts;
    QStringList progressVersions;
    QList<double> fractions;
    std::function<void()> cancel;
    Progress* open = nullptr;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
    int closedWindows = 0, installingCalls = 0, frontings = 0;
};

class UpdatesFixture : public SimFixture {
protected:
    void SetUp() override {
        SimFixture::SetUp();
        AppMode::overrideForTesting(false);
        world.bundle->set(
            "/Applications/Tovrika.app",
            QVariantMap{{"CFBundleIdentifier", "com.kolbar.tovrika"}, {"CFBundleShortVersionString", "1.4"}});
        server = std::make_unique<LoopbackServer>(true);
        world.defaults->set(UpdateFeed::serverAddressKey, server->base());
        makeUpdates();
    }
    // A manager of the services installed now; tests that install other processes make a new one.
    void makeUpdates() {
        updates.reset();
        updates = std::make_unique<UpdateManager>(
            settings, platform::service<platform::Scheduler>(), platform::service<platform::Processes>(),
            platform::service<platform::Bundle>(), platform::services().find<platform::Defaults>(),
            platform::services().find<platform::ApplicationHost>());
        updates->setPrompts(prompts);
    }
    void TearDown() override {
        updates.reset();
        SimFixture::TearDown();
        server.reset();
        AppMode::overrideForTesting(std::nullopt);
    }

    static QByteArray package(const QByteArray& payload = QByteArray(3000, 'p')) { return "xar!" + payload; }
    static QString sha(const QByteArray& data) {
        return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());
    }
    static ServedResponse json(const QJsonObject& o) {
        return {200, "application/json", QJsonDocument(o).toJson()};
    }
    // A feed entry pointing at `path` on the test server, with the digest of `pkg`.
    QJsonObject feed(const QString& version, const QByteArray& pkg, const QString& path = "/pkg") const {
        return {{"versionName", version},
                {"url", server->url(path).toString()},
                {"sha256", sha(pkg)},
                {"size", pkg.size()}};
    }
    void serveFeed(const QJsonObject& o) { server->route("/version-macos.json", json(o)); }
    void servePackage(const QByteArray& pkg, bool withLength = true, const QString& path = "/pkg") {
        server->route(path, {200, "application/octet-stream", pkg, withLength});
    }

    // Turns the event loop and the main queue until `done` holds (real time bounds the wait only,
    // generously: a TLS round trip on a loaded machine can take seconds).
    bool pumpUntil(const std::function<bool()>& done, int ms = 60000) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            scheduler().runPending();
            if (done()) return true;
        }
        return done();
    }
    // Lets pending network traffic happen, for checks that something did not follow.
    void settle(int ms = 300) {
        pumpUntil([] { return false; }, ms);
    }
    QStringList installerLaunches() const {
        QStringList out;
        for (const auto& c : world.processes->commands())
            if (c.program == UpdateManager::installerProgram) out.append(c.arguments.join(' '));
        return out;
    }

    TrustTestCertificate trust;
    Settings settings{*world.defaults, *world.notifications};
    // Made once the world is installed, dropped before it goes.
    std::unique_ptr<UpdateManager> updates;
    std::unique_ptr<LoopbackServer> server;
    // The feedback form's connection; it outlives the pages that send over it.
    UpdateNetwork network{*world.scheduler};
    std::shared_ptr<ScriptedPrompts> prompts = std::make_shared<ScriptedPrompts>();
};

} // namespace tovrika::test
