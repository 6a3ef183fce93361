// Offscreen tests of the viewer, matrix and shell bodies in a calculator window. The shell's
// tests start real zsh processes.
#include "calculator/tools/DocumentFormatter.h"
#include "calculator/tools/SpreadsheetMode.h"
#include "calculator/tools/ToolModes.h"
#include "calculator/tools/ToolViews.h"
#include "calculator/window/CalculatorFixture.h"
#include "calculator/window/CalculatorWindowController.h"
#include "calculator/window/DraggableSegmentedControl.h"
#include "calculator/window/ModeBuilderTable.h"
#include "platform/Defaults.h"
#include "platform/linux/LinuxServices.h"
#include "platform/sim/SimPasteboard.h"
#include "support/TestPaths.h"

#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <cerrno>
#include <csignal>
#include <sys/stat.h>

inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

using namespace tovrika;
using Controller = CalculatorWindowController;

namespace {

class ToolBodiesTest : public test::CalculatorFixture {
protected:
    void SetUp() override {
        CalculatorFixture::SetUp();
        calculatorWindows().standalone = false;
        platform::install<platform::Pasteboard>(pasteboard);
        registerToolModes(modes, toolDialogs, {*pasteboard, processes()});
        toolDialogs.openFile = [this](QWidget*, const QString&) { return openPath; };
        toolDialogs.chooseDirectory = [this](QWidget*, const QString&) { return openPath; };
    }
    void TearDown() override {
        const auto list = calculatorWindows().controllers();
        for (Controller* c : list)
            c->window()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        CalculatorFixture::TearDown();
    }
    void show(Controller* c, CalcMode mode) {
        const auto slot = c->modeRows().slotOf(mode);
        DraggableSegmentedControl* seg = slot->row == 0 ? c->segTop() : c->segBottom();
        QTest::mouseClick(seg, Qt::LeftButton, {}, seg->segmentRect(slot->index).center());
        ASSERT_EQ(c->mode(), mode);
    }
    Controller* open(CalcMode mode) {
        Controller* c = calculatorWindows().openNew();
        show(c, mode);
        return c;
    }
    template <typename T> static T* find(Controller* c, const QString& name) {
        T* w = c->body()->findChild<T*>(name);
        EXPECT_NE(w, nullptr) << name.toStdString();
        return w;
    }
    static void click(Controller* c, const QString& name) {
        auto* b = find<QPushButton>(c, name);
        ASSERT_NE(b, nullptr);
        b->click();
    }
    // Clicks a viewer button and waits until its work, which runs off the main thread, has ended.
    static void clickAndWait(Controller* c, const QString& name) {
        auto* session = find<ViewerSession>(c, QStringLiteral("viewerSession"));
        ASSERT_NE(session, nullptr);
        QSignalSpy finished(session, &ViewerSession::finished);
        click(c, name);
        if (finished.isEmpty()) {
            ASSERT_TRUE(finished.wait(120000)) << name.toStdString();
        }
    }

    // The processes the shell runs its commands with: the sim world's unless a fixture runs real ones.
    virtual platform::Processes& processes() { return *world.processes; }

