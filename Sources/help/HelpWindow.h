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

struct HelpSection {
    QString title; // empty for a body-only section
    QString body;
};

class HelpWindowController : public QWidget {
    Q_OBJECT
public:
    HelpWindowController();

    // Whether the Russian texts are used: the first preferred language begins with "ru".
    static bool ru();
    // The bundle's short version string, or "?".
    static QString version();
    static QList<HelpSection> aboutSections();
    static QList<HelpSection> helpSections();
    static QList<HelpSection> devSections();
    static QList<HelpSection> legalSections();
    // Titles in bold 15 pt, bodies in 13 pt, each line its own paragraph; appended to `document`.
    static void compose(const QList<HelpSection>& sections, QTextDocument* document);

    QTabWidget* tabs() const { return tabs_; }

private:
    void buildUI(bool russian);
    void addTab(const QString& title, const QList<HelpSection>& sections);

    QTabWidget* tabs_ = nullptr;
};

// The help window as its owner keeps it: made at the first showing, then shown and fronted again,
// in the language it was built in.
class HelpWindow {
public:
    HelpWindow() = default;
    ~HelpWindow();
    HelpWindow(const HelpWindow&) = delete;
    HelpWindow& operator=(const HelpWindow&) = delete;
    void show();
    HelpWindowController* controller() const { return window_.data(); } // null before the first show()

private:
    QPointer<HelpWindowController> window_;
};

} // namespace tovrika
