#pragma once
// The start menu window offscreen in a simulated world: applications from a temporary folder of
// desktop entries, the dialogs answered by the test, the store's first-run passes already done
// unless a test wants them.
#include "app/Settings.h"
#include "desktop/SleepBlocker.h"
#include "keyboard/EventSynthesizer.h"
#include "platform/EventTaps.h"
#include "platform/FileManager.h"
#include "platform/GlobalPointer.h"
#include "platform/NotificationCenter.h"
#include "platform/PowerManagement.h"
#include "platform/Scheduler.h"
#include "platform/Services.h"
#include "platform/SessionPower.h"
#include "platform/linux/XdgApplications.h"
#include "platform/sim/SimEventTaps.h"
#include "platform/sim/SimPasteboard.h"
#include "startmenu/view/StartMenu.h"
#include "startmenu/view/StartMenuComponents.h"
#include "support/SimFixture.h"
#include "taskbar/TaskbarModel.h"
#include "taskbar/TaskbarPanel.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QVBoxLayout>

namespace tovrika::startmenu::test {

// The bar and the keep-awake switch as the program answers them for the menu.
struct TestBar : StartMenuBar {
    explicit TestBar(Settings& settings) : settings(settings) {}
    int barHeight() const override { return taskbar::clampBarHeight(settings.taskbarHeight()); }
    void setStartButtonPressed(bool on) override { pressed = on; }
    std::optional<QRectF> startButtonScreenRect() const override { return startButton; }
    QColor accentColor() const override { return TaskbarPanel::startAzure().current(&settings.defaults()); }
    QColor folderColor() const override {
        return TaskbarPanel::startFolderTeal().current(&settings.defaults());
    }
    Settings& settings;
    bool pressed = false;
    std::optional<QRectF> startButton;
};

struct TestKeepAwake : KeepAwakeSwitch {
    explicit TestKeepAwake(Settings& settings) : settings(settings) {}
    bool isOn() const override { return settings.flag(Settings::Key::sleepBlockerEnabled, false); }
    void requestToggle(bool on, std::function<void(bool)> done) override {
        // Made at first use, once the test's world is installed.
        if (!blocker)
            blocker =
                std::make_unique<SleepBlocker>(settings, nullptr, platform::service<platform::Scheduler>(),
                                               platform::services().find<platform::PowerManagement>(),
                                               platform::services().find<platform::NotificationCenter>());
        blocker->requestToggle(on, std::move(done));
    }
    Settings& settings;
    std::unique_ptr<SleepBlocker> blocker;
};

class StartMenuViewFixture : public tovrika::test::SimFixture {
protected:
    void SetUp() override {
        SimFixture::SetUp();
        platform::services().install<platform::EventTaps>(taps);
        platform::services().install<platform::Pasteboard>(pasteboard);
        platform::services().install<platform::Applications>(
            std::make_shared<platform::linux_backend::XdgApplications>());
        world.bundle->set("/opt/Tovrika/Tovrika.app", std::nullopt);
        appsDir = tmp.filePath("applications");
        QDir().mkpath(appsDir);
        // The first-run passes are tested with the store; here the tree is what a test stores.
        world.defaults->set(keys::seeded, true);
        world.defaults->set(keys::migrated, true);
        world.defaults->set(keys::categoryIconsAssigned, true);
        QVariantList names;
        for (const auto& c : appCategories())
            names << c.name;
        world.defaults->set(keys::seededCategoryNames, names);
        world.defaults->set(keys::favorites, QVariantList{});
    }
    void TearDown() override {
        menu.reset();
        parts.reset();
        QApplication::processEvents();
        // Retired windows go with deleteLater, which needs a running loop; the next test must
        // not find them (one may still hold the focus).
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SimFixture::TearDown();
    }