    std::shared_ptr<platform::sim::SimPasteboard> pasteboard =
        std::make_shared<platform::sim::SimPasteboard>();
    QString openPath;
    ToolDialogs toolDialogs = ToolDialogs::system();
};

// ---------------------------------------------------------------- viewer

TEST_F(ToolBodiesTest, ViewerFormatsMinifiesAndReports) {
    Controller* c = open(CalcMode::viewer);
    auto* input = find<QPlainTextEdit>(c, QStringLiteral("viewerInput"));
    auto* status = find<QLabel>(c, QStringLiteral("viewerStatus"));
    ASSERT_TRUE(input && status);
    EXPECT_EQ(status->text(), QStringLiteral("Paste JSON or XML, then Format"));
    const int depth = DocumentFormatter::maxDepth - 1;
    const QString deep =
        QString(depth, u'[') + QStringLiteral("1,").repeated(49999) + u'1' + QString(depth, u']');

    struct Step {
        QString typed;
        const char* button;
        QString text;
        QString status;
    };
    const Step steps[] = {
        {QStringLiteral("  \n "), "viewerFormat", QStringLiteral("  \n "),
         QStringLiteral("Nothing to format")},
        {QStringLiteral("7"), "viewerFormat", QStringLiteral("7"),
         QStringLiteral("⚠︎ Not valid JSON or XML")},
        // Indented, it would be 50 million characters: the text stays and the status says why.
        {deep, "viewerFormat", deep,
         QStringLiteral("⚠︎ The result would be longer than %L1 characters; the text is left as it was")
             .arg(DocumentFormatter::maxOutput)},
        {QStringLiteral(" {\"b\":[1],\"a\":\"x/y\"} "), "viewerFormat",
         QStringLiteral("{\n  \"a\": \"x/y\",\n  \"b\": [\n    1\n  ]\n}"),
         QStringLiteral("JSON ✓  (36 chars)")},
        {QStringLiteral("{\"b\":[1],\"a\":1}"), "viewerMinify", QStringLiteral("{\"a\":1,\"b\":[1]}"),
         QStringLiteral("JSON ✓  (15 chars)")},
        {QStringLiteral("<a><b>t</b></a>"), "viewerFormat", QStringLiteral("<a>\n  <b>t</b>\n</a>"),
         QStringLiteral("XML ✓  (19 chars)")},
    };
    for (const auto& s : steps) {
        input->setPlainText(s.typed);
        clickAndWait(c, QString::fromLatin1(s.button));
        EXPECT_EQ(input->toPlainText(), s.text) << s.typed.toStdString();
        EXPECT_EQ(status->text(), s.status) << s.typed.toStdString();
    }

    click(c, QStringLiteral("viewerCopy"));
    EXPECT_EQ(pasteboard->string(), QStringLiteral("<a>\n  <b>t</b>\n</a>"));

    // Leaving and coming back starts afresh.
    show(c, CalcMode::matrix);
    show(c, CalcMode::viewer);
    EXPECT_EQ(find<QPlainTextEdit>(c, QStringLiteral("viewerInput"))->toPlainText(), QString());
    EXPECT_EQ(find<QLabel>(c, QStringLiteral("viewerStatus"))->text(),
              QStringLiteral("Paste JSON or XML, then Format"));
}

TEST_F(ToolBodiesTest, ViewerOpensUtf8FilesAndFormatsThem) {
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("doc.json"));
    const QString bad = dir.filePath(QStringLiteral("latin1.json"));
    QFile f(good);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[12345678901234567890, \"\xc3\xa9\"]");
    f.close();
    QFile g(bad);
    ASSERT_TRUE(g.open(QIODevice::WriteOnly));
    g.write("[\"\xe9\"]");
    g.close();

    Controller* c = open(CalcMode::viewer);
    auto* input = find<QPlainTextEdit>(c, QStringLiteral("viewerInput"));
    auto* status = find<QLabel>(c, QStringLiteral("viewerStatus"));
    openPath = good;
    clickAndWait(c, QStringLiteral("viewerOpen"));
    EXPECT_EQ(input->toPlainText(), QStringLiteral("[\n  12345678901234567890,\n  \"é\"\n]"));
    EXPECT_TRUE(status->text().startsWith(QStringLiteral("JSON ✓")));
    // Not UTF-8: ignored without a word.
    openPath = bad;
    clickAndWait(c, QStringLiteral("viewerOpen"));
    EXPECT_EQ(input->toPlainText(), QStringLiteral("[\n  12345678901234567890,\n  \"é\"\n]"));
    EXPECT_TRUE(status->text().startsWith(QStringLiteral("JSON ✓")));
    // Cancelled.
    openPath.clear();
    click(c, QStringLiteral("viewerOpen"));
    EXPECT_TRUE(status->text().startsWith(QStringLiteral("JSON ✓")));
}

