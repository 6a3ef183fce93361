#include "calculator/console/ConsoleSession.h"
#include "platform/Defaults.h"
#include "platform/Log.h"

#include <QTextBoundaryFinder>
#include <QVariantList>
#include <QVariantMap>

namespace tovrika {
namespace {

QVariantList toList(const QStringList& items) {
    QVariantList out;
    for (const QString& s : items)
        out.append(s);
    return out;
}

std::optional<QStringList> stringList(const QVariant& v) {
    if (v.typeId() != QMetaType::QVariantList) return std::nullopt;
    QStringList out;
    for (const QVariant& item : v.toList()) {
        if (item.typeId() != QMetaType::QString) return std::nullopt;
        out.append(item.toString());
    }
    return out;
}

} // namespace

QString lastGraphemes(const QString& text, qsizetype n) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.toEnd();
    qsizetype count = 0;
    while (count < n && finder.toPreviousBoundary() >= 0)
        ++count;
    return count < n ? text : text.mid(finder.position());
}

// What a session saved while the store's folder could not be used: the state it started from and
// the state it saved last, as the store's snapshots hold them.
constexpr const char* kUnsavedBaseKey = "calcConsoleUnsavedBase";
constexpr const char* kUnsavedKey = "calcConsoleUnsaved";

std::optional<QString> ConsoleSession::unusableStoreFolder() const {
    if (!store_ || store_->usable()) return std::nullopt;
    return store_->folder();
}

bool ConsoleSession::hideFormulas() const {
    const QVariant v = defaults_.object("calcConsoleHideFormulas");
    return v.typeId() == QMetaType::Bool && v.toBool();
}

ConsoleSession::~ConsoleSession() {
    if (store_) store_->release(this);
}

void ConsoleSession::useStore(std::shared_ptr<ConsoleStore> store) {
    if (store_) store_->release(this);
    store_ = std::move(store);
    if (store_) store_->load();
}

ConsoleState ConsoleSession::storedFields() const {
    ConsoleState s;
    s.vars = consoleEvaluator.vars;
    s.vars.remove(QStringLiteral("pi"));
    s.vars.remove(QStringLiteral("e"));
    s.funcs = consoleEvaluator.functions;
    s.hiddenFrames = hiddenFrames;
    s.history = consoleHistory.mid(std::max<qsizetype>(0, consoleHistory.size() - kMaxHistory));
    s.commands = consoleCommands;
    s.aligns = consoleAligns;
    s.light = lightAppearance;
    s.entered = blockTimes;
    return s;
}

void ConsoleSession::saveSmallKeys() {
    const ConsoleState s = storedFields();
    defaults_.set("calcConsoleHistory", toList(s.history));
    QVariantMap vars;
    for (auto it = s.vars.begin(); it != s.vars.end(); ++it)
        vars.insert(it.key(), it.value());
    defaults_.set("calcConsoleVars", vars);
    QVariantMap funcs;
    for (auto it = s.funcs.begin(); it != s.funcs.end(); ++it)
        funcs.insert(it.key(), it.value());
    defaults_.set("calcConsoleFuncs", funcs);
    defaults_.set("calcConsoleLogLight", lightAppearance);
    defaults_.set("calcConsoleLogFormat", qlonglong(kLogFormat));
    defaults_.set("calcConsoleLog", lastGraphemes(consoleLog.text, kPlainTextTail));
    // The log lists go with the document, so a restart can still harvest and replay its entries.
    defaults_.set("calcConsoleCommands", toList(consoleCommands));
    defaults_.set("calcConsoleAligns", toList(consoleAligns));
}

void ConsoleSession::saveConsoleState() {
    if (store()) {
        saveConsoleState(consoletext::diff(store_->saved(this).log, consoleLog));
        return;
    }
    const std::optional<ConsoleText> kept =
        unusableStoreFolder() ? std::optional<ConsoleText>(keepForTheStore()) : std::nullopt;
    saveSmallKeys();
    ConsoleDocument doc;
    doc.log = kept.value_or(consoleLog);
    const QByteArray archive = consoledoc::encode(doc);
    if (archive.size() <= kMaxSavedDocumentBytes)
        defaults_.set("calcConsoleDoc", archive);
    else
        defaults_.remove("calcConsoleDoc");
    // Our own document form replaces the rich-text copy; an old one must not outlive the document.
    defaults_.remove("calcConsoleLogRTFD");
    if (hiddenFrames.isEmpty())
        defaults_.remove("calcConsoleHiddenFrames");
    else
        defaults_.set("calcConsoleHiddenFrames", consoledoc::encodeFrames(hiddenFrames));
}

