#pragma once
// The help and about window: four tabs of formatted text, built into the program in English and
// Russian; the language is chosen once, when the window is built.
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

class QTabWidget;
class QTextDocument;

namespace tovrika {

class MainMenu;

namespace platform {
class ApplicationHost;
class Bundle;
class Defaults;
class EventTaps;
} // namespace platform

// What the help window reads and does; each but the menu may be absent.
struct HelpServices {
    MainMenu& mainMenu;                               // the role's menus, in the window's bar
    const platform::Defaults* defaults = nullptr;     // the language override
    const platform::Bundle* bundle = nullptr;         // the version
    platform::ApplicationHost* application = nullptr; // brought forward with the window
    const platform::EventTaps* eventTaps = nullptr;   // whether Ctrl and Fn are remapped here
};

struct HelpSection {
    QString title; // empty for a body-only section
    QString body;
};

class HelpWindowController : public QWidget {
    Q_OBJECT
public:
    // With `copyKeys` false, the texts leave out the copy keys' remap, which does not apply here.
    HelpWindowController(MainMenu& mainMenu, const platform::Defaults* defaults,
                         const platform::Bundle* bundle, bool copyKeys = false);

    // Whether the Russian texts are used: the first preferred language begins with "ru".
    static bool ru(const platform::Defaults* defaults);
    // The bundle's short version string, or "?".
    static QString version(const platform::Bundle* bundle);
    // `copyKeys`: whether Ctrl-C / V / X are remapped to the program's shortcuts here.
    static QList<HelpSection> aboutSections(bool russian, const QString& version, bool copyKeys = false);
    static QList<HelpSection> helpSections(bool russian, bool copyKeys = false);
    static QList<HelpSection> devSections(bool russian);
    static QList<HelpSection> legalSections(bool russian);
    // Titles in bold 15 pt, bodies in 13 pt, each line its own paragraph; appended to `document`.
    static void compose(const QList<HelpSection>& sections, QTextDocument* document);

    QTabWidget* tabs() const { return tabs_; }

private:
    void buildUI(MainMenu& mainMenu, bool russian, const QString& version, bool copyKeys);
    void addTab(const QString& title, const QList<HelpSection>& sections);

    QTabWidget* tabs_ = nullptr;
};

// The help window as its owner keeps it: made at the first showing, then shown and fronted again,
// in the language it was built in.
class HelpWindow {
public:
    explicit HelpWindow(HelpServices services) : services_(services) {}
    ~HelpWindow();
    HelpWindow(const HelpWindow&) = delete;
    HelpWindow& operator=(const HelpWindow&) = delete;
    void show();
    HelpWindowController* controller() const { return window_.data(); } // null before the first show()

private:
    HelpServices services_;
    QPointer<HelpWindowController> window_;
};

} // namespace tovrika