// Open file… read a file of any size: a 200 MB JSON took 4 GB. A file larger than the viewer
// holds is refused before it is read, its size (just over the limit reads over it) in the status,
// and the editor keeps its text; a file of exactly the limit is read and formatted. A pipe, which
// has no size and would be read without end, is ignored.
TEST_F(ToolBodiesTest, ViewerRefusesFilesTooLargeBeforeReadingThem) {
    QTemporaryDir dir;
    const auto write = [&](const QString& name, const QByteArray& bytes, qint64 size) {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        // The rest is a hole in the file: nothing is written, and reading it gives zero bytes.
        EXPECT_TRUE(f.resize(size));
        return path;
    };
    constexpr qint64 limit = DocumentFormatter::maxOpenBytes;
    // A JSON array padded with spaces to exactly the limit.
    const QByteArray array = "[1, \"two\"]";
    QFile fits(dir.filePath(QStringLiteral("fits.json")));
    ASSERT_TRUE(fits.open(QIODevice::WriteOnly));
    fits.write(array + QByteArray(limit - array.size(), ' '));
    fits.close();
    const QString fifo = dir.filePath(QStringLiteral("pipe.json"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0) << errno;

    Controller* c = open(CalcMode::viewer);
    auto* input = find<QPlainTextEdit>(c, QStringLiteral("viewerInput"));
    auto* status = find<QLabel>(c, QStringLiteral("viewerStatus"));
    ASSERT_TRUE(input && status);
    input->setPlainText(QStringLiteral("typed"));
    struct Case {
        QString path;
        QString text, status;
    };
    const QString refused = QStringLiteral("⚠︎ %1 has %2 MB; the viewer opens files of at most 8 MB");
    const Case cases[] = {
        {write(QStringLiteral("over.json"), array, limit + 1), QStringLiteral("typed"),
         refused.arg(QStringLiteral("over.json"), QStringLiteral("8.1"))},
        {write(QStringLiteral("huge.json"), array, qint64(200) << 20), QStringLiteral("typed"),
         refused.arg(QStringLiteral("huge.json"), QStringLiteral("200.0"))},
        {fifo, QStringLiteral("typed"), refused.arg(QStringLiteral("huge.json"), QStringLiteral("200.0"))},
        {fits.fileName(), QStringLiteral("[\n  1,\n  \"two\"\n]"), QStringLiteral("JSON ✓  (16 chars)")},
    };
    for (const Case& step : cases) {
        SCOPED_TRACE(step.path.toStdString());
        openPath = step.path;
        QElapsedTimer timer;
        timer.start();
        clickAndWait(c, QStringLiteral("viewerOpen"));
        EXPECT_EQ(input->toPlainText(), step.text);
        EXPECT_EQ(status->text(), step.status);
        EXPECT_LT(timer.elapsed(), 30000);
    }
}

// A 2 MB one-line JSON whose pretty form is refused, and a 500 KB line that is neither JSON nor
// XML: the work runs off the main thread, and the editor holds the long line cut short and
// read-only (laying out one such line took minutes), while Format, Minify and Copy use all of it.
TEST_F(ToolBodiesTest, ViewerStaysResponsiveWithHugeLines) {
    QTemporaryDir dir;
    const int depth = DocumentFormatter::maxDepth - 1;
    const QByteArray refused =
        QByteArray(depth, '[') + QByteArray("1,").repeated(1'000'000) + "1" + QByteArray(depth, ']');
    const QString path = dir.filePath(QStringLiteral("huge.json"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(refused);
    }
    Controller* c = open(CalcMode::viewer);
    auto* input = find<QPlainTextEdit>(c, QStringLiteral("viewerInput"));
    auto* status = find<QLabel>(c, QStringLiteral("viewerStatus"));
    auto* session = find<ViewerSession>(c, QStringLiteral("viewerSession"));
    ASSERT_TRUE(input && status && session);
    const auto linesFit = [&] {
        for (const QString& line : input->toPlainText().split(QLatin1Char('\n')))
            if (line.size() > DocumentFormatter::maxShownLine + 2) return false;
        return true;
    };
    const QString shortenedNote =
        QStringLiteral("  · long lines shortened here (read-only); Copy takes the whole text");

    openPath = path;
    QSignalSpy finished(session, &ViewerSession::finished);
    QElapsedTimer timer;
    timer.start();
    click(c, QStringLiteral("viewerOpen"));
    // The click returns while the file is read and formatted elsewhere.
    EXPECT_TRUE(session->busy());
    EXPECT_EQ(status->text(), QStringLiteral("Working…"));
    ASSERT_TRUE(finished.wait(120000));
    EXPECT_EQ(
        status->text(),
        QStringLiteral("⚠︎ The result would be longer than %L1 characters; the text is left as it was")
                .arg(DocumentFormatter::maxOutput) +
            shortenedNote);
    EXPECT_TRUE(session->shortened());
    EXPECT_TRUE(input->isReadOnly());
    EXPECT_TRUE(linesFit());
    input->viewport()->grab(); // lays out and paints what is shown
    EXPECT_LT(timer.elapsed(), 60000);
    click(c, QStringLiteral("viewerCopy"));
    EXPECT_EQ(pasteboard->string(), QString::fromLatin1(refused));
    // Minify works on the whole text: still one long line, shown cut.
    clickAndWait(c, QStringLiteral("viewerMinify"));
    EXPECT_EQ(status->text(), QStringLiteral("JSON ✓  (%1 chars)").arg(refused.size()) + shortenedNote);
    EXPECT_EQ(session->text(), QString::fromLatin1(refused));
    EXPECT_TRUE(linesFit());

    // A pasted line too long to lay out is shown cut; pasting into the cut view replaces it.
    const QString invalid = QStringLiteral("abcdefghij").repeated(50'000);
    QGuiApplication::clipboard()->setText(invalid);
    timer.restart();
    input->selectAll();
    QTest::keySequence(input, QKeySequence::Paste);
    EXPECT_TRUE(session->shortened());
    EXPECT_TRUE(linesFit());
    EXPECT_EQ(session->text(), invalid);
    clickAndWait(c, QStringLiteral("viewerFormat"));
    EXPECT_EQ(status->text(), QStringLiteral("⚠︎ Not valid JSON or XML"));
    EXPECT_EQ(session->text(), invalid);
    input->viewport()->grab();
    EXPECT_LT(timer.elapsed(), 60000);

    // Text that fits is editable again.
    QGuiApplication::clipboard()->setText(QStringLiteral("{\"a\":[1]}"));
    QTest::keySequence(input, QKeySequence::Paste);
    EXPECT_FALSE(session->shortened());
    EXPECT_FALSE(input->isReadOnly());
    clickAndWait(c, QStringLiteral("viewerFormat"));
    EXPECT_EQ(input->toPlainText(), QStringLiteral("{\n  \"a\": [\n    1\n  ]\n}"));
}

TEST_F(ToolBodiesTest, TextsSpeakRussian) {
    QTranslator russian;
    ASSERT_TRUE(russian.load("tovrika_ru", test::bundlesDir() + "/../translations"));
    QCoreApplication::installTranslator(&russian);
    const std::pair<const char*, std::vector<const char*>> contexts[] = {
        {"DocumentViewer",
         {"Paste JSON or XML, then Format", "Nothing to format", "chars", "Not valid JSON or XML",
          "XML nested deeper than %1 levels", "JSON nested deeper than %1 levels", "Working…",
          "%1 has %2 MB; the viewer opens files of at most %3 MB",
          "long lines shortened here (read-only); Copy takes the whole text",
          "The result would be longer than %L1 characters; the text is left as it was", "Format", "Minify",
          "Open file…", "Copy"}},
        {"MatrixMode",
         {"rank A", "trace A", "k is not a number: %1", "Result",
          "Rows: new line or «;». Numbers: space, comma or tab. A vector is a single row or column."}},
        {"ShellMode", {"Choose"}},
        {"tovrika::ShellSession",
         {"Clear", "Stop", "Folder…", "Choose the working directory", "shell command, e.g. ls -la",
          "System console (zsh). Built-ins: cd, clear; everything else runs in the shell.",
          "cd: no such directory: %1"}},
        {"SpreadsheetMode", {"The workbook could not be saved to %1: %2"}},
        {"tovrika::SpreadsheetState",
         {"Spreadsheet assets not found", "Open workbook…", "The spreadsheet page stopped working",
          "Reopen"}},
    };
    for (const auto& [context, sources] : contexts)
        for (const char* source : sources)
            EXPECT_NE(QCoreApplication::translate(context, source), QString::fromUtf8(source)) << source;
    Controller* c = open(CalcMode::viewer);
    EXPECT_EQ(find<QPushButton>(c, QStringLiteral("viewerFormat"))->text(), QStringLiteral("Форматировать"));
    show(c, CalcMode::shell);
    EXPECT_EQ(find<QPushButton>(c, QStringLiteral("shellStop"))->text(), QStringLiteral("Остановить"));
    QCoreApplication::removeTranslator(&russian);
}

// ---------------------------------------------------------------- spreadsheet bridge

TEST_F(ToolBodiesTest, BridgeMessagesReachTheWindowUntilItCloses) {
    int asked = 0;
    toolDialogs.openFile = [&](QWidget*, const QString&) { return ++asked, QString(); };
    Controller* c = open(CalcMode::matrix);
    SpreadsheetBridgeObject bridge(c, toolDialogs);
    const QVariantMap openMessage{{QStringLiteral("action"), QStringLiteral("open")}};
    bridge.postMessage(openMessage);
    EXPECT_EQ(asked, 1);
    bridge.postMessage(QVariantMap{{QStringLiteral("action"), QStringLiteral("save")}});
    EXPECT_EQ(asked, 1);
    c->window()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    bridge.postMessage(openMessage);
    EXPECT_EQ(asked, 1);
}

// ---------------------------------------------------------------- matrices

TEST_F(ToolBodiesTest, MatrixButtonsShowResultsAndErrors) {
    Controller* c = open(CalcMode::matrix);
    auto* result = find<QPlainTextEdit>(c, QStringLiteral("matrixResult"));
    auto* a = find<QPlainTextEdit>(c, QStringLiteral("matrixAField"));
    auto* b = find<QPlainTextEdit>(c, QStringLiteral("matrixBField"));
    auto* k = find<QLineEdit>(c, QStringLiteral("matrixScalarField"));
    ASSERT_TRUE(result && a && b && k);
    EXPECT_EQ(a->toPlainText(), QStringLiteral("1 2\n3 4"));
    EXPECT_EQ(b->toPlainText(), QStringLiteral("5 6\n7 8"));
    EXPECT_EQ(k->text(), QStringLiteral("2"));
    EXPECT_TRUE(result->isReadOnly());

    click(c, QStringLiteral("matrixOp1"));
    EXPECT_EQ(result->toPlainText(), QStringLiteral(" 6   8\n10  12"));
    click(c, QStringLiteral("matrixOp9"));
    EXPECT_EQ(result->toPlainText(), QStringLiteral("2  4\n6  8"));
    k->setText(QStringLiteral("two"));
    click(c, QStringLiteral("matrixOp9"));
    EXPECT_TRUE(result->toPlainText().startsWith(QStringLiteral("⚠ ")))
        << result->toPlainText().toStdString();
    click(c, QStringLiteral("matrixOp10"));
    EXPECT_TRUE(result->toPlainText().startsWith(QStringLiteral("⚠ Sizes do not match")));
    a->setPlainText(QStringLiteral("1 0 0"));
    b->setPlainText(QStringLiteral("0 1 0"));
    click(c, QStringLiteral("matrixOp13"));
    EXPECT_EQ(result->toPlainText(), QStringLiteral("∠(A,B) = 90°"));
    EXPECT_EQ(find<QPushButton>(c, QStringLiteral("matrixOp7"))->text(), QStringLiteral("rank A"));
}

// ---------------------------------------------------------------- shell

class ShellBodyTest : public ToolBodiesTest {
protected:
    ShellSession* session = nullptr;
    Controller* c = nullptr;
    QTemporaryDir dir;
    std::shared_ptr<platform::Processes> qtProcesses =
        std::make_shared<platform::linux_backend::QtProcesses>();
    platform::Processes& processes() override { return *qtProcesses; }

    void SetUp() override {
        ToolBodiesTest::SetUp();
        platform::install<platform::Processes>(qtProcesses);
        c = open(CalcMode::shell);
        session = &ShellSession::of(*c, toolDialogs, *qtProcesses);
    }
    void submit(const QString& line) {
        ASSERT_TRUE(session->input);
        session->input->setText(line);
        QTest::keyClick(session->input, Qt::Key_Return);
    }
    bool waitIdle(int ms = 60000) {
        return QTest::qWaitFor([&] { return !session->running(); }, ms);
    }
    // The transcript from where it was before the last step.
    QString since(qsizetype mark) const { return session->transcript().text().mid(mark); }
    // Runs a line that starts a job in the background and echoes its pid; answers the pid.
    qint64 backgroundJob(const QString& line) {
        const qsizetype mark = session->transcript().text().size();
        submit(line);
        if (!waitIdle()) return 0;
        const QStringList out = since(mark).split(QLatin1Char('\n'));
        return out.size() > 1 ? out.at(1).toLongLong() : 0;
    }
    // Alive and not a zombie.
    static bool runs(qint64 pid) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly)) return false;
        const QByteArray text = stat.readAll();
        const qsizetype close = text.lastIndexOf(')');
        return close > 0 && text.size() > close + 2 && text[close + 2] != 'Z' && text[close + 2] != 'X';
    }
    static bool groupGone(qint64 group) {
        return QTest::qWaitFor([&] { return ::kill(pid_t(-group), 0) == -1 && errno == ESRCH; }, 60000);
    }
    // The command names of the group's processes, sorted.
    static QStringList groupCommands(qint64 group) {
        QStringList names;
        for (const QString& pid : QDir("/proc").entryList({"[0-9]*"}, QDir::Dirs)) {
            QFile stat("/proc/" + pid + "/stat");
            if (!stat.open(QIODevice::ReadOnly)) continue;
            // pid (comm) state ppid pgrp ...; comm may hold spaces and parentheses.
            const QString line = QString::fromUtf8(stat.readAll());
            const qsizetype open = line.indexOf('('), close = line.lastIndexOf(')');
            const QStringList rest = line.mid(close + 2).split(' ');
            if (open < 0 || close < 0 || rest.size() < 3 || rest[2].toLongLong() != group) continue;
            names << line.mid(open + 1, close - open - 1);
        }
        names.sort();
        return names;
    }
    // Waits until the command's processes are all there, so a stop has them to end.
    static bool groupRuns(qint64 group, const QStringList& wanted) {
        return QTest::qWaitFor(
            [&] {
                const QStringList names = groupCommands(group);
                for (const QString& w : wanted)
                    if (names.count(w) < wanted.count(w)) return false;
                return true;
            },
            60000);
    }
};