bool ConsoleSession::saveConsoleState(const std::optional<ConsoleTextEdit>& edit) {
    ConsoleStore* s = store();
    if (!s) return false;
    ++storeWrites_;
    const Result<bool> result = s->save(storedFields(), edit, this);
    const bool saved = result.ok();
    if (saved) {
        saveFault_.clear();
        saveFaultTold_ = false;
    } else if (result.error().message != ConsoleStore::busyError()) {
        saveFault_ = result.error().message;
    }
    if (saved) {
        consoleLog = s->saved(this).log;
        // The store holds the document now: the older keys would only bring back an old one.
        for (const char* key : {"calcConsoleDoc", "calcConsoleLogRTFD", "calcConsoleHiddenFrames",
                                kUnsavedBaseKey, kUnsavedKey})
            if (!keptForTheStore_ && defaults_.object(key).isValid()) defaults_.remove(key);
    } else if (edit) {
        ConsoleText log = s->saved(this).log;
        if (consoletext::apply(log, *edit)) consoleLog = log;
    }
    saveSmallKeys();
    return saved;
}

std::optional<QString> ConsoleSession::untoldSaveFault() {
    if (saveFault_.isEmpty() || saveFaultTold_) return std::nullopt;
    saveFaultTold_ = true;
    return saveFault_;
}

namespace {

// A block of the document with what it weighs in the kept state.
struct KeptBlock {
    qint64 id = 0;
    qsizetype start = 0;
    qsizetype end = 0; // with its final line feed
    qint64 bytes = 0;
    QString source;
};

QList<KeptBlock> keptBlocks(const ConsoleState& state, const QSet<qint64>& base) {
    QList<KeptBlock> out;
    const ConsoleText& log = state.log;
    for (const ConsoleSpan& span : log.spans) {
        if (!span.blockUnit || base.contains(*span.blockUnit)) continue;
        if (!out.isEmpty() && out.last().id == *span.blockUnit && out.last().end == span.start) {
            out.last().end = span.start + span.length;
            continue;
        }
        out.append(
            {*span.blockUnit, span.start, span.start + span.length, 0, span.blockSource.value_or(QString())});
    }
    for (KeptBlock& b : out) {
        if (b.end < log.text.size() && log.text[b.end] == u'\n') ++b.end;
        b.bytes = 6 * (b.end - b.start);
        for (const ConsoleImage& image : log.images)
            if (image.position >= b.start && image.position < b.end) b.bytes += 4 * image.png.size() / 3;
        if (const auto frame = state.hiddenFrames.constFind(b.id); frame != state.hiddenFrames.constEnd())
            b.bytes += 6 * frame->text.size();
    }
    return out;
}

// The state without its largest new blocks until its encoding takes at most `room` bytes; the
// commands of the blocks left out, in the document's order.
QStringList dropLargestBlocks(ConsoleState& state, const QSet<qint64>& base, qsizetype room,
                              QByteArray& bytes) {
    QList<KeptBlock> dropped;
    while (bytes.size() > room) {
        QList<KeptBlock> blocks = keptBlocks(state, base);
        if (blocks.isEmpty()) break;
        std::stable_sort(blocks.begin(), blocks.end(),
                         [](const KeptBlock& a, const KeptBlock& b) { return a.bytes > b.bytes; });
        // As many at once as the estimate says, so a state of many large blocks is encoded a few times.
        QList<KeptBlock> now;
        for (qint64 freed = 0; !blocks.isEmpty() && (now.isEmpty() || freed < bytes.size() - room);) {
            freed += blocks.first().bytes;
            now.append(blocks.takeFirst());
        }
        std::sort(now.begin(), now.end(),
                  [](const KeptBlock& a, const KeptBlock& b) { return a.start > b.start; });
        for (const KeptBlock& b : now) {
            consoletext::apply(state.log, ConsoleTextEdit{b.start, b.end - b.start, {}});
            state.hiddenFrames.remove(b.id);
        }
        dropped << now;
        bytes = consolestore::encodeState(state);
    }
    std::sort(dropped.begin(), dropped.end(),
              [](const KeptBlock& a, const KeptBlock& b) { return a.id < b.id; });
    QStringList out;
    for (const KeptBlock& b : dropped)
        out.append(b.source);
    return out;
}

} // namespace

