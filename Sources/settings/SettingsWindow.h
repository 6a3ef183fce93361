#pragma once
// The one settings window of both menu-bar editions: its pages, the segment rows that choose a
// page, the toolbar of quick toggles (full suite only) and the registry that binds every checkbox
// to a settings key. The window never writes a feature flag itself: it hands the key to the
// application delegate's AppSettingsHost, and the store's change notification brings every control
// back in line one main-queue turn later.
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QStackedWidget>
#include <QToolButton>

namespace tovrika {

class WordListEditor;

// One row of segments; at most one segment of all rows shows as selected.
class SegmentRow;

class SettingsWindow : public QObject {
public:
    struct ToolbarToggle {
        const char* key;
        const char* symbol;
        const char* tooltip;
    };
    static const std::vector<ToolbarToggle>& toolbarSpec();
    struct Language {
        const char* code;
        const char* title; // the native name; the first row's title is localized
    };
    static const std::vector<Language>& languages();
    struct StartIconStyle {
        const char* name;
        const char* title;
    };
    static const std::vector<StartIconStyle>& startIconStyles();
    static const std::vector<int>& dockSizes();
    static constexpr const char* productPage = "https://kolbar.example/tovrika/";

    SettingsWindow();
    ~SettingsWindow() override;
    static SettingsWindow& shared();

    void show();
    void windowWillClose();

    // How many segments each row holds for `pageCount` pages: one row below five pages, else the
    // first row takes half, rounded up.
    static QList<int> segmentRowSizes(int pageCount);

    // Page building blocks.
    QCheckBox* makeCheckbox(const char* title, const QString& key);
    static QLabel* sectionHeader(const char* title);
    static QLabel* hintLabel(const char* text);
    static QScrollArea* scrollWrap(QWidget* page);

    // The Boolean a settings key name shows in the window; false for every other name.
    static bool settingValue(const QString& key);
    void refreshStates();
    void externalChange();

    // Actions.
    void checkboxToggled(QCheckBox* sender);
    void toolbarToggle(const QString& key);
    void tabSegmentClicked(SegmentRow* sender, int segment);
    void dockSizeChanged(int index);
    void dockMagnificationToggled(bool on);
    // `mouseUp`: the user let go of the knob, so a running bar is rebuilt at the new height.
    void taskbarHeightChanged(double value, bool mouseUp);
    void startIconChanged(int index);
    void chooseStartIcon();
    void openTovrikaPage();
    void languageChanged(int index);
    void modelPopupChanged(int index);
    void downloadModel();
    void updateModelUI();
    void setDownloadingUI(bool downloading);
    static QString modelItemTitle(const QString& name, qint64 approxBytes);

    // Asks for an image file; empty when the user cancels. Tests answer instead of a dialog.
    std::function<QString()> imageChooser;

    // State, for the window's own tests and the screenshots.
    QMainWindow* window() const { return window_; }
    QStackedWidget* tabView() const { return tabView_; }
    const QList<SegmentRow*>& tabSegments() const { return tabSegments_; }
    QStringList pageIdentifiers() const { return pageIds_; }
    QWidget* page(const QString& identifier) const;
    QList<QCheckBox*> checkboxes(const QString& key) const;
    QStringList checkboxKeys() const { return checks_.keys(); }
    QToolButton* toolbarButton(const QString& key) const { return toolbarButtons_.value(key); }
    // The colour the toolbar button of `key` is tinted with now.
    QString toolbarTint(const QString& key) const;
    QComboBox* modelPopup() const { return modelPopup_; }
    QLabel* modelStatusLabel() const { return modelStatusLabel_; }
    QPushButton* modelDownloadButton() const { return modelDownloadButton_; }
    QProgressBar* modelProgress() const { return modelProgress_; }
    QComboBox* languagePopup() const { return languagePopup_; }
    QComboBox* dockSizePopup() const { return dockSizePopup_; }
    QCheckBox* dockMagnificationBox() const { return dockMagnification_; }
    const QList<QPointer<QWidget>>& taskbarDependents() const { return taskbarDependents_; }
    QSlider* taskbarHeightSlider() const { return heightSlider_; }
    QLabel* taskbarHeightValueLabel() const { return taskbarHeightValueLabel_; }
    QComboBox* startIconPopup() const { return startIconPopup_; }
    const std::vector<std::unique_ptr<WordListEditor>>& wordEditors() const { return wordEditors_; }
    bool holdsDockPresence() const { return holding_; }

private:
    void build();
    void finishTabs();
    void addPage(const char* id, const char* prefix, const char* title, QWidget* view);
    QWidget* makeGeneralTab();
    QWidget* makeAutoSwitchTab();
    QWidget* makeOstrevanTaskbarTab();
    QWidget* makeSystemTab();
    QWidget* makeSpecificTab();
    QWidget* makeFeedbackTab();
    QWidget* makeLanguageRow();
    QWidget* makeModelRow();
    QWidget* makeDockSizeRow();
    QWidget* makeHeightRow();
    QWidget* makeStartIconRow();
    void makeToolbar();
    void updateToolbarTints();
    void enableTaskbarDependents();
    void selectStoredStartIcon();

    QMainWindow* window_ = nullptr;
    QList<SegmentRow*> tabSegments_;
    QPointer<QStackedWidget> tabView_;
    QStringList pageIds_;
    QStringList pageLabels_;
    QHash<QString, QList<QPointer<QCheckBox>>> checks_;
    QPointer<QComboBox> modelPopup_;
    QPointer<QLabel> modelStatusLabel_;
    QPointer<QPushButton> modelDownloadButton_;
    QPointer<QProgressBar> modelProgress_;
    std::vector<std::unique_ptr<WordListEditor>> wordEditors_;
    QList<QPointer<QWidget>> taskbarDependents_;
    QPointer<QLabel> taskbarHeightValueLabel_;
    QPointer<QSlider> heightSlider_;
    QPointer<QComboBox> startIconPopup_;
    QHash<QString, QToolButton*> toolbarButtons_;
    QHash<QString, QString> toolbarTints_;
    QPointer<QComboBox> languagePopup_;
    QPointer<QComboBox> dockSizePopup_;
    QPointer<QCheckBox> dockMagnification_;
    // The catalogue the model popup was filled from.
    QStringList modelNames_;
    // True while the window holds a DockPresence reference: a minimised window still holds it, so
    // showing it again takes no second one.
    bool holding_ = false;
    bool observing_ = false;
};

} // namespace tovrika