TEST_F(ShellBodyTest, BuiltinCdAndHistory) {
    const QString home = QDir::homePath();
    QDir().mkpath(home + QStringLiteral("/Documents"));
    QDir().mkpath(dir.filePath(QStringLiteral("My Folder")));
    EXPECT_TRUE(session->transcript().text().startsWith(QStringLiteral("System console (zsh).")));
    EXPECT_EQ(session->promptLabel->text(), QStringLiteral("~ $"));
    struct Step {
        QString line;
        QString cwd;
        bool error;
    };
    const Step steps[] = {
        {QStringLiteral("cd ~/Documents"), home + QStringLiteral("/Documents"), false},
        {QStringLiteral("cd .."), home, false},
        {QStringLiteral("cd ") + dir.path(), dir.path(), false},
        {QStringLiteral("cd 'My Folder'"), dir.filePath(QStringLiteral("My Folder")), false},
        {QStringLiteral("cd"), home, false},
        {QStringLiteral("cd \"") + dir.filePath(QStringLiteral("My Folder")) + QLatin1Char('"'),
         dir.filePath(QStringLiteral("My Folder")), false},
        {QStringLiteral("cd ~"), home, false},
        {QStringLiteral("cd /nonexistent"), home, true},
        {QStringLiteral("cd ~x"), home, true},
        // Not the built-in: run by zsh, the window's folder stays.
        {QStringLiteral("cd;ls"), home, false},
        {QStringLiteral("cd\t/tmp"), home, false},
    };
    for (const auto& s : steps) {
        const qsizetype mark = session->transcript().text().size();
        submit(s.line);
        ASSERT_TRUE(waitIdle());
        EXPECT_EQ(session->cwd(), s.cwd) << s.line.toStdString();
        EXPECT_EQ(since(mark).contains(QLatin1String("cd: no such directory")), s.error)
            << since(mark).toStdString();
    }
    EXPECT_TRUE(
        session->transcript().text().contains(QStringLiteral("cd: no such directory: /nonexistent\n")));
    EXPECT_EQ(platform::service<platform::Defaults>().object(QStringLiteral("calcShellCwd")).toString(),
              home);
    const QVariantList saved =
        platform::service<platform::Defaults>().object(QStringLiteral("calcShellHistory")).toList();
    ASSERT_EQ(saved.size(), int(std::size(steps)));
    EXPECT_EQ(saved.first().toString(), QStringLiteral("cd ~/Documents"));

    // Spaces only: nothing happens and the field keeps them.
    submit(QStringLiteral("   "));
    EXPECT_EQ(session->input->text(), QStringLiteral("   "));
    // The same line twice gives one history line; Up walks back.
    submit(QStringLiteral(" true "));
    ASSERT_TRUE(waitIdle());
    submit(QStringLiteral(" true "));
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(session->history().lines().size(), int(std::size(steps)) + 1);
    EXPECT_EQ(session->history().lines().last(), QStringLiteral(" true "));
    QTest::keyClick(session->input, Qt::Key_Up);
    EXPECT_EQ(session->input->text(), QStringLiteral(" true "));
    QTest::keyClick(session->input, Qt::Key_Down);
    EXPECT_EQ(session->input->text(), QString());

    // "clear" leaves nothing, its own echo included.
    submit(QStringLiteral("clear"));
    EXPECT_EQ(session->transcript().text(), QString());
    EXPECT_EQ(session->output->toPlainText(), QString());
}