ConsoleText ConsoleSession::keepForTheStore() {
    ConsoleState now = storedFields();
    now.log = consoleLog;
    // The base is written once: later sessions that cannot use the folder either go on from
    // the defaults, so the first one's start is where all of them began.
    QVariant base = defaults_.object(kUnsavedBaseKey);
    if (base.typeId() != QMetaType::QByteArray) {
        base = consolestore::encodeState(restoredFromDefaults_.value_or(ConsoleState{}));
        defaults_.set(kUnsavedBaseKey, base);
    }
    if (!keptBaseIds_) {
        const auto decoded = consolestore::decodeState(base.toByteArray());
        keptBaseIds_ = decoded ? consolestore::blockIds(*decoded) : QSet<qint64>();
    }
    // What does not fit is left out, largest first, so the rest is kept: over the preferences'
    // bound none of it would be.
    QByteArray bytes = consolestore::encodeState(now);
    notKept_ =
        dropLargestBlocks(now, *keptBaseIds_, kMaxKeptForStoreBytes - base.toByteArray().size(), bytes);
    defaults_.set(kUnsavedKey, bytes);
    if (defaults_.object(kUnsavedKey) != QVariant(bytes)) {
        // The preferences refused it all the same: nothing of this session is kept there.
        platform::logOnce(
            QStringLiteral("console-unsaved"),
            QStringLiteral("Tovrika console: the preferences did not take the lines kept for %1")
                .arg(store_->folder()));
        for (const KeptBlock& b : keptBlocks(now, *keptBaseIds_))
            notKept_.append(b.source);
        nothingKept_ = true;
    } else {
        nothingKept_ = false;
    }
    return now.log;
}

void ConsoleSession::handOverToTheStore(ConsoleStore& store) {
    const QVariant kept = defaults_.object(kUnsavedKey);
    if (kept.typeId() != QMetaType::QByteArray) return;
    const auto now = consolestore::decodeState(kept.toByteArray());
    if (!now) platform::log(QStringLiteral("Tovrika console: the lines kept in the preferences do not read"));
    const QVariant baseKey = defaults_.object(kUnsavedBaseKey);
    // Without its base every line of it is new: some may come twice, none is lost.
    const auto base = baseKey.typeId() == QMetaType::QByteArray
                          ? consolestore::decodeState(baseKey.toByteArray())
                          : std::nullopt;
    if (now && !store.takeOver(base.value_or(ConsoleState{}), *now)) {
        keptForTheStore_ = true; // tried again at the next start
        return;
    }
    for (const char* key : {kUnsavedBaseKey, kUnsavedKey, "calcConsoleDoc", "calcConsoleHiddenFrames"})
        defaults_.remove(key);
}

void ConsoleSession::adoptStored(ConsoleStore& store) {
    store.adopt(this);
    const ConsoleState& state = store.saved(this);
    consoleHistory = state.history;
    consoleHistoryIdx = consoleHistory.size();
    consoleCommands = state.commands;
    consoleAligns = state.aligns;
    consoleEvaluator.restoreVars(state.vars);
    consoleEvaluator.restoreFuncs(state.funcs);
    hiddenFrames = state.hiddenFrames;
    consoleLog = state.log;
    blockCounter = std::max(blockCounter, consoleLog.largestBlockId());
    // The times of blocks the document no longer has go.
    const QSet<qint64> shown = consolestore::blockIds(state);
    blockTimes.clear();
    for (auto it = state.entered.begin(); it != state.entered.end(); ++it)
        if (shown.contains(it.key())) blockTimes.insert(it.key(), it.value());
}

void ConsoleSession::restoreConsoleState() {
    if (ConsoleStore* s = store(); s && s->load()) {
        handOverToTheStore(*s);
        // The folder's state, with what other copies of the program saved: this console shows it now.
        adoptStored(*s);
        return;
    }
    restoreFromDefaults();
    // What a session that cannot use the store's folder started from (ConsoleSession::keepForTheStore).
    restoredFromDefaults_ = storedFields();
    restoredFromDefaults_->log = consoleLog;
}

