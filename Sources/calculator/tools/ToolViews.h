#pragma once
// The views of the document tool modes.
#include "calculator/tools/ShellCore.h"
#include "platform/Processes.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <functional>
#include <memory>

namespace tovrika {

class CalculatorWindowController;
struct ToolDialogs;

namespace platform {
class Defaults;
class Pasteboard;
class Scheduler;
} // namespace platform

// A plain-text area in the calculator's editor background.
class CalcTextArea : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit CalcTextArea(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

void buildViewerBody(CalculatorWindowController& window, QWidget* body, ToolDialogs& dialogs,
                     platform::Pasteboard& pasteboard);

struct ViewerOutcome;

// The viewer's text and its work. Reading, formatting and counting run off the main thread, and a
// text with lines too long to lay out is shown shortened and read-only (DocumentFormatter::shown)
// while the whole text stays here for Format, Minify and Copy.
class ViewerSession : public QObject {
    Q_OBJECT
public:
    ViewerSession(CalcTextArea* input, QLabel* status, QWidget* parent);

    void transform(bool pretty);
    // Reads the file as UTF-8 and formats it; a file that is not UTF-8 text, or no regular file,
    // is ignored, and one larger than DocumentFormatter::maxOpenBytes is refused unread, in the status.
    void open(const QString& path);
    // Shows `text` as the editor's whole text.
    void show(const QString& text);
    // The whole text, also where the editor shows it shortened.
    QString text() const;
    bool busy() const { return busy_; }
    bool shortened() const { return shortened_; }

Q_SIGNALS:
    // A transform or an open has ended (also when it changed nothing).
    void finished();

private:
    void start(std::function<ViewerOutcome()> work);
    void finish(const ViewerOutcome& outcome);

    QPointer<CalcTextArea> input_;
    QPointer<QLabel> status_;
    QString whole_; // the text while the editor shows it shortened
    bool shortened_ = false;
    bool busy_ = false;
};
void buildMatrixBody(CalculatorWindowController& window, QWidget* body);

// The shell mode's state in one window: it lives as long as the window (as the controller's
// child), while the views are rebuilt at every entry of the mode.
class ShellSession : public QObject {
    Q_OBJECT
public:
    // The window's shell, made on first use with these panels, running its commands with `processes`.
    static ShellSession& of(CalculatorWindowController& window, ToolDialogs& dialogs,
                            platform::Processes& processes);
    ShellSession(CalculatorWindowController& window, ToolDialogs& dialogs, platform::Processes& processes);
    ~ShellSession() override;

    void buildBody(QWidget* body);
    void submit();
    void clear();
    void stop();
    void chooseDirectory();
    void changeDirectory(const QString& argument);
    void runCommand(const QString& line);
    // Appends a piece to the transcript. Command output reaches the view in batches (a long
    // line laid out again for every read of the pipe would cost quadratic time); everything else
    // is shown at once, after what is still waiting.
    void append(const QString& text, ShellTranscript::Kind kind);
    void flushView();
    void walkHistory(int step);
    // Ends the running command and every background job the window's commands left behind:
    // when the window closes and when the program quits.
    void endCommands();

    const ShellTranscript& transcript() const { return transcript_; }
    const ShellHistory& history() const { return history_; }
    const QString& cwd() const { return cwd_; }
    bool running() const { return task_ != nullptr; }
    // The process group of the running command (its zsh leads it and its session); 0 when idle.
    qint64 processGroup() const { return group_; }
    // The sessions of earlier commands that background jobs still run in, and the running one.
    const ShellJobs& jobs() const { return jobs_; }

    QPointer<QPlainTextEdit> output;
    QPointer<QLineEdit> input;
    QPointer<QLabel> promptLabel;
    QPointer<QPushButton> stopButton;

Q_SIGNALS:
    void commandEnded(int exitCode);

private:
    void readOutput(const QByteArray& bytes);
    void commandFinished(const platform::ChildEnd& end);
    void updatePrompt();
    void showAll();
    QString home() const;

    CalculatorWindowController& window_;
    ToolDialogs& dialogs_;
    platform::Defaults& defaults_;
    platform::Scheduler& scheduler_;
    platform::Processes& processes_;
    ShellTranscript transcript_;
    ShellOutputDecoder decoder_;
    ShellHistory history_;
    QString cwd_;
    std::unique_ptr<platform::ChildProcess> task_;
    qint64 group_ = 0;
    ShellJobs jobs_;
    std::vector<std::pair<QString, ShellTranscript::Kind>> waiting_;
    bool rebuildView_ = false;
    bool flushScheduled_ = false;
};

} // namespace tovrika