TEST_F(ShellBodyTest, OutputExitCodesAndInput) {
    struct Case {
        QString line;
        QString output; // what follows the echo
    };
    const Case cases[] = {
        {QStringLiteral("echo hi; echo err >&2"), QStringLiteral("hi\nerr\n")},
        {QStringLiteral("false"), QStringLiteral("[exit code 1]\n")},
        {QStringLiteral("true"), QString()},
        {QStringLiteral("exit 3"), QStringLiteral("[exit code 3]\n")},
        {QStringLiteral("cat; echo after"), QStringLiteral("after\n")}, // standard input is empty
        {QStringLiteral("echo $TERM"), QStringLiteral("dumb\n")},
        // A character split between two reads arrives whole.
        {QStringLiteral("printf '\\xe2\\x82'; sleep 0.3; printf '\\xac!\\n'"), QStringLiteral("€!\n")},
    };
    for (const auto& cs : cases) {
        const qsizetype mark = session->transcript().text().size();
        submit(cs.line);
        ASSERT_TRUE(waitIdle()) << cs.line.toStdString();
        EXPECT_EQ(since(mark), QStringLiteral("~ $ ") + cs.line + QLatin1Char('\n') + cs.output);
    }
    EXPECT_EQ(session->output->toPlainText(), session->transcript().text());
}