void ConsoleSession::restoreFromDefaults() {
    if (const auto history = stringList(defaults_.object("calcConsoleHistory"))) {
        consoleHistory = *history;
        consoleHistoryIdx = consoleHistory.size();
    }
    if (const auto commands = stringList(defaults_.object("calcConsoleCommands")))
        consoleCommands = *commands;
    if (const auto aligns = stringList(defaults_.object("calcConsoleAligns"))) consoleAligns = *aligns;
    const QVariant vars = defaults_.object("calcConsoleVars");
    if (vars.typeId() == QMetaType::QVariantMap) {
        ScriptVars restored;
        const QVariantMap map = vars.toMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            if (it.value().typeId() == QMetaType::Double || it.value().typeId() == QMetaType::LongLong)
                restored.insert(it.key(), it.value().toDouble());
        consoleEvaluator.restoreVars(restored);
    }
    const QVariant funcs = defaults_.object("calcConsoleFuncs");
    if (funcs.typeId() == QMetaType::QVariantMap) {
        ScriptFunctions restored;
        const QVariantMap map = funcs.toMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            if (it.value().typeId() == QMetaType::QString) restored.insert(it.key(), it.value().toString());
        consoleEvaluator.restoreFuncs(restored);
    }
    const QVariant frames = defaults_.object("calcConsoleHiddenFrames");
    if (frames.typeId() == QMetaType::QByteArray)
        if (auto decoded = consoledoc::decodeFrames(frames.toByteArray())) hiddenFrames = *decoded;
    const QVariant doc = defaults_.object("calcConsoleDoc");
    if (doc.typeId() == QMetaType::QByteArray) {
        if (auto decoded = consoledoc::decode(doc.toByteArray())) {
            consoleLog = decoded->log;
            blockCounter = std::max(blockCounter, consoleLog.largestBlockId());
            return;
        }
    }
    const QVariant plain = defaults_.object("calcConsoleLog");
    if (plain.typeId() == QMetaType::QString && !plain.toString().isEmpty()) {
        consoleLog = ConsoleText{plain.toString(), {}, {}};
        consoledoc::reattachPlotLinks(consoleLog, consoleEvaluator);
    }
}

Result<bool> ConsoleSession::saveConsoleDocument(const QString& path) {
    ConsoleDocument doc;
    doc.log = consoleLog;
    for (auto it = consoleEvaluator.vars.begin(); it != consoleEvaluator.vars.end(); ++it)
        if (it.key() != QLatin1String("pi") && it.key() != QLatin1String("e"))
            doc.vars.insert(it.key(), it.value());
    doc.funcs = consoleEvaluator.functions;
    doc.hiddenFrames = hiddenFrames;
    auto written = consoledoc::writeFileAtomically(path, consoledoc::encode(doc));
    if (written) consoleDocumentURL = path;
    return written;
}

std::optional<Result<bool>> ConsoleSession::consoleQuickSave() {
    if (!consoleDocumentURL) return std::nullopt;
    return saveConsoleDocument(*consoleDocumentURL);
}

Result<bool> ConsoleSession::consoleImport(const QString& path) {
    auto read = consoledoc::readFile(path);
    if (!read) return read.error();
    ConsoleDocument& doc = *read;
    consoleEvaluator.run(QStringLiteral("clear"));
    consoleEvaluator.restoreVars(doc.vars);
    consoleEvaluator.restoreFuncs(doc.funcs);
    hiddenFrames = doc.hiddenFrames;
    consoleHistory.clear();
    consoleHistoryIdx = 0;
    consoleEditIndex.reset();
    consoleLog = doc.log;
    // The old log lists describe the old document: kept, the next replay would bring it back.
    consoleCommands.clear();
    consoleAligns.clear();
    consoleEntryStarts.clear();
    blockCounter = std::max(blockCounter, consoleLog.largestBlockId());
    consoleRestored = true;
    consoleDocumentURL = path;
    saveConsoleState();
    return true;
}

Result<bool> ConsoleSession::exportMarkdown(const QString& path, const QDateTime& when) const {
    return consoledoc::writeFileAtomically(
        path,
        consoledoc::markdownSnapshot(consoleLog, consoleEvaluator.vars, consoleEvaluator.functions, when)
            .toUtf8());
}

} // namespace tovrika
