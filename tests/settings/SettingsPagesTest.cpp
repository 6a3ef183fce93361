// The pages' rows in each edition, the Dock rows, the taskbar page, and the language and
// speech-model rows.
#include "SettingsFixture.h"
#include "platform/linux/LinuxServices.h"
#include "platform/sim/SimEventTaps.h"
#include "settings/SettingsWidgets.h"
#include "settings/WordListEditor.h"
#include "support/ForeignTerms.h"
#include "support/TestPaths.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGlyphRun>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QTextLayout>
#include <QTranslator>

namespace tovrika::test {
namespace {

using K = Settings::Key;

class SettingsPagesTest : public SettingsFixture {};

TEST_F(SettingsPagesTest, EachPageHasItsCheckboxesInOrderInEachEdition) {
    struct Case {
        bool switcher;
        const char* page;
        QStringList keys;
    };
    const Case cases[] = {
        {false,
         "general",
         {"dictationEnabled", "closeButtonQuitsAppEnabled", "languageSwitchEnabled", "copyKeysEnabled",
          "punctuationRemapsEnabled", "fnNavigationRemapsEnabled", "showDesktopHotkeyEnabled",
          "invertMouseWheelEnabled", "invertTrackpadScrollEnabled", "loginItem", "autoEnableOnLaunch",
          "autoUpdateEnabled"}},
        {false, "autoswitch", {"autoSwitchLayoutEnabled"}},
        {false,
         "osttaskbar",
         {"taskbarEnabled", "taskbarAutoHideEnabled", "taskbarThumbnailsEnabled",
          "taskbarMinimizeHidesEnabled", "stageStripOnRightEnabled", "dockHiddenLockedEnabled",
          "isolatedAppsModeEnabled", "composerPanelEnabled", "dirazireZadidurTrayEnabled"}},
        {false,
         "system",
         {"autoSnapMouseDragEnabled", "restoreWindowPositionsEnabled", "folderPeekEnabled",
          "desktopFolderIconsEnabled", "pasteToFileEnabled", "sleepBlockerEnabled", "dockMagnification"}},
        {false, "specific", {"oneCDoubleClickToF2Enabled"}},
        {true,
         "general",
         {"languageSwitchEnabled", "autoSwitchLayoutEnabled", "showLayoutFlagEnabled", "loginItem",
          "autoEnableOnLaunch", "autoUpdateEnabled"}},
        {true, "autoswitch", {"autoSwitchLayoutEnabled"}},
    };
    for (bool switcher : {false, true}) {
        AppMode::overrideForTesting(switcher);
        SettingsWindow w(settings, installedSettingsServices(mainMenu), [] {});
        w.setHost(&host);
        w.show();
        for (const Case& c : cases) {
            if (c.switcher != switcher) continue;
            QWidget* page = w.page(c.page);
            ASSERT_NE(page, nullptr) << c.page;
            EXPECT_EQ(checkboxKeys(page), c.keys) << c.page << (switcher ? " (switcher)" : "");
        }
        // Only the full suite has the model row; only the switcher points to the full suite.
        EXPECT_EQ(w.generalPage().dictationModel().modelPopup() != nullptr, !switcher);
        EXPECT_EQ(w.page("general")->findChild<QPushButton*>("openTovrikaPage") != nullptr, switcher);
        EXPECT_NE(w.page("general")->findChild<QPushButton*>("checkNow"), nullptr);
        w.windowWillClose();
    }
}

TEST_F(SettingsPagesTest, FreshAccountStates) {
    SettingsWindow& w = shown();
    const struct {
        const char* key;
        bool on;
    } cases[] = {{"dictationEnabled", true},         {"closeButtonQuitsAppEnabled", false},
                 {"invertMouseWheelEnabled", false}, {"autoEnableOnLaunch", true},
                 {"autoSwitchLayoutEnabled", true},  {"taskbarEnabled", false},
                 {"sleepBlockerEnabled", false}};
    for (const auto& c : cases)
        EXPECT_EQ(w.checks().checkboxes(c.key).first()->isChecked(), c.on) << c.key;
    EXPECT_EQ(w.generalPage().language().popup()->currentText(), "System");
    for (const auto& editor : w.autoSwitchPage().wordEditors())
        EXPECT_TRUE(editor->words().isEmpty());
    EXPECT_EQ(w.autoSwitchPage().wordEditors().size(), 3u);
}

TEST_F(SettingsPagesTest, DockRowsRunTheirCommands) {
    const QString write = "/usr/bin/defaults write com.apple.dock ";
    struct Case {
        const char* name;
        std::optional<qint64> storedSize;
        int sizeIndex;                     // -1: not chosen
        std::optional<bool> magnification; // toggled to
        int popupAtBuild;
        QStringList commands;
        qint64 sizeAfter;
    };
    const Case cases[] = {
        {"Large",
         std::nullopt,
         3,
         std::nullopt,
         0,
         {write + "tilesize -int 64", write + "magnification -bool false", "/usr/bin/killall Dock"},
         64},
        {"Default keeps the Dock's own size",
         48,
         0,
         std::nullopt,
         2,
         {write + "magnification -bool false", "/usr/bin/killall Dock"},
         0},
        {"unknown stored size shows Default",
         50,
         1,
         std::nullopt,
         0,
         {write + "tilesize -int 36", write + "magnification -bool false", "/usr/bin/killall Dock"},
         36},
        {"index outside the popup", 36, 4, std::nullopt, 1, {}, 36},
        {"magnification on",
         48,
         -1,
         true,
         2,
         {write + "tilesize -int 48", write + "magnification -bool true", write + "largesize -int 80",
          "/usr/bin/killall Dock"},
         48},
        {"magnification off without a size",
         std::nullopt,
         -1,
         false,
         0,
         {write + "magnification -bool false", "/usr/bin/killall Dock"},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.storedSize) settings.setDockTileSize(*c.storedSize);
        SettingsWindow w(settings, installedSettingsServices(mainMenu), [] {});
        w.setHost(&host);
        w.show();
        EXPECT_EQ(w.systemPage().dock().dockSizePopup()->currentIndex(), c.popupAtBuild);
        const auto before = world.processes->commandLines().size();
        if (c.sizeIndex >= 0) w.systemPage().dock().dockSizeChanged(c.sizeIndex);
        if (c.magnification) {
            w.systemPage().dock().dockMagnificationBox()->setChecked(!*c.magnification);
            w.systemPage().dock().dockMagnificationBox()->click();
        }
        EXPECT_EQ(world.processes->commandLines().mid(before), c.commands);
        EXPECT_EQ(settings.dockTileSize(), c.sizeAfter);
        w.windowWillClose();
        settings.defaults().remove("dockTileSize");
        settings.defaults().remove("dockMagnification");
    }
}

TEST_F(SettingsPagesTest, TaskbarDependentsFollowTheTaskbarSwitch) {
    SettingsWindow& w = shown();
    ASSERT_EQ(w.taskbarPage().taskbarDependents().size(), 11);
    for (const auto& control : w.taskbarPage().taskbarDependents())
        EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
    w.checks().checkboxes("taskbarEnabled").first()->click();
    for (const auto& control : w.taskbarPage().taskbarDependents())
        EXPECT_TRUE(control->isEnabled()) << control->objectName().toStdString();
    EXPECT_TRUE(flag(K::taskbarEnabled, false));
    // Switched off from elsewhere: the next refresh disables them again.
    setFlag(K::taskbarEnabled, false);
    scheduler().runPending();
    for (const auto& control : w.taskbarPage().taskbarDependents())
        EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
}

// A keyboard that, like X11's, applies no Fn or command-key remaps.
class NoFnTaps : public platform::sim::SimEventTaps {
public:
    using SimEventTaps::SimEventTaps;
    bool remapsFnAndCommandKeys() const override { return false; }
};

// The rows this system may not act on: disabled with their reason where the capability is missing,
// untouched where the simulated world has it.
TEST_F(SettingsPagesTest, RowsWithoutTheirCapabilityAreDisabledWithTheReason) {
    struct Row {
        const char* page;
        const char* name; // a checkbox's key, or the panel's icon size popup
        const char* reason;
    };
    const Row rows[] = {
        {"general", "copyKeysEnabled", settings_ui::fnRemapUnsupportedReason},
        {"general", "fnNavigationRemapsEnabled", settings_ui::fnRemapUnsupportedReason},
        {"osttaskbar", "stageStripOnRightEnabled", settings_ui::panelUnsupportedReason},
        {"osttaskbar", "dockHiddenLockedEnabled", settings_ui::panelUnsupportedReason},
        {"system", "dockSizePopup", settings_ui::panelUnsupportedReason},
        {"system", "dockMagnification", settings_ui::panelUnsupportedReason},
    };
    const QHash<QString, int> reasonLines = {{"general", 2}, {"osttaskbar", 2}, {"system", 1}};
    setFlag(K::taskbarEnabled, true);
    // Stored on: a row that cannot apply must still show off.
    for (K key : {K::copyKeysEnabled, K::fnNavigationRemapsEnabled, K::stageStripOnRightEnabled,
                  K::dockHiddenLockedEnabled, K::dockMagnification})
        setFlag(key, true);
    auto simTaps = platform::services().findShared<platform::EventTaps>();
    auto simProcesses = world.processes;
    for (bool supported : {true, false}) {
        SCOPED_TRACE(supported ? "with the capabilities" : "without them");
        if (supported) {
            platform::install<platform::EventTaps>(simTaps);
            platform::install<platform::Processes>(simProcesses);
        } else {
            platform::install<platform::EventTaps>(std::make_shared<NoFnTaps>(world));
            platform::install<platform::Processes>(std::make_shared<platform::linux_backend::QtProcesses>());
        }
        SettingsWindow w(settings, installedSettingsServices(mainMenu), [] {});
        w.setHost(&host);
        w.show();
        for (const auto& [page, count] : reasonLines.asKeyValueRange()) {
            int found = 0;
            for (QLabel* l : w.page(page)->findChildren<QLabel*>("unsupportedReason")) {
                ++found;
                EXPECT_FALSE(l->text().isEmpty());
            }
            EXPECT_EQ(found, supported ? 0 : count) << page.toStdString();
        }
        for (const Row& r : rows) {
            SCOPED_TRACE(r.name);
            QWidget* control = w.page(r.page)->findChild<QWidget*>(r.name);
            ASSERT_NE(control, nullptr);
            EXPECT_EQ(control->isEnabled(), supported);
            QString tip;
            for (QWidget* c = control; c && tip.isEmpty(); c = c->parentWidget())
                tip = c->toolTip();
            EXPECT_EQ(tip, supported ? QString() : QCoreApplication::translate("SettingsWindow", r.reason));
            if (auto* box = qobject_cast<QCheckBox*>(control)) {
                EXPECT_EQ(box->isChecked(), supported);
            }
        }
        // A later refresh from the store keeps them off too.
        w.checks().refresh();
        for (const Row& r : rows) {
            if (auto* box = w.page(r.page)->findChild<QCheckBox*>(r.name)) {
                EXPECT_EQ(box->isChecked(), supported) << r.name;
            }
        }
        // The panel's heading line says when its rows apply only where they can.
        bool appliesLine = false;
        for (QLabel* l : w.page("system")->findChildren<QLabel*>())
            appliesLine = appliesLine || l->text().startsWith("Applies when the desktop panel is visible");
        EXPECT_EQ(appliesLine, supported);
        // The taskbar switch brings its other rows back, never the panel's two.
        w.checks().checkboxes("taskbarEnabled").first()->click();
        w.checks().checkboxes("taskbarEnabled").first()->click();
        for (const char* name : {"stageStripOnRightEnabled", "dockHiddenLockedEnabled"})
            EXPECT_EQ(w.page("osttaskbar")->findChild<QWidget*>(name)->isEnabled(), supported) << name;
        w.windowWillClose();
    }
}

TEST_F(SettingsPagesTest, HeightRoundsHalvesAwayFromZero) {
    SettingsWindow& w = shown();
    const struct {
        double value;
        qint64 stored;
    } cases[] = {{47.5, 48}, {47.49, 47}, {28.0, 28}, {71.5, 72}};
    for (const auto& c : cases) {
        w.taskbarPage().taskbarHeightChanged(c.value, false);
        EXPECT_EQ(settings.taskbarHeight(), c.stored) << c.value;
        EXPECT_EQ(w.taskbarPage().taskbarHeightValueLabel()->text(), QString::number(c.stored));
    }
    EXPECT_EQ(features->count("startTaskbar"), 0);
}

TEST_F(SettingsPagesTest, DraggingStoresEveryStepAndRebuildsTheRunningBarOnceOnRelease) {
    setFlag(K::taskbarEnabled, true);
    SettingsWindow& w = shown();
    countPosts();
    QSlider* slider = w.taskbarPage().taskbarHeightSlider();
    EXPECT_EQ(slider->value(), 40);
    slider->setSliderDown(true);
    QList<qint64> stored;
    for (int v = 41; v <= 50; ++v) {
        slider->setValue(v);
        stored << settings.taskbarHeight();
    }
    EXPECT_EQ(stored, QList<qint64>({41, 42, 43, 44, 45, 46, 47, 48, 49, 50}));
    EXPECT_GE(posts(), 10);
    EXPECT_EQ(features->count("startTaskbar"), 0);
    slider->setSliderDown(false);
    EXPECT_EQ(features->count("teardownTaskbar(false)"), 1);
    EXPECT_EQ(features->count("startTaskbar"), 1);
    // The keyboard moves the knob without a mouse-up: stored, no rebuild.
    slider->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(settings.taskbarHeight(), 51);
    EXPECT_EQ(features->count("startTaskbar"), 1);
}

TEST_F(SettingsPagesTest, ReleasingTheKnobWithTheTaskbarOffOnlyStores) {
    SettingsWindow& w = shown();
    QSlider* slider = w.taskbarPage().taskbarHeightSlider();
    slider->setSliderDown(true);
    slider->setValue(60);
    slider->setSliderDown(false);
    EXPECT_EQ(settings.taskbarHeight(), 60);
    EXPECT_FALSE(features->contains("startTaskbar"));
}

TEST_F(SettingsPagesTest, EveryTextNamesWhatTheLinuxBuildActsOn) {
    SettingsWindow w(settings, installedSettingsServices(mainMenu), [] {});
    w.setHost(&host);
    w.show();
    QStringList texts;
    for (const char* name : {"general", "autoswitch", "osttaskbar", "system", "specific"}) {
        QWidget* page = w.page(name);
        ASSERT_NE(page, nullptr) << name;
        for (QAbstractButton* b : page->findChildren<QAbstractButton*>())
            texts << b->text();
        for (QLabel* l : page->findChildren<QLabel*>())
            texts << l->text();
        for (QComboBox* c : page->findChildren<QComboBox*>())
            for (int i = 0; i < c->count(); ++i)
                texts << c->itemText(i);
    }
    EXPECT_GT(texts.size(), 40);
    for (const QString& text : texts)
        EXPECT_EQ(foreignTerms(text), QStringList()) << text.toStdString();
    w.windowWillClose();
}

TEST_F(SettingsPagesTest, TheOneCCheckboxSpeaksTheInterfacesLanguage) {
    QTranslator russian;
    ASSERT_TRUE(russian.load("tovrika_ru", bundlesDir() + "/../translations"));
    const struct {
        bool translated;
        QString title;
    } cases[] = {
        {false, "Double-click → Ctrl+Enter (Pop when it fires)"},
        {true, "Двойной клик → Ctrl+Enter (Pop при срабатывании)"},
    };
    for (const auto& c : cases) {
        if (c.translated) QCoreApplication::installTranslator(&russian);
        SettingsWindow w(settings, installedSettingsServices(mainMenu), [] {});
        w.setHost(&host);
        w.show();
        auto* box = w.page("specific")->findChild<QCheckBox*>("oneCDoubleClickToF2Enabled");
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text(), c.title);
        w.windowWillClose();
    }
    QCoreApplication::removeTranslator(&russian);
}

TEST_F(SettingsPagesTest, StartIconChoices) {
    struct Case {
        const char* name;
        QString storedStyle;
        QString storedPath;
        int chosen;      // popup index; -1 presses "Choose image…"
        QString chooser; // the chooser's answer; empty cancels
        bool chooserAsked;
        QString styleAfter;
        QString pathAfter;
        int popupAfter;
        int iconRefreshes;
    };
    const Case cases[] = {
        {"plain style", "apple", "", 2, "", false, "tk", "", 2, 1},
        {"custom with a stored image", "apple", "/pics/a.png", 4, "", false, "custom", "/pics/a.png", 4, 1},
        {"custom without an image, cancelled", "windows", "", 4, "", true, "windows", "", 0, 0},
        {"custom without an image, chosen", "cloud", "", 4, "/pics/b.png", true, "custom", "/pics/b.png", 4,
         1},
        {"choose button, chosen", "apple", "", -1, "/pics/c.png", true, "custom", "/pics/c.png", 4, 1},
        {"choose button, cancelled", "tk", "", -1, "", true, "tk", "", 2, 0},
        {"index outside the styles", "apple", "", 7, "", false, "apple", "", 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings.setStartIconStyle(c.storedStyle);
        settings.setStartCustomIconPath(c.storedPath);
        SettingsWindow w(settings, installedSettingsServices(mainMenu), [] {});
        w.setTaskbar(*features->taskbar);
        w.setHost(&host);
        bool asked = false;
        w.taskbarPage().imageChooser = [&] {
            asked = true;
            return c.chooser;
        };
        w.show();
        const int refreshesBefore = features->count("refreshStartButtonIcon");
        if (c.chosen >= 0) {
            if (c.chosen < w.taskbarPage().startIconPopup()->count())
                w.taskbarPage().startIconPopup()->setCurrentIndex(c.chosen);
            w.taskbarPage().startIconChanged(c.chosen);
        } else {
            w.page("osttaskbar")->findChild<QPushButton*>("chooseStartIcon")->setEnabled(true);
            w.page("osttaskbar")->findChild<QPushButton*>("chooseStartIcon")->click();
        }
        EXPECT_EQ(asked, c.chooserAsked);
        EXPECT_EQ(settings.startIconStyle(), c.styleAfter);
        EXPECT_EQ(settings.startCustomIconPath(), c.pathAfter);
        EXPECT_EQ(w.taskbarPage().startIconPopup()->currentIndex(), c.popupAfter);
        EXPECT_EQ(features->count("refreshStartButtonIcon") - refreshesBefore, c.iconRefreshes);
        w.windowWillClose();
    }
}

TEST_F(SettingsPagesTest, UnknownStoredStartStyleOpensOnTheFirstItem) {
    settings.setStartIconStyle("neon");
    SettingsWindow& w = shown();
    EXPECT_EQ(w.taskbarPage().startIconPopup()->currentIndex(), 0);
    EXPECT_EQ(w.taskbarPage().startIconPopup()->currentText(), "Windows tiles");
}

TEST_F(SettingsPagesTest, LanguageRow) {
    settings.applyAppLanguage("de");
    SettingsWindow& w = shown();
    EXPECT_EQ(w.generalPage().language().popup()->currentText(), "Deutsch");
    w.generalPage().language().languageChanged(3); // the stored one
    EXPECT_EQ(host.restarts, 0);
    w.generalPage().language().languageChanged(99);
    EXPECT_EQ(host.restarts, 0);
    w.generalPage().language().languageChanged(2);
    EXPECT_EQ(settings.appLanguage(), "en");
    EXPECT_EQ(host.restarts, 1);
    w.setHost(nullptr);
    w.generalPage().language().languageChanged(0);
    EXPECT_EQ(settings.appLanguage(), "system");
    EXPECT_EQ(host.restarts, 1);
}

// Every name in the list is drawn with real glyphs in the popup's font (fallbacks included): a
// missing script shows as boxes, the "no glyph" index 0.
TEST_F(SettingsPagesTest, EveryLanguageNameHasGlyphs) {
    SettingsWindow& w = shown();
    QComboBox* popup = w.generalPage().language().popup();
    ASSERT_EQ(popup->count(), int(LanguageRow::languages().size()));
    for (int i = 0; i < popup->count(); ++i) {
        const QString name = popup->itemText(i);
        QTextLayout layout(name, popup->font());
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        int glyphs = 0;
        for (const QGlyphRun& run : layout.glyphRuns()) {
            for (quint32 index : run.glyphIndexes()) {
                EXPECT_NE(index, 0u) << qPrintable(name) << " has a character without a glyph in "
                                     << qPrintable(run.rawFont().familyName());
                ++glyphs;
            }
        }
        EXPECT_GT(glyphs, 0) << qPrintable(name);
    }
}

TEST_F(SettingsPagesTest, ModelItemTitles) {
    const struct {
        const char* name;
        qint64 bytes;
        const char* title;
    } cases[] = {
        {"medium", 484000000, "medium  (~484 MB)"},
        {"large", 1530000000, "large  (~1.5 GB)"},
        {"tiny", 999499999, "tiny  (~999 MB)"},
        {"huge", 1000000000, "huge  (~1.0 GB)"},
        {"english", 37000000, "english  (~37 MB)  — bundled"},
        // The hub's model of that name is not the one the package ships.
        {"small", 484000000, "small  (~484 MB)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DictationModelRow::modelItemTitle(c.name, c.bytes), QString::fromUtf8(c.title));
}

TEST_F(SettingsPagesTest, ModelRowStates) {
    models->present.insert("base");
    SettingsWindow& w = shown();
    ASSERT_EQ(w.generalPage().dictationModel().modelPopup()->count(), 6);
    EXPECT_EQ(w.generalPage().dictationModel().modelPopup()->currentIndex(), 5);
    EXPECT_EQ(w.generalPage().dictationModel().modelStatusLabel()->text(), "Model “english”: bundled ✓");
    EXPECT_FALSE(w.generalPage().dictationModel().modelDownloadButton()->isEnabled());
    EXPECT_TRUE(w.generalPage().dictationModel().modelProgress()->isHidden());

    w.generalPage().dictationModel().modelPopupChanged(2); // the hub's small: downloadable
    EXPECT_EQ(w.generalPage().dictationModel().modelStatusLabel()->text(), "Model “small”: not downloaded");
    EXPECT_TRUE(w.generalPage().dictationModel().modelDownloadButton()->isEnabled());

    w.generalPage().dictationModel().modelPopupChanged(3); // medium: not downloaded
    EXPECT_EQ(settings.dictationModel(), "medium");
    EXPECT_EQ(w.generalPage().dictationModel().modelStatusLabel()->text(), "Model “medium”: not downloaded");
    EXPECT_TRUE(w.generalPage().dictationModel().modelDownloadButton()->isEnabled());
    EXPECT_EQ(models->restarts, 0);

    w.generalPage().dictationModel().modelPopupChanged(1); // base: downloaded
    EXPECT_EQ(w.generalPage().dictationModel().modelStatusLabel()->text(), "Model “base”: downloaded ✓");
    EXPECT_FALSE(w.generalPage().dictationModel().modelDownloadButton()->isEnabled());
    EXPECT_EQ(models->restarts, 1);

    w.generalPage().dictationModel().modelPopupChanged(9);
    EXPECT_EQ(settings.dictationModel(), "base");

    // A stored name outside the catalogue leaves the popup where it was.
    settings.setDictationModel("gone");
    scheduler().runPending();
    EXPECT_EQ(w.generalPage().dictationModel().modelPopup()->currentIndex(), 1);
    EXPECT_EQ(w.generalPage().dictationModel().modelStatusLabel()->text(), "Model “gone”: not downloaded");
}

TEST_F(SettingsPagesTest, ModelDownloadProgressFailureAndSuccess) {
    SettingsWindow& w = shown();
    w.generalPage().dictationModel().modelPopupChanged(3);
    w.generalPage().dictationModel().downloadModel();
    ASSERT_EQ(models->downloads, 1);
    EXPECT_EQ(models->downloadingName, "medium");
    EXPECT_FALSE(w.generalPage().dictationModel().modelPopup()->isEnabled());
    EXPECT_FALSE(w.generalPage().dictationModel().modelDownloadButton()->isEnabled());
    EXPECT_FALSE(w.generalPage().dictationModel().modelProgress()->isHidden());
    EXPECT_EQ(w.generalPage().dictationModel().modelProgress()->value(), 0);

    models->progress(0.42, 640000000);
    EXPECT_EQ(w.generalPage().dictationModel().modelStatusLabel()->text(), "Downloading medium… 42%");
    EXPECT_EQ(w.generalPage().dictationModel().modelProgress()->value(), 42);
    // A settings change meanwhile leaves the row to the download.
    setFlag(K::copyKeysEnabled, false);
    scheduler().runPending();
    EXPECT_EQ(w.generalPage().dictationModel().modelStatusLabel()->text(), "Downloading medium… 42%");
    EXPECT_FALSE(w.generalPage().dictationModel().modelProgress()->isHidden());
    // A second press while running starts nothing.
    w.generalPage().dictationModel().downloadModel();
    EXPECT_EQ(models->downloads, 1);

    models->finish(false);
    EXPECT_EQ(w.generalPage().dictationModel().modelStatusLabel()->text(), "Model download failed");
    EXPECT_TRUE(w.generalPage().dictationModel().modelPopup()->isEnabled());
    EXPECT_TRUE(w.generalPage().dictationModel().modelDownloadButton()->isEnabled());
    EXPECT_TRUE(w.generalPage().dictationModel().modelProgress()->isHidden());
    EXPECT_EQ(models->restarts, 0);

    w.generalPage().dictationModel().downloadModel();
    ASSERT_EQ(models->downloads, 2);
    models->finish(true);
    EXPECT_EQ(w.generalPage().dictationModel().modelStatusLabel()->text(), "Model “medium”: downloaded ✓");
    EXPECT_FALSE(w.generalPage().dictationModel().modelDownloadButton()->isEnabled());
    EXPECT_EQ(models->restarts, 1);
    // Present now: Download does nothing.
    w.generalPage().dictationModel().downloadModel();
    EXPECT_EQ(models->downloads, 2);
}

TEST_F(SettingsPagesTest, WithoutAModelStoreTheRowOffersNothing) {
    modelStore = nullptr;
    settings.setDictationModel("medium");
    SettingsWindow& w = shown();
    EXPECT_EQ(w.generalPage().dictationModel().modelPopup()->count(), 0);
    EXPECT_FALSE(w.generalPage().dictationModel().modelPopup()->isEnabled());
    EXPECT_FALSE(w.generalPage().dictationModel().modelDownloadButton()->isEnabled());
    EXPECT_EQ(w.generalPage().dictationModel().modelStatusLabel()->text(), "Model “medium”: not downloaded");
    w.generalPage().dictationModel().downloadModel();
    w.generalPage().dictationModel().modelPopupChanged(0);
    EXPECT_EQ(settings.dictationModel(), "medium");
}

TEST_F(SettingsPagesTest, DownloadCallbacksAfterTheWindowIsGoneDoNothing) {
    auto w = std::make_unique<SettingsWindow>(
        settings, installedSettingsServices(mainMenu), [] {}, models.get());
    w->setHost(&host);
    w->show();
    w->generalPage().dictationModel().modelPopupChanged(4);
    w->generalPage().dictationModel().downloadModel();
    w->windowWillClose();
    w.reset();
    models->progress(0.5, 1);
    models->finish(true);
    EXPECT_EQ(models->restarts, 0);
}

} // namespace
} // namespace tovrika::test