TEST_F(ShellBodyTest, StopEndsTheWholeCommand) {
    const struct {
        QString line;
        QStringList processes;
    } cases[] = {
        {QStringLiteral("sleep 100 | cat"), {"cat", "sleep"}},
        {QStringLiteral("sleep 101 & sleep 102"), {"sleep", "sleep"}},
    };
    for (const auto& [line, processes] : cases) {
        const qsizetype mark = session->transcript().text().size();
        submit(line);
        ASSERT_TRUE(session->running());
        EXPECT_TRUE(session->stopButton->isEnabled());
        EXPECT_FALSE(session->input->isEnabled());
        const qint64 group = session->processGroup();
        ASSERT_GT(group, 0);
        ASSERT_TRUE(groupRuns(group, processes))
            << line.toStdString() << ": " << groupCommands(group).join(' ').toStdString();
        session->stopButton->click();
        ASSERT_TRUE(waitIdle()) << line.toStdString();
        EXPECT_TRUE(since(mark).endsWith(QStringLiteral("[exit code 15]\n"))) << since(mark).toStdString();
        EXPECT_TRUE(groupGone(group)) << line.toStdString() << ": a process of the command survived";
        EXPECT_FALSE(session->stopButton->isEnabled());
        EXPECT_TRUE(session->input->isEnabled());
    }
}