    StartMenuHooks hooks() {
        StartMenuHooks h;
        h.appSources = [this] {
            AppSources s;
            s.desktopFolders = {appsDir};
            s.locale = "en";
            return s;
        };
        h.askRunCommand = [this] { return runAnswer; };
        h.confirmPower = [this](const QString& q, const QString& b) {
            powerQuestions << q + "|" + b;
            return powerAnswer;
        };
        h.promptFolderName = [this](const QString&) { return nameAnswer; };
        h.confirmDelete = [] { return true; };
        h.openAppLauncher = [this] { ++launcherOpened; };
        h.createWebApp = [this] { ++webAppsCreated; };
        h.fileManagerPid = [this] { return fileManagerPid; };
        h.terminal = [this] { return terminal; };
        h.shell = [] { return QStringLiteral("/bin/bash"); };
        return h;
    }
    // The world's services as they stand when the menu is made.
    static StartMenuServices services() {
        auto& r = platform::services();
        return {platform::service<platform::Applications>(),
                platform::service<platform::Defaults>(),
                platform::service<platform::Scheduler>(),
                platform::service<platform::Workspace>(),
                platform::service<platform::Pasteboard>(),
                platform::service<platform::Processes>(),
                r.find<platform::Screens>(),
                r.find<platform::Bundle>(),
                r.find<platform::GlobalPointer>(),
                r.find<platform::SessionPower>(),
                r.find<platform::FileManager>(),
                r.find<platform::EventTaps>()};
    }
    StartMenu& open() {
        if (!menu) {
            parts = std::make_unique<StartMenuComponents>(
                StartMenuPeers{bar, keepAwake, EventSynthesizer::tag}, hooks(), services());
            menu = std::make_unique<StartMenu>(*parts);
        }
        menu->showAllApps();
        return *menu;
    }
    QString addApp(const QString& id, const QString& name, const QString& categories = {}) {
        const QString path = appsDir + "/" + id + ".desktop";
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(QString("[Desktop Entry]\nType=Application\nName=%1\nExec=/bin/true\nCategories=%2\n")
                    .arg(name, categories)
                    .toUtf8());
        return path;
    }
    void setFavorites(const QStringList& paths) {
        world.defaults->set(keys::favorites, QVariantList(paths.begin(), paths.end()));
    }
    void setForest(const QVariantList& forest) { world.defaults->set(keys::folders, forest); }
    QStringList storedFavorites() const {
        return world.defaults->value(world.defaults->applicationDomain(), keys::favorites).toStringList();
    }

    // Global frame of a widget.
    QRectF frameOf(const QWidget* w) const { return menu->globalFrame(w); }
    // The texts of the panel's list: rows by title, "-" for a separator, "[a|b]" for a grid row.
    static QStringList listTexts(StartMenuWindow* window) {
        QStringList out;
        QVBoxLayout* list = window->list();
        for (int i = 0; i < list->count(); ++i) {
            QWidget* w = list->itemAt(i)->widget();
            if (!w) continue;
            if (w->objectName() == "startMenuSeparator") {
                out << "-";
                continue;
            }
            QStringList cells;
            if (auto* b = qobject_cast<StartRowButton*>(w))
                cells << b->text();
            else
                for (auto* b : w->findChildren<StartRowButton*>(Qt::FindDirectChildrenOnly))
                    if (!b->iconOnly) cells << b->text();
            out << (cells.size() > 1 ? "[" + cells.join('|') + "]" : cells.value(0));
        }
        return out;
    }
    StartRowButton* rowTitled(const QList<QPointer<StartRowButton>>& rows, const QString& prefix) {
        for (const auto& r : rows)
            if (r && r->text().startsWith(prefix)) return r;
        return nullptr;
    }
    StartRowButton* menuRow(const QString& prefix) { return rowTitled(menu->panel()->rows, prefix); }
    StartRowButton* starOf(QWidget* rowOrContainer) {
        QWidget* holder = rowOrContainer;
        for (int i = 0; i < 2 && holder; ++i, holder = holder->parentWidget())
            for (auto* b : holder->findChildren<StartRowButton*>())
                if (b->property("favorite").isValid()) return b;
        return nullptr;
    }

    QTemporaryDir tmp;
    QString appsDir;
    Settings settings{*world.defaults, *world.notifications};
    TestBar bar{settings};
    TestKeepAwake keepAwake{settings};
    std::shared_ptr<platform::sim::SimEventTaps> taps = std::make_shared<platform::sim::SimEventTaps>(world);
    std::shared_ptr<platform::sim::SimPasteboard> pasteboard =
        std::make_shared<platform::sim::SimPasteboard>();
    std::unique_ptr<StartMenuComponents> parts;
    std::unique_ptr<StartMenu> menu;
    std::optional<QString> runAnswer;
    bool powerAnswer = true;
    QStringList powerQuestions;
    std::optional<QString> nameAnswer;
    int launcherOpened = 0, webAppsCreated = 0;
    std::optional<qint64> fileManagerPid;
    std::optional<QString> terminal = QStringLiteral("/usr/bin/xterm");
};

} // namespace tovrika::startmenu::test
