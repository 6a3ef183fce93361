// The shell mode: a transcript, a prompt with the command field, and one zsh command at a time.
#include "calculator/tools/ToolModes.h"
#include "calculator/tools/ToolViews.h"
#include "calculator/window/CalculatorTheme.h"
#include "calculator/window/CalculatorWindowController.h"
#include "calculator/window/CalculatorWindowServices.h"
#include "platform/Defaults.h"
#include "platform/Paths.h"
#include "platform/Processes.h"
#include "platform/Scheduler.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLayout>
#include <QScrollBar>
#include <QTextCursor>
#include <QVBoxLayout>

namespace tovrika {

namespace {

const QString historyKey = QStringLiteral("calcShellHistory");
const QString cwdKey = QStringLiteral("calcShellCwd");

QColor pieceColor(ShellTranscript::Kind kind, const QWidget* view) {
    const bool light = CalcSkin::isLight(CalcSkin::effectiveAppearance(view));
    switch (kind) {
    case ShellTranscript::Kind::welcome:
        return light ? QColor(0, 0, 0, 128) : QColor(255, 255, 255, 140);
    case ShellTranscript::Kind::echo:
        return light ? QColor(0x30, 0xB0, 0xC7) : QColor(0x40, 0xC8, 0xE0);
    case ShellTranscript::Kind::output:
        return light ? QColor(0, 0, 0, 217) : QColor(255, 255, 255, 217);
    case ShellTranscript::Kind::error:
        return light ? QColor(0xFF, 0x3B, 0x30) : QColor(0xFF, 0x45, 0x3A);
    }
    return {};
}

void insertPiece(QPlainTextEdit* view, const QString& text, ShellTranscript::Kind kind) {
    QTextCursor cursor(view->document());
    cursor.movePosition(QTextCursor::End);
    QTextCharFormat format;
    format.setForeground(pieceColor(kind, view));
    format.setFont(calcFont(12, QFont::Normal, true));
    cursor.insertText(text, format);
}

void scrollToEnd(QPlainTextEdit* view) {
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
}

// Up and down in the command field walk the history.
class HistoryKeys : public QObject {
public:
    HistoryKeys(ShellSession& session, QObject* parent) : QObject(parent), session_(session) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Up || key == Qt::Key_Down) {
                session_.walkHistory(key == Qt::Key_Up ? -1 : 1);
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    ShellSession& session_;
};

} // namespace

ShellSession& ShellSession::of(CalculatorWindowController& window, ToolDialogs& dialogs,
                               platform::Processes& processes) {
    if (auto* s = window.findChild<ShellSession*>(QString(), Qt::FindDirectChildrenOnly)) return *s;
    return *new ShellSession(window, dialogs, processes);
}

ShellSession::ShellSession(CalculatorWindowController& window, ToolDialogs& dialogs,
                           platform::Processes& processes)
    : QObject(&window), window_(window), dialogs_(dialogs),
      defaults_(window.windows().platformServices().defaults),
      scheduler_(window.windows().platformServices().scheduler), processes_(processes) {
    auto& defaults = defaults_;
    QStringList lines;
    for (const QVariant& v : defaults.object(historyKey).toList())
        if (v.typeId() == QMetaType::QString) lines << v.toString();
    history_ = ShellHistory(lines);
    history_.index = 0;
    const QVariant cwd = defaults.object(cwdKey);
    cwd_ = cwd.typeId() == QMetaType::QString ? cwd.toString() : home();
    // Windows still open when the program quits may never be deleted.
    if (auto* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &ShellSession::endCommands);
}

ShellSession::~ShellSession() {
    endCommands();
}

void ShellSession::endCommands() {
    // The running command and the background jobs of earlier ones, pipelines included.
    std::unique_ptr<platform::ChildProcess> process = std::move(task_);
    group_ = 0;
    if (process) process->dropHandlers();
    jobs_.endAll();
    if (process) {
        process->kill();
        process->waitForEnd(2000);
    }
}

QString ShellSession::home() const {
    return platform::Paths::home();
}

void ShellSession::buildBody(QWidget* body) {
    auto* column = new QWidget;
    column->setObjectName(QStringLiteral("shellBody"));
    auto* box = new QVBoxLayout(column);
    box->setContentsMargins(10, 8, 10, 10);
    box->setSpacing(8);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    auto* clearButton = new QPushButton(tr("Clear"));
    clearButton->setObjectName(QStringLiteral("shellClear"));
    connect(clearButton, &QPushButton::clicked, this, &ShellSession::clear);
    stopButton = new QPushButton(tr("Stop"));
    stopButton->setObjectName(QStringLiteral("shellStop"));
    connect(stopButton, &QPushButton::clicked, this, &ShellSession::stop);
    auto* folderButton = new QPushButton(tr("Folder…"));
    folderButton->setObjectName(QStringLiteral("shellChooseCwd"));
    folderButton->setToolTip(tr("Choose the working directory"));
    connect(folderButton, &QPushButton::clicked, this, &ShellSession::chooseDirectory);
    buttons->addWidget(clearButton);
    buttons->addWidget(stopButton);
    buttons->addWidget(folderButton);
    buttons->addStretch(1);

    auto* area = new CalcTextArea;
    area->setObjectName(QStringLiteral("shellOutput"));
    area->setReadOnly(true);
    area->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    area->setFrameShape(QFrame::NoFrame);
    output = area;

    auto* inputRow = new QHBoxLayout;
    inputRow->setSpacing(6);
    promptLabel = new QLabel;
    promptLabel->setObjectName(QStringLiteral("shellPromptLabel"));
    promptLabel->setFont(calcFont(12, QFont::DemiBold, true));
    promptLabel->setStyleSheet(QStringLiteral("color: #30B0C7"));
    promptLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    promptLabel->setMinimumWidth(20);
    input = new QLineEdit;
    input->setObjectName(QStringLiteral("shellInput"));
    input->setFont(calcFont(13, QFont::Normal, true));
    input->setPlaceholderText(tr("shell command, e.g. ls -la"));
    input->installEventFilter(new HistoryKeys(*this, input));
    connect(input, &QLineEdit::returnPressed, this, &ShellSession::submit);
    inputRow->addWidget(promptLabel);
    inputRow->addWidget(input, 1);

    box->addLayout(buttons);
    box->addWidget(area, 1);
    box->addLayout(inputRow);
    body->layout()->addWidget(column);

    if (transcript_.isEmpty())
        transcript_.append(
            tr("System console (zsh). Built-ins: cd, clear; everything else runs in the shell.") +
                QStringLiteral("\n\n"),
            ShellTranscript::Kind::welcome);
    showAll();
    history_.index = int(history_.lines().size());
    stopButton->setEnabled(task_ != nullptr);
    input->setEnabled(task_ == nullptr);
    updatePrompt();
    QPointer<QLineEdit> field = input;
    scheduler_.async([field] {
        if (field) field->setFocus();
    });
}

void ShellSession::showAll() {
    waiting_.clear();
    rebuildView_ = false;
    if (!output) return;
    output->clear();
    qsizetype at = 0;
    for (const auto& run : transcript_.runs()) {
        insertPiece(output, transcript_.text().mid(at, run.length), run.kind);
        at += run.length;
    }
    scrollToEnd(output);
}

void ShellSession::append(const QString& text, ShellTranscript::Kind kind) {
    const bool cut = transcript_.append(text, kind);
    if (!output) return;
    if (cut) {
        rebuildView_ = true;
        waiting_.clear();
    } else if (!rebuildView_) {
        if (!waiting_.empty() && waiting_.back().second == kind)
            waiting_.back().first += text;
        else
            waiting_.emplace_back(text, kind);
    }
    if (kind != ShellTranscript::Kind::output) {
        flushView();
        return;
    }
    if (flushScheduled_) return;
    flushScheduled_ = true;
    QPointer<ShellSession> self(this);
    scheduler_.after(0.05, [self] {
        if (self) self->flushView();
    });
}

void ShellSession::flushView() {
    flushScheduled_ = false;
    if (!output) {
        waiting_.clear();
        rebuildView_ = false;
        return;
    }
    if (rebuildView_) {
        showAll();
        return;
    }
    for (const auto& [text, kind] : waiting_)
        insertPiece(output, text, kind);
    waiting_.clear();
    scrollToEnd(output);
}

void ShellSession::updatePrompt() {
    if (promptLabel) promptLabel->setText(ShellPaths::prompt(cwd_, home()));
}

void ShellSession::walkHistory(int step) {
    if (!input) return;
    const int count = int(history_.lines().size());
    history_.index = std::clamp(history_.index + step, 0, count);
    input->setText(history_.index < count ? history_.lines().at(history_.index) : QString());
}

void ShellSession::submit() {
    if (task_ || !input) return;
    const QString line = input->text();
    const QString t = ShellPaths::trimmed(line);
    if (t.isEmpty()) return;
    input->clear();
    history_.add(line);
    QVariantList saved;
    for (const QString& l : history_.lines())
        saved << l;
    defaults_.set(historyKey, saved);
    append(ShellPaths::abbreviated(cwd_, home()) + QStringLiteral(" $ ") + line + QLatin1Char('\n'),
           ShellTranscript::Kind::echo);
    if (t == QLatin1String("clear")) {
        clear();
    } else if (const auto argument = ShellPaths::cdArgument(t)) {
        changeDirectory(*argument);
    } else {
        runCommand(line);
    }
}

void ShellSession::clear() {
    transcript_.clear();
    waiting_.clear();
    rebuildView_ = false;
    if (output) output->clear();
}

void ShellSession::changeDirectory(const QString& argument) {
    const auto target = ShellPaths::cdTarget(argument, cwd_, home());
    if (target && QFileInfo(*target).isDir()) {
        cwd_ = *target;
        defaults_.set(cwdKey, cwd_);
        updatePrompt();
        return;
    }
    append(tr("cd: no such directory: %1").arg(target ? *target : argument) + QLatin1Char('\n'),
           ShellTranscript::Kind::error);
}

void ShellSession::chooseDirectory() {
    const QString path = dialogs_.chooseDirectory(window_.window(), cwd_);
    if (path.isEmpty()) return;
    cwd_ = path;
    defaults_.set(cwdKey, cwd_);
    updatePrompt();
}

void ShellSession::runCommand(const QString& line) {
    platform::ChildLaunch launch;
    launch.program = QStringLiteral("/bin/zsh");
    launch.arguments = {QStringLiteral("-lc"), line};
    launch.workingDirectory = cwd_;
    launch.environment = {{QStringLiteral("TERM"), QStringLiteral("dumb")}};
    launch.mergeErrorIntoOutput = true;
    launch.inputFromNothing = true;
    // Its own session and process group, so that Stop reaches a pipeline's and a background
    // job's children, and the window's end reaches background jobs that outlive the zsh.
    launch.ownProcessGroup = true;
    decoder_.reset();
    platform::ChildHandlers handlers;
    handlers.output = [this](const QByteArray& bytes) { readOutput(bytes); };
    handlers.ended = [this](const platform::ChildEnd& end) { commandFinished(end); };
    QString error;
    task_ = processes_.start(launch, std::move(handlers), &error);
    if (!task_) {
        append(QStringLiteral("⚠ ") + error + QLatin1Char('\n'), ShellTranscript::Kind::error);
        return;
    }
    group_ = task_->pid();
    jobs_.prune();
    jobs_.add(group_);
    if (stopButton) stopButton->setEnabled(true);
    if (input) input->setEnabled(false);
}

void ShellSession::readOutput(const QByteArray& bytes) {
    if (auto text = decoder_.add(bytes)) append(*text, ShellTranscript::Kind::output);
}

void ShellSession::commandFinished(const platform::ChildEnd& end) {
    const QString rest = decoder_.flush();
    if (!rest.isEmpty()) append(rest, ShellTranscript::Kind::output);
    // A command ended by Stop shows the signal's number.
    const int status = end.crashed ? end.signal : end.exitCode;
    if (status != 0) append(QStringLiteral("[exit code %1]\n").arg(status), ShellTranscript::Kind::error);
    flushView();
    task_.reset();
    group_ = 0;
    jobs_.prune();
    if (stopButton) stopButton->setEnabled(false);
    if (input) {
        input->setEnabled(true);
        input->setFocus();
    }
    Q_EMIT commandEnded(status);
}

void ShellSession::stop() {
    if (task_) task_->terminate();
}

} // namespace tovrika