TEST_F(ShellBodyTest, ClosingTheWindowEndsTheCommand) {
    submit(QStringLiteral("sleep 100 | cat & sleep 100"));
    ASSERT_TRUE(session->running());
    const qint64 group = session->processGroup();
    ASSERT_TRUE(groupRuns(group, {"cat", "sleep", "sleep"})) << groupCommands(group).join(' ').toStdString();
    c->window()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(groupGone(group));
}

// A background job outlives its zsh; the window's end takes it along, also when it ignores the
// hang-up or sits in a process group of its own.
TEST_F(ShellBodyTest, BackgroundJobsEndWithTheWindow) {
    const QString lines[] = {
        QStringLiteral("sleep 1000 & echo $!"), QStringLiteral("trap '' HUP; sleep 1001 & echo $!"),
        QStringLiteral("bash -c 'set -m; sleep 1002 & echo $!'"), // a group of its own
    };
    std::vector<qint64> jobs;
    for (const QString& line : lines) {
        jobs.push_back(backgroundJob(line));
        ASSERT_GT(jobs.back(), 0) << line.toStdString();
        EXPECT_TRUE(runs(jobs.back())) << line.toStdString();
    }
    submit(QStringLiteral("true"));
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(session->jobs().sessions().size(), std::size(lines))
        << "a command that left nothing is forgotten";
    c->window()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (qint64 pid : jobs)
        EXPECT_TRUE(QTest::qWaitFor([&] { return !runs(pid); }, 30000)) << pid << " survived the window";
}

