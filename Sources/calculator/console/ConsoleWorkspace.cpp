#include "calculator/console/ConsoleWorkspace.h"
#include "platform/Defaults.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QDateTime>
#include <QTextBlock>
#include <QTextCursor>
#include <QUrl>

namespace tovrika {

using namespace consolerich;
namespace fb = formulablock;

namespace {

constexpr int kMarks[] = {BlockUnit, BlockSource, BlockFrame, BlockPlot, LogIndex};

QTextCharFormat monoFormat(const QColor& color) {
    QTextCharFormat f;
    f.setFont(consoleMonoFont(12));
    f.setForeground(color);
    return f;
}

Qt::Alignment paragraphAlignment(const QTextDocument& doc, int position, Qt::Alignment fallback) {
    const QTextBlockFormat bf = doc.findBlock(position).blockFormat();
    if (!bf.hasProperty(QTextFormat::BlockAlignment)) return fallback;
    const Qt::Alignment a = bf.alignment() & Qt::AlignHorizontal_Mask;
    if (a & Qt::AlignHCenter) return Qt::AlignHCenter;
    if (a & Qt::AlignRight) return Qt::AlignRight;
    return Qt::AlignLeft;
}

QString alignLetter(Qt::Alignment a) {
    if (a & Qt::AlignHCenter) return QStringLiteral("c");
    if (a & Qt::AlignRight) return QStringLiteral("r");
    return QStringLiteral("l");
}

std::optional<qint64> intProperty(const QTextCharFormat& f, int property) {
    if (!f.hasProperty(property)) return std::nullopt;
    return f.property(property).toLongLong();
}

bool isNote(const QString& entry) {
    return entry.startsWith(u'#');
}

QString noteText(const QString& entry) {
    return entry.startsWith(QLatin1String("# ")) ? entry.mid(2) : entry.mid(1);
}

// Why the saved console waits, as the user is told.
QString lockProblemText(const ConsoleStore::LockProblem& problem) {
    switch (problem.kind) {
    case ConsoleStore::LockProblem::held:
        return problem.holder ? QCoreApplication::translate(
                                    "ConsolePanel",
                                    "The saved console is in use by another process (pid %1). What you enter "
                                    "stays here and is saved there as soon as that process lets it go")
                                    .arg(*problem.holder)
                              : QCoreApplication::translate(
                                    "ConsolePanel",
                                    "The saved console is in use by another process. What you enter stays "
                                    "here and is saved there as soon as that process lets it go");
    case ConsoleStore::LockProblem::notAFile:
        return QCoreApplication::translate(
                   "ConsolePanel",
                   "The saved console cannot be locked: %1 is not a file. What you enter stays here and is "
                   "saved there once it can be locked")
            .arg(problem.path);
    case ConsoleStore::LockProblem::denied:
        return QCoreApplication::translate(
                   "ConsolePanel",
                   "The saved console cannot be locked: permission to open %1 is denied. What you enter "
                   "stays here and is saved there once it can be locked")
            .arg(problem.path);
    case ConsoleStore::LockProblem::failed:
        break;
    }
    return QCoreApplication::translate(
               "ConsolePanel",
               "The saved console cannot be locked: %1. What you enter stays here and is saved there once "
               "it can be locked")
        .arg(problem.error);
}

} // namespace

ConsoleWorkspace::ConsoleWorkspace(platform::Defaults& defaults, ScriptEvaluator& evaluator,
                                   const ConsolePlotImages& plots, std::shared_ptr<ConsoleStore> store)
    : session(defaults, evaluator), plots_(plots) {
    session.useStore(std::move(store));
    if (ConsoleStore* s = session.store()) {
        s->onWaitChanged(&session, [this] {
            if (noticeChanged) noticeChanged();
        });
        s->onEndedMerged(&session, [this] { takeStoredLines(); });
    }
    // Qt tells of changes (contentsChange) only in a document that has a layout; the view gives it
    // one, a console not shown yet needs its own.
    document.documentLayout();
    QObject::connect(&document, &QTextDocument::contentsChange, &document,
                     [this](int from, int, int added) { noteChange(from, added); });
    document.setUndoRedoEnabled(true);
    QTextOption option = document.defaultTextOption();
    option.setAlignment(Qt::AlignHCenter);
    document.setDefaultTextOption(option);
    document.setDefaultFont(consoleMonoFont(12));
}

qint64& ConsoleWorkspace::blockCounter() {
    static qint64 counter = 0;
    return counter;
}

// ---------------------------------------------------------------- panel

void ConsoleWorkspace::restoreOnce() {
    if (!session.consoleRestored) {
        session.consoleRestored = true;
        session.restoreConsoleState();
        if (textLength(document) == 0 && !session.consoleLog.isEmpty()) loadDocument(session.consoleLog);
        // Told once, by the first console that opens.
        if (ConsoleStore* store = session.store()) {
            if (const auto copy = store->takeDamagedCopy())
                appendConsole(QStringLiteral("⚠︎ ") +
                                  QCoreApplication::translate("ConsolePanel",
                                                              "Part of the saved console could not be read; "
                                                              "a copy of it was kept as %1")
                                      .arg(*copy) +
                                  QStringLiteral("\n"),
                              look.red());
        }
    }
    addWelcomeIfEmpty();
    session.consoleHistoryIdx = session.consoleHistory.size();
    caret = textLength(document);
}

void ConsoleWorkspace::loadDocument(const ConsoleText& text) {
    load(document, text);
    blockCounter() = std::max({blockCounter(), session.blockCounter, text.largestBlockId()});
    session.blockCounter = blockCounter();
    for (const Run& run : runs(document, LogIndex)) {
        if (run.value >= 0 && run.value < session.consoleCommands.size()) continue;
        for (int p = run.range.start; p < run.range.end(); ++p) {
            QTextCursor one(&document);
            one.setPosition(p);
            one.setPosition(p + 1, QTextCursor::KeepAnchor);
            QTextCharFormat f = formatAt(document, p);
            f.clearProperty(LogIndex);
            one.setCharFormat(f);
        }
    }
    systemEditDone();
    consoleEditBlockID.reset();
    consoleInsertIndex.reset();
    caret = textLength(document);
}

void ConsoleWorkspace::addWelcomeIfEmpty() {
    if (textLength(document) != 0) return;
    QTextCursor cursor(&document);
    cursor.insertText(QCoreApplication::translate("ConsolePanel",
                                                  "MATLAB-like console. Examples: a = 2+3 · b = "
                                                  "a^2 · sin(pi/4) · plot(sin(x)) · vars · clear") +
                          QStringLiteral("\n\n"),
                      monoFormat(look.secondary()));
    systemEditDone();
    caret = textLength(document);
}

QString ConsoleWorkspace::notice() const {
    if (const auto folder = session.unusableStoreFolder()) {
        QString text =
            QCoreApplication::translate(
                "ConsolePanel", "The saved console's folder %1 cannot be used. What you enter is kept "
                                "in the preferences and added to the saved console once the folder "
                                "can be used")
                .arg(*folder);
        if (session.nothingKept())
            return QCoreApplication::translate("ConsolePanel",
                                               "The saved console's folder %1 cannot be used, and the "
                                               "preferences cannot take what you entered: it is not kept "
                                               "after this window closes")
                .arg(*folder);
        if (const QStringList& lost = session.notKept(); !lost.isEmpty()) {
            QStringList shown;
            for (const QString& line : lost.mid(0, 3))
                shown.append(line.size() > 40 ? line.left(39) + QStringLiteral("…") : line);
            text += QStringLiteral(". ") +
                    QCoreApplication::translate("ConsolePanel",
                                                "Too large for the preferences and not kept after this "
                                                "window closes: %1")
                        .arg(shown.join(QStringLiteral(", ")) +
                             (lost.size() > 3 ? QStringLiteral(", …") : QString()));
        }
        return text;
    }
    if (const ConsoleStore* store = session.store())
        // A lock this process holds is its own snapshot writer's, let go in a moment.
        if (const auto problem = store->lockProblem();
            problem && !(problem->holder && *problem->holder == QCoreApplication::applicationPid()))
            return lockProblemText(*problem);
    return {};
}

bool ConsoleWorkspace::hideFormulas() const {
    // Read through the session's store so tests and the program see the same value.
    return session.hideFormulas();
}

// ---------------------------------------------------------------- formula blocks

bool ConsoleWorkspace::refusedAsTooLong(const QString& line) {
    if (line.size() <= fb::kMaxCommandChars) return false;
    appendConsole(fb::commandHead(line) + QStringLiteral("\n") + fb::commandTooLongText(line.size()) +
                      QStringLiteral("\n"),
                  look.red());
    return true;
}

bool ConsoleWorkspace::consoleSubmit(const QString& line) {
    if (ScriptEvaluator::trimHorizontal(line).isEmpty()) return false;
    // Refused, and kept nowhere: not in the history, the document or the saved console.
    if (refusedAsTooLong(line)) return true;
    if (session.consoleHistory.isEmpty() || session.consoleHistory.last() != line)
        session.consoleHistory.append(line);
    session.consoleHistoryIdx = session.consoleHistory.size();
    insertFormulaBlock(line);
    saveConsoleState();
    return true;
}

Qt::Alignment ConsoleWorkspace::alignmentAtCaret() const {
    const int length = textLength(document);
    if (length == 0) return Qt::AlignHCenter;
    const int at = std::min(length - 1, std::max(caret - 1, 0));
    return paragraphAlignment(document, at, Qt::AlignLeft);
}

int ConsoleWorkspace::safeInsertLocation() const {
    const int length = textLength(document);
    if (length == 0) return 0;
    const int probe = std::min(length - 1, std::clamp(caret, 0, length));
    for (Property p : {BlockUnit, LogIndex})
        if (const auto run = runAt(document, probe, p))
            return std::min(length, withFinalLineFeed(document, *run).end());
    const QTextBlock block = document.findBlock(probe);
    return std::min(length, block.position() + block.length());
}

std::optional<Range> ConsoleWorkspace::blockRange(qint64 id) const {
    return firstRun(document, BlockUnit, id);
}

void ConsoleWorkspace::insertFormulaBlock(const QString& command, std::optional<int> position) {
    const qint64 id = std::max(blockCounter(), session.blockCounter) + 1;
    blockCounter() = session.blockCounter = id;
    session.blockTimes.insert(id, QDateTime::currentMSecsSinceEpoch());
    const Qt::Alignment align = alignmentAtCaret();
    const fb::Block block = fb::makeBlock(command, id, align, session.consoleEvaluator, look, plots_);
    QTextCursor cursor(&document);
    if (consoleEditBlockID) {
        const qint64 edited = *consoleEditBlockID;
        consoleEditBlockID.reset();
        prompt = QStringLiteral("›");
        if (const auto run = blockRange(edited)) {
            const Range extent = withFinalLineFeed(document, *run);
            cursor.beginEditBlock();
            cursor.setPosition(extent.start);
            cursor.setPosition(extent.end(), QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
            fb::writeBlock(cursor, block, true);
            cursor.endEditBlock();
            caret = std::min(textLength(document), extent.start + fb::blockLength(block));
            recomputeDocument();
            return;
        }
    }
    int at = std::min(position.value_or(safeInsertLocation()), textLength(document));
    cursor.beginEditBlock();
    cursor.setPosition(at);
    // A block starts a paragraph of its own: never the tail of a line of text.
    if (at > 0 && characterAt(document, at - 1) != u'\n') {
        cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
        ++at;
    }
    fb::writeBlock(cursor, block, true);
    cursor.endEditBlock();
    if (hideFormulas() && hideCommandFrames) hideCommandFrames();
    caret = std::min(textLength(document), at + fb::blockLength(block));
    recomputeDocument();
}

// ---------------------------------------------------------------- re-evaluation and state

void ConsoleWorkspace::recomputeDocument() {
    if (textLength(document) == 0) return;
    struct Record {
        Range range;
        qint64 id;
        QString source;
        Qt::Alignment align;
    };
    QList<Record> records;
    for (const Run& run : runs(document, BlockUnit)) {
        const QVariant source = formatAt(document, run.range.start).property(BlockSource);
        if (source.typeId() != QMetaType::QString) continue;
        records.append(Record{run.range, run.value, source.toString(),
                              paragraphAlignment(document, run.range.start, Qt::AlignHCenter)});
    }
    if (records.isEmpty()) return;
    ScriptEvaluator& evaluator = session.consoleEvaluator;
    const ScriptVars vars = evaluator.vars;
    const ScriptFunctions functions = evaluator.functions;
    evaluator.run(QStringLiteral("clear"));
    QList<fb::Block> blocks;
    blocks.reserve(records.size());
    for (const Record& r : records)
        blocks.append(fb::makeBlock(r.source, r.id, r.align, evaluator, look, plots_));
    const int remembered = caret;
    QTextCursor cursor(&document);
    cursor.beginEditBlock();
    for (qsizetype k = records.size() - 1; k >= 0; --k) {
        const Range& range = records[k].range;
        if (range.end() > textLength(document)) continue;
        cursor.setPosition(range.start);
        cursor.setPosition(range.end(), QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        fb::writeBlock(cursor, blocks[k], false);
    }
    cursor.endEditBlock();
    ScriptVars missingVars;
    for (auto it = vars.begin(); it != vars.end(); ++it)
        if (!evaluator.vars.contains(it.key())) missingVars.insert(it.key(), it.value());
    if (!missingVars.isEmpty()) evaluator.restoreVars(missingVars);
    ScriptFunctions missingFunctions;
    for (auto it = functions.begin(); it != functions.end(); ++it)
        if (!evaluator.functions.contains(it.key())) missingFunctions.insert(it.key(), it.value());
    if (!missingFunctions.isEmpty()) evaluator.restoreFuncs(missingFunctions);
    systemEditDone();
    caret = std::min(remembered, textLength(document));
    if (hideFormulas() && hideCommandFrames) hideCommandFrames();
    saveConsoleState();
}

bool ConsoleWorkspace::restyle() {
    if (document.light() == look.light) return true;
    const ConsoleLook was{document.light()};
    const QList<std::pair<QColor, QColor>> colours{{was.label(), look.label()},
                                                   {was.secondary(), look.secondary()},
                                                   {was.red(), look.red()},
                                                   {was.teal(), look.teal()}};
    struct Recolour {
        int start, length;
        QColor colour;
        bool underline = false; // the underline's colour (a parse error's mark), not the text's
    };
    QList<Recolour> recolours;
    for (QTextBlock b = document.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat f = fragment.charFormat();
            if (!f.hasProperty(BlockUnit) && !f.hasProperty(LogIndex)) continue;
            if (f.isImageFormat()) {
                if (!document.isDrawing(f.toImageFormat().name())) return false;
                continue;
            }
            if (f.hasProperty(QTextFormat::TextUnderlineColor)) {
                const QColor u = f.underlineColor();
                for (const auto& [from, to] : colours)
                    if (u == from) {
                        recolours.append({fragment.position(), fragment.length(), to, true});
                        break;
                    }
            }
            if (!f.hasProperty(QTextFormat::ForegroundBrush)) continue;
            const QColor c = f.foreground().color();
            for (const auto& [from, to] : colours)
                if (c == from) {
                    recolours.append({fragment.position(), fragment.length(), to});
                    break;
                }
        }
    document.setLight(look.light);
    if (!recolours.isEmpty()) {
        QTextCursor cursor(&document);
        cursor.beginEditBlock();
        for (const Recolour& r : recolours) {
            cursor.setPosition(r.start);
            cursor.setPosition(r.start + r.length, QTextCursor::KeepAnchor);
            QTextCharFormat f;
            if (r.underline)
                f.setUnderlineColor(r.colour);
            else
                f.setForeground(r.colour);
            cursor.mergeCharFormat(f);
        }
        cursor.endEditBlock();
        systemEditDone();
    }
    // The views paint again; what they show is drawn in the new look as it is painted.
    if (auto* layout = document.documentLayout()) Q_EMIT layout->update();
    return true;
}

void ConsoleWorkspace::replayConsole() {
    session.consoleEvaluator.run(QStringLiteral("clear"));
    // Each entry is rendered where it stands; new entries go before the next entry that stands
    // somewhere, else at the end. Formula blocks and typed text stay as they are.
    QMap<qint64, Range> present;
    for (const Run& run : runs(document, LogIndex))
        if (!present.contains(run.value)) present.insert(run.value, withFinalLineFeed(document, run.range));
    QList<Range> all;
    for (const Run& run : runs(document, LogIndex))
        all.append(withFinalLineFeed(document, run.range));
    std::sort(all.begin(), all.end(), [](const Range& a, const Range& b) { return a.start > b.start; });
    QTextCursor cursor(&document);
    cursor.beginEditBlock();
    QMap<qint64, QTextCursor> anchors;
    for (const Range& r : all) {
        cursor.setPosition(r.start);
        cursor.setPosition(std::min(r.end(), textLength(document)), QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
    // The entries' places after the removal: cursors follow the insertions made before them.
    {
        int removedBefore = 0;
        QList<Range> ascending = all;
        std::reverse(ascending.begin(), ascending.end());
        QMap<int, int> placeOf; // start before removal -> start after
        for (const Range& r : ascending) {
            placeOf.insert(r.start, r.start - removedBefore);
            removedBefore += r.length;
        }
        for (auto it = present.begin(); it != present.end(); ++it) {
            QTextCursor anchor(&document);
            anchor.setPosition(std::min(placeOf.value(it.value().start), textLength(document)));
            anchors.insert(it.key(), anchor);
        }
    }
    const QStringList& commands = session.consoleCommands;
    for (qsizetype i = 0; i < commands.size(); ++i) {
        std::optional<int> at;
        for (qsizetype j = i; j < commands.size() && !at; ++j)
            if (anchors.contains(j)) at = anchors.value(j).position();
        QTextCursor writer(&document);
        writer.setPosition(at.value_or(textLength(document)));
        if (!at && writer.position() > 0 && characterAt(document, writer.position() - 1) != u'\n')
            writer.insertBlock(QTextBlockFormat(), QTextCharFormat());
        runConsoleLine(writer, commands[i], i);
    }
    cursor.endEditBlock();
    systemEditDone();
    saveConsoleState();
    caret = std::min(consoleLastCaret.value_or(0), textLength(document));
}

void ConsoleWorkspace::noteChange(int from, int added) {
    const int length = textLength(document);
    from = std::clamp(from, 0, length);
    int end = std::clamp(from + added, from, length);
    // Whole paragraphs, and the paragraph end before them: a paragraph's alignment is on every
    // character of it in the saved text, and Qt announces a new paragraph end without the rest of
    // the paragraph it gave another alignment.
    if (const QTextBlock first = document.findBlock(from); first.isValid())
        from = std::max(0, first.position() - 1);
    if (const QTextBlock last = document.findBlock(end); last.isValid())
        end = std::min(length, last.position() + last.length());
    // The characters after the change keep their distance from the end.
    const int tail = length - end;
    if (!changes_.changed) {
        changes_.changed = true;
        changes_.from = from;
        changes_.tail = tail;
        return;
    }
    changes_.from = std::min(changes_.from, from);
    changes_.tail = std::min(changes_.tail, tail);
}

std::optional<ConsoleTextEdit> ConsoleWorkspace::documentEdit(const ConsoleStore& store) const {
    // The store keeps this console's own saved state, whatever other consoles saved since.
    const ConsoleText& saved = store.saved(&session).log;
    const bool known =
        changes_.storeWrites == session.storeWrites() && changes_.imagesRevision == document.imagesRevision();
    if (!known) return consoletext::diff(saved, capture(document));
    if (!changes_.changed) return std::nullopt;
    const int length = textLength(document);
    const int from = std::clamp(changes_.from, 0, length);
    const int room = int(std::min<qsizetype>(length, saved.text.size())) - from;
    if (room < 0) return consoletext::diff(saved, capture(document));
    const int tail = std::clamp(changes_.tail, 0, room);
    return consoletext::diff(saved, from, saved.text.size() - tail,
                             capture(document, from, length - tail - from));
}

void ConsoleWorkspace::saveConsoleState() {
    session.lightAppearance = look.light;
    if (const ConsoleStore* store = session.store()) {
        const bool saved = session.saveConsoleState(documentEdit(*store));
        changes_ = Changes{false, 0, 0, saved ? session.storeWrites() : -1, document.imagesRevision()};
        if (!saved) session.consoleLog = capture(document);
        // Everything stays in the window and goes with the next save that can be made; the user
        // must know that a crash until then would lose it.
        if (const auto fault = session.untoldSaveFault())
            appendConsole(QStringLiteral("⚠︎ ") +
                              QCoreApplication::translate(
                                  "ConsolePanel", "The console could not be saved: %1. What you "
                                                  "enter stays here and is saved with the next change "
                                                  "that can be saved")
                                  .arg(*fault) +
                              QStringLiteral("\n"),
                          look.red());
        return;
    }
    session.consoleLog = capture(document);
    session.saveConsoleState();
}

void ConsoleWorkspace::takeStoredLines() {
    ConsoleStore* store = session.store();
    // A console not restored yet reads the store's state when it is.
    if (!store || !session.consoleRestored) return;
    // What the window holds goes into the store first, so the store's state holds it too.
    saveConsoleState();
    if (changes_.storeWrites != session.storeWrites()) return; // not saved: shown at the next start
    const std::optional<ConsoleTextEdit> edit =
        consoletext::diff(store->saved(&session).log, store->stored().log);
    session.adoptStored(*store);
    if (edit) {
        QTextCursor cursor(&document);
        cursor.setPosition(edit->at);
        cursor.setPosition(edit->at + edit->remove, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        insert(cursor, edit->insert);
        const int delta = int(edit->insert.text.size() - edit->remove);
        if (caret >= edit->at + edit->remove)
            caret += delta;
        else if (caret > edit->at)
            caret = int(edit->at);
    }
    blockCounter() = std::max({blockCounter(), session.blockCounter});
    session.blockCounter = blockCounter();
    systemEditDone();
    // The document is the saved one again.
    changes_ = Changes{false, 0, 0, session.storeWrites(), document.imagesRevision()};
}

void ConsoleWorkspace::systemEditDone() {
    // The undo stack holds the user's own edits only: undoing across a change the system made
    // would cut blocks apart.
    document.clearUndoRedoStacks();
}

// ---------------------------------------------------------------- hidden formulas

void ConsoleWorkspace::hideFrames() {
    if (textLength(document) == 0) return;
    struct Frame {
        Range range;
        qint64 id;
    };
    QList<Frame> frames;
    int position = 0;
    const int length = textLength(document);
    while (position < length) {
        const QTextCharFormat f = formatAt(document, position);
        if (!f.boolProperty(BlockFrame)) {
            ++position;
            continue;
        }
        int end = position + 1;
        while (end < length && formatAt(document, end).boolProperty(BlockFrame))
            ++end;
        if (const auto id = intProperty(f, BlockUnit))
            frames.append(Frame{Range{position, end - position}, *id});
        position = end;
    }
    if (frames.isEmpty()) return;
    QTextCursor cursor(&document);
    cursor.beginEditBlock();
    // From the last to the first: the earlier ranges stay where they are.
    for (qsizetype k = frames.size() - 1; k >= 0; --k) {
        const Range r = frames[k].range;
        session.hiddenFrames.insert(frames[k].id, capture(document, r.start, r.length));
        cursor.setPosition(r.start);
        cursor.setPosition(r.end(), QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        if (caret > r.start) caret = std::max(r.start, caret - r.length);
    }
    cursor.endEditBlock();
    systemEditDone();
    session.consoleLog = capture(document);
}

void ConsoleWorkspace::showFrames() {
    if (session.hiddenFrames.isEmpty()) return;
    // QMap walks its keys in ascending order.
    for (auto it = session.hiddenFrames.cbegin(); it != session.hiddenFrames.cend(); ++it) {
        const auto run = firstRun(document, BlockUnit, it.key());
        if (!run) continue;
        QTextCursor cursor(&document);
        cursor.setPosition(std::min(run->start, textLength(document)));
        consolerich::insert(cursor, it.value());
        if (caret >= run->start) caret += int(it.value().text.size());
    }
    session.hiddenFrames.clear();
    systemEditDone();
    session.consoleLog = capture(document);
}

// ---------------------------------------------------------------- log

Qt::Alignment ConsoleWorkspace::consoleAlignment(qsizetype index) const {
    const QString letter =
        index >= 0 && index < session.consoleAligns.size() ? session.consoleAligns[index] : QString();
    if (letter == QLatin1String("c")) return Qt::AlignHCenter;
    if (letter == QLatin1String("r")) return Qt::AlignRight;
    return Qt::AlignLeft;
}

namespace {

// One paragraph of a log entry as written into the document: an image or a text.
struct LogPiece {
    QImage image;
    QString text;
    QTextCharFormat format;
    QTextBlockFormat paragraph;
    bool hasParagraph = true;
    fb::Drawing drawing;                            // for an image: how to draw it in either look
    std::optional<SourceRange> mark = std::nullopt; // for a command as text: its parse error
};

// The image of the last plot command, linked to its graph window.
std::optional<LogPiece> plotPiece(const ScriptResult& answer, const ConsolePlotImages& plots,
                                  const ConsoleLook& look, Qt::Alignment align) {
    if (!answer.plot || !answer.plot->function || !plots.plotImage) return std::nullopt;
    const QString& expression = answer.plot->expression;
    const QImage plot = plots.plotImage(*answer.plot->function, expression, look);
    if (plot.isNull()) return std::nullopt;
    QTextCharFormat f;
    f.setAnchor(true);
    f.setAnchorHref(consoleplots::plotLink(expression));
    QTextBlockFormat P;
    P.setAlignment(align);
    return LogPiece{plot, {}, f, P, true, fb::plotDrawing(expression, plots)};
}

// Every character but the last carries the entry's index.
void tagWithIndex(QTextDocument& document, int start, int end, qsizetype index) {
    if (end - start < 2) return;
    QTextCursor tag(&document);
    tag.setPosition(start);
    tag.setPosition(end - 1, QTextCursor::KeepAnchor);
    QTextCharFormat mark;
    mark.setProperty(LogIndex, qint64(index));
    tag.mergeCharFormat(mark);
}

// A command run: its frame (or text), its formula, its result and its plot. With `hidden`
// formulas the formula stands for the command.
QList<LogPiece> commandPieces(ScriptEvaluator& evaluator, const ConsolePlotImages& plots,
                              const ConsoleLook& look, bool hidden, const QString& entry, qsizetype index,
                              Qt::Alignment align, const QTextBlockFormat& S) {
    QList<LogPiece> pieces;
    if (entry.size() > fb::kMaxCommandChars) {
        pieces.append(LogPiece{{}, fb::commandHead(entry), monoFormat(look.teal()), S, true, {}});
        pieces.append(
            LogPiece{{}, fb::commandTooLongText(entry.size()), monoFormat(look.red()), {}, false, {}});
        return pieces;
    }
    const ScriptResult answer = evaluator.interpret(entry);
    const QString result = resultText(answer);
    const bool error = answer.failed();
    const fb::CommandFormula shown = fb::commandFormula(entry, answer);
    const LatexWriter::NodePtr& tree = shown.tree;
    const QImage formula = tree ? fb::formulaImage(*tree, look) : QImage();
    const QString link = QStringLiteral("ostedit://%1").arg(index);
    auto linked = [&](QTextCharFormat f) {
        f.setAnchor(true);
        f.setAnchorHref(link);
        return f;
    };
    if (!(hidden && !formula.isNull())) {
        const auto mark = error ? answer.errorRange : std::nullopt;
        const QImage frame = fb::framedCommandImage(entry, look, mark);
        if (!frame.isNull()) {
            pieces.append(LogPiece{frame, {}, linked({}), S, true, fb::commandDrawing(entry, mark)});
        } else {
            QTextCharFormat f = linked(monoFormat(look.teal()));
            f.setUnderlineStyle(QTextCharFormat::DotLine);
            pieces.append(LogPiece{{}, entry, f, S, true, {}, mark});
        }
    }
    if (!formula.isNull()) {
        QTextBlockFormat S2;
        S2.setAlignment(align);
        if (hidden) S2.setTopMargin(14);
        pieces.append(LogPiece{
            formula, {}, hidden ? linked({}) : QTextCharFormat(), S2, true, fb::formulaDrawing(tree)});
    }
    if (!result.isEmpty() && (formula.isNull() || !shown.showsAnswer || error))
        pieces.append(LogPiece{{}, result, monoFormat(error ? look.red() : look.label()), {}, false, {}});
    if (auto plot = plotPiece(answer, plots, look, align)) pieces.append(*plot);
    return pieces;
}

} // namespace

void ConsoleWorkspace::runConsoleLine(QTextCursor& cursor, const QString& entry, qsizetype index) {
    const int start = cursor.position();
    const Qt::Alignment align = consoleAlignment(index);
    const QTextBlockFormat tail = cursor.blockFormat();
    QTextBlockFormat S;
    S.setAlignment(align);
    S.setTopMargin(14);
    QList<LogPiece> pieces;
    if (isNote(entry)) {
        QTextCharFormat f;
        f.setFont(consoleTextFont(13));
        f.setForeground(look.label());
        pieces.append(LogPiece{{}, noteText(entry), f, S, true, {}});
    } else {
        pieces =
            commandPieces(session.consoleEvaluator, plots_, look, hideFormulas(), entry, index, align, S);
    }
    for (const LogPiece& piece : pieces) {
        cursor.setBlockFormat(piece.hasParagraph ? piece.paragraph : QTextBlockFormat());
        if (!piece.image.isNull()) {
            QTextImageFormat f = fb::lineImageFormat(document, piece.image, {}, piece.drawing.key,
                                                     piece.drawing.draw, look.light);
            f.merge(piece.format);
            cursor.insertText(QString(QChar::ObjectReplacementCharacter), f);
        } else {
            for (const fb::TextPiece& text :
                 fb::markedCommandText(piece.text, piece.format, piece.mark, look.red()))
                cursor.insertText(text.text, text.format);
        }
        cursor.insertBlock(tail, monoFormat(look.label()));
    }
    tagWithIndex(document, start, cursor.position(), index);
}

QList<qsizetype> ConsoleWorkspace::harvestConsoleDocument() {
    const QStringList old = session.consoleCommands;
    QList<qsizetype> mapping(old.size(), -1);
    QStringList commands, aligns;
    QList<qsizetype> starts;
    for (const Run& run : runs(document, LogIndex)) {
        if (run.value < 0 || run.value >= old.size() || mapping[run.value] >= 0) continue;
        mapping[run.value] = commands.size();
        commands.append(old[run.value]);
        aligns.append(alignLetter(paragraphAlignment(document, run.range.start, Qt::AlignLeft)));
        starts.append(run.range.start);
    }
    if (commands.isEmpty()) {
        // Nothing of the log is in the document (a plain-text restore): the lists stay.
        for (qsizetype i = 0; i < mapping.size(); ++i)
            mapping[i] = i;
        return mapping;
    }
    // Entries the document does not show keep their place at the end, so a replay renders them.
    for (qsizetype i = 0; i < old.size(); ++i)
        if (mapping[i] < 0) {
            mapping[i] = commands.size();
            commands.append(old[i]);
            aligns.append(i < session.consoleAligns.size() ? session.consoleAligns[i] : QStringLiteral("l"));
        }
    // Renumber the document's entries to their new indexes.
    QTextCursor cursor(&document);
    cursor.beginEditBlock();
    for (const Run& run : runs(document, LogIndex)) {
        if (run.value < 0 || run.value >= mapping.size()) continue;
        cursor.setPosition(run.range.start);
        cursor.setPosition(run.range.end(), QTextCursor::KeepAnchor);
        QTextCharFormat mark;
        mark.setProperty(LogIndex, qint64(mapping[run.value]));
        cursor.mergeCharFormat(mark);
    }
    cursor.endEditBlock();
    systemEditDone();
    session.consoleCommands = commands;
    session.consoleAligns = aligns;
    session.consoleEntryStarts = starts;
    return mapping;
}

void ConsoleWorkspace::shiftLogIndexes(qsizetype from, qint64 delta) {
    QTextCursor cursor(&document);
    cursor.beginEditBlock();
    for (const Run& run : runs(document, LogIndex)) {
        if (run.value < from) continue;
        cursor.setPosition(run.range.start);
        cursor.setPosition(run.range.end(), QTextCursor::KeepAnchor);
        QTextCharFormat mark;
        mark.setProperty(LogIndex, run.value + delta);
        cursor.mergeCharFormat(mark);
    }
    cursor.endEditBlock();
}

void ConsoleWorkspace::submitConsoleEntry(const QString& text) {
    if (refusedAsTooLong(text)) return;
    QStringList& commands = session.consoleCommands;
    QStringList& aligns = session.consoleAligns;
    if (session.consoleEditIndex && *session.consoleEditIndex < commands.size()) {
        commands[*session.consoleEditIndex] = text;
        session.consoleEditIndex.reset();
        replayConsole();
    } else if (!consoleInsertIndex) {
        commands.append(text);
        while (aligns.size() < commands.size())
            aligns.append(QStringLiteral("l"));
        QTextCursor cursor(&document);
        cursor.beginEditBlock();
        cursor.movePosition(QTextCursor::End);
        if (cursor.position() > 0 && characterAt(document, cursor.position() - 1) != u'\n')
            cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
        runConsoleLine(cursor, text, commands.size() - 1);
        cursor.endEditBlock();
        systemEditDone();
        saveConsoleState();
    } else {
        const qsizetype p = std::clamp<qsizetype>(*consoleInsertIndex, 0, commands.size());
        shiftLogIndexes(p, 1);
        commands.insert(p, text);
        while (aligns.size() < p)
            aligns.append(QStringLiteral("l"));
        aligns.insert(p, p == 0 ? QStringLiteral("l") : aligns[p - 1]);
        consoleInsertIndex.reset();
        replayConsole();
        harvestConsoleDocument();
        if (p < session.consoleEntryStarts.size())
            consoleLastCaret = int(session.consoleEntryStarts[p]);
        else
            consoleLastCaret.reset();
    }
    session.consoleEditIndex.reset();
    prompt = QStringLiteral("›");
}

void ConsoleWorkspace::deleteConsoleCommand(qsizetype index) {
    if (index < 0 || index >= session.consoleCommands.size()) return;
    // The clicked entry itself goes, wherever the harvest puts it; never an equal one elsewhere.
    const QList<qsizetype> mapping = harvestConsoleDocument();
    const qsizetype at = index < mapping.size() ? mapping[index] : -1;
    if (at < 0 || at >= session.consoleCommands.size()) {
        replayConsole();
        return;
    }
    if (const auto run = firstRun(document, LogIndex, at)) {
        const Range extent = withFinalLineFeed(document, *run);
        QTextCursor cursor(&document);
        cursor.setPosition(extent.start);
        cursor.setPosition(extent.end(), QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
    shiftLogIndexes(at + 1, -1);
    session.consoleCommands.removeAt(at);
    if (at < session.consoleAligns.size()) session.consoleAligns.removeAt(at);
    session.consoleEditIndex.reset();
    prompt = QStringLiteral("›");
    replayConsole();
}

std::optional<QString> ConsoleWorkspace::startEditingConsoleCommand(qsizetype index) {
    if (index < 0 || index >= session.consoleCommands.size()) return std::nullopt;
    consoleInsertIndex.reset();
    session.consoleEditIndex = index;
    prompt = QStringLiteral("✎ %1").arg(index + 1);
    return session.consoleCommands[index];
}

std::optional<QString> ConsoleWorkspace::showLatex(qsizetype index) {
    if (index < 0 || index >= session.consoleCommands.size()) return std::nullopt;
    const QString entry = session.consoleCommands[index];
    const QString text = ScriptEvaluator::latexArg(entry).value_or(entry);
    if (const auto tree = LatexWriter::parse(text)) return LatexWriter::tex(*tree).s;
    appendConsole(QStringLiteral("⚠︎ ") +
                      QCoreApplication::translate("ConsolePanel", "cannot be converted to LaTeX") +
                      QStringLiteral("\n"),
                  look.red());
    return std::nullopt;
}

void ConsoleWorkspace::appendConsole(const QString& text, const QColor& color) {
    QTextCursor cursor(&document);
    cursor.movePosition(QTextCursor::End);
    cursor.setBlockFormat(QTextBlockFormat());
    cursor.insertText(text, monoFormat(color));
    systemEditDone();
}

void ConsoleWorkspace::consoleClearContext() {
    session.consoleEvaluator.run(QStringLiteral("clear"));
    appendConsole(QCoreApplication::translate("ConsolePanel", "— context cleared —") + QStringLiteral("\n"),
                  look.secondary());
    saveConsoleState();
}

void ConsoleWorkspace::consoleClearProject() {
    session.consoleEvaluator.run(QStringLiteral("clear"));
    session.consoleHistory.clear();
    session.consoleHistoryIdx = 0;
    session.consoleEditIndex.reset();
    consoleEditBlockID.reset();
    consoleInsertIndex.reset();
    // Everything goes, the log lists and hidden frames too, and the emptied state is saved at
    // once: a restart or the next skin change must not bring anything back.
    session.consoleCommands.clear();
    session.consoleAligns.clear();
    session.consoleEntryStarts.clear();
    session.hiddenFrames.clear();
    document.clear();
    session.consoleRestored = true;
    appendConsole(QCoreApplication::translate("ConsolePanel", "— project cleared —") + QStringLiteral("\n"),
                  look.secondary());
    caret = textLength(document);
    prompt = QStringLiteral("›");
    saveConsoleState();
    // The cleared text must not stay on disk in the journal until it is folded some day.
    if (ConsoleStore* store = session.store()) store->compact();
}

// ---------------------------------------------------------------- text view

bool ConsoleWorkspace::deleteBlock(qint64 id) {
    if (textLength(document) == 0) return false;
    const auto run = blockRange(id);
    if (!run) return false;
    // Only the block's own line feed goes with it, never a character of the text after it.
    const Range extent = withFinalLineFeed(document, *run);
    QTextCursor cursor(&document);
    cursor.setPosition(extent.start);
    cursor.setPosition(extent.end(), QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    systemEditDone();
    caret = std::min(textLength(document), extent.start);
    saveConsoleState();
    return true;
}

std::optional<QString> ConsoleWorkspace::editBlock(int index) {
    if (index < 0 || index >= textLength(document)) return std::nullopt;
    const QTextCharFormat f = formatAt(document, index);
    if (!f.hasProperty(BlockUnit) || f.property(BlockSource).typeId() != QMetaType::QString)
        return std::nullopt;
    consoleEditBlockID = f.property(BlockUnit).toLongLong();
    caret = index;
    prompt = QStringLiteral("✎");
    return f.stringProperty(BlockSource);
}

ConsoleWorkspace::Guard ConsoleWorkspace::shouldChangeText(int start, int length,
                                                           const QString& replacement) {
    const int total = textLength(document);
    if (replacement == QLatin1String("\n") && total > 0) {
        const QTextBlock paragraph = document.findBlock(std::min(start, total - 1));
        const QString line = ScriptEvaluator::trimHorizontal(paragraph.text());
        if (line.startsWith(u'!') &&
            !touchesProtected(document, paragraph.position(), paragraph.length() - 1)) {
            const QString command = ScriptEvaluator::trimHorizontal(line.mid(1));
            if (!command.isEmpty() && command.size() > fb::kMaxCommandChars) {
                // The pasted line stays as the text it is; only the message follows it.
                caret = std::min(total, paragraph.position() + paragraph.length());
                refusedAsTooLong(command);
                return Guard::TookOver;
            }
            if (!command.isEmpty()) {
                const int at = paragraph.position();
                QTextCursor cursor(&document);
                cursor.setPosition(at);
                cursor.setPosition(std::min(total, at + paragraph.length()), QTextCursor::KeepAnchor);
                cursor.removeSelectedText();
                caret = at;
                insertFormulaBlock(command, at);
                saveConsoleState();
                return Guard::TookOver;
            }
        }
    }
    auto refuse = [this] {
        if (beep) beep();
        return Guard::Refuse;
    };
    if (length > 0) return touchesProtected(document, start, length) ? refuse() : Guard::Allow;
    for (Property p : {BlockUnit, LogIndex}) {
        if (start < 1 || start >= total) break;
        const auto before = intProperty(formatAt(document, start - 1), p);
        const auto after = intProperty(formatAt(document, start), p);
        if (before && after && *before == *after) return refuse();
    }
    return Guard::Allow;
}

void ConsoleWorkspace::stripMarks(int start, int length) {
    const int end = std::min(start + length, textLength(document));
    QTextCursor cursor(&document);
    cursor.joinPreviousEditBlock();
    for (int p = std::max(0, start); p < end; ++p) {
        QTextCharFormat f = formatAt(document, p);
        bool marked = false;
        for (int property : kMarks)
            if (f.hasProperty(property)) {
                f.clearProperty(property);
                marked = true;
            }
        if (f.isAnchor() && f.anchorHref().startsWith(QLatin1String("ost"))) {
            f.clearProperty(QTextFormat::IsAnchor);
            f.clearProperty(QTextFormat::AnchorHref);
            marked = true;
        }
        if (!marked) continue;
        cursor.setPosition(p);
        cursor.setPosition(p + 1, QTextCursor::KeepAnchor);
        cursor.setCharFormat(f);
    }
    cursor.endEditBlock();
}

} // namespace tovrika