TEST_F(ShellBodyTest, BackgroundJobsEndWhenTheProgramQuits) {
    const qint64 job = backgroundJob(QStringLiteral("sleep 1003 & echo $!"));
    ASSERT_GT(job, 0);
    EXPECT_TRUE(runs(job));
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    QCoreApplication::exec();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !runs(job); }, 30000)) << job << " survived the program";
}

TEST_F(ShellBodyTest, ModeSwitchWhileACommandRuns) {
    submit(QStringLiteral("sleep 0.5; echo done"));
    ASSERT_TRUE(session->running());
    show(c, CalcMode::matrix);
    EXPECT_EQ(session->output, nullptr);
    ASSERT_TRUE(waitIdle());
    show(c, CalcMode::shell);
    EXPECT_TRUE(session->transcript().text().endsWith(QStringLiteral("done\n")));
    EXPECT_EQ(session->output->toPlainText(), session->transcript().text());
    EXPECT_FALSE(session->stopButton->isEnabled());
    EXPECT_TRUE(session->input->isEnabled());
}

TEST_F(ShellBodyTest, OutputShowsWhileTheCommandRuns) {
    submit(QStringLiteral("echo first; sleep 30"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return session->transcript().text().endsWith(QStringLiteral("first\n")); }, 60000));
    // Output waits for the next batch, which the scheduler delivers while zsh still runs.
    EXPECT_FALSE(session->output->toPlainText().endsWith(QStringLiteral("first\n")));
    scheduler().advance(0.1);
    EXPECT_TRUE(session->running());
    EXPECT_EQ(session->output->toPlainText(), session->transcript().text());
    session->stop();
    ASSERT_TRUE(waitIdle());
}

TEST_F(ShellBodyTest, TranscriptCapInTheView) {
    submit(QStringLiteral("head -c 250000 /dev/zero | tr '\\0' a"));
    ASSERT_TRUE(waitIdle());
    const QString text = session->transcript().text();
    EXPECT_LE(text.size(), 200000);
    EXPECT_GT(text.size(), 150000);
    EXPECT_TRUE(text.endsWith(QLatin1Char('a')));
    EXPECT_EQ(session->output->toPlainText(), text);
}

TEST_F(ShellBodyTest, FolderChooserAndFailedLaunch) {
    openPath = dir.path();
    find<QPushButton>(c, QStringLiteral("shellChooseCwd"))->click();
    EXPECT_EQ(session->cwd(), dir.path());
    EXPECT_EQ(platform::service<platform::Defaults>().object(QStringLiteral("calcShellCwd")).toString(),
              dir.path());
    // A folder that has gone: the launch fails in red and the mode stays idle.
    const QString gone = dir.filePath(QStringLiteral("gone"));
    QDir().mkpath(gone);
    openPath = gone;
    find<QPushButton>(c, QStringLiteral("shellChooseCwd"))->click();
    QDir(gone).removeRecursively();
    const qsizetype mark = session->transcript().text().size();
    submit(QStringLiteral("ls"));
    EXPECT_FALSE(session->running());
    EXPECT_TRUE(since(mark).contains(QStringLiteral("\n⚠ "))) << since(mark).toStdString();
    EXPECT_TRUE(session->input->isEnabled());
}

} // namespace
