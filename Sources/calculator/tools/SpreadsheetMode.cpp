#include "calculator/tools/SpreadsheetMode.h"

#include "app/Localization.h"
#include "calculator/tools/SpreadsheetBridge.h"
#include "calculator/tools/ToolModes.h"
#include "calculator/window/CalculatorWindowController.h"
#include "calculator/window/CalculatorWindowServices.h"
#include "calculator/window/ModeBuilderTable.h"
#include "platform/Bundle.h"
#include "platform/Log.h"
#include "platform/Paths.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedLayout>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

namespace tovrika {

namespace {

QWebEngineScript script(const QString& name, const QString& source) {
    QWebEngineScript s;
    s.setName(name);
    s.setSourceCode(source);
    s.setInjectionPoint(QWebEngineScript::DocumentCreation);
    s.setWorldId(QWebEngineScript::MainWorld);
    s.setRunsOnSubFrames(false);
    return s;
}

// The page posts to window.webkit.messageHandlers.bridge; behind it sits the web channel's
// "bridge" object. Messages posted before the channel is up wait for it.
const char* bridgeSource = R"JS(
(function () {
  var queue = [], target = null;
  window.webkit = window.webkit || {};
  window.webkit.messageHandlers = window.webkit.messageHandlers || {};
  window.webkit.messageHandlers.bridge = { postMessage: function (m) { if (target) target.postMessage(m); else queue.push(m); } };
  function connect() {
    new QWebChannel(qt.webChannelTransport, function (channel) {
      target = channel.objects.bridge;
      queue.splice(0).forEach(function (m) { target.postMessage(m); });
    });
  }
  if (window.qt && qt.webChannelTransport) connect();
  else document.addEventListener('DOMContentLoaded', connect);
})();
)JS";

// Refuses every request of the page except its own files: the page has no business with the
// network or with the user's other files.
class SpreadsheetRequestGuard : public QWebEngineUrlRequestInterceptor {
public:
    SpreadsheetRequestGuard(const QString& folder, QObject* parent)
        : QWebEngineUrlRequestInterceptor(parent), folder_(QFileInfo(folder).canonicalFilePath()) {}
    void interceptRequest(QWebEngineUrlRequestInfo& info) override {
        if (!SpreadsheetBridge::pageMayLoad(info.requestUrl(), folder_)) info.block(true);
    }

private:
    QString folder_;
};

// Files reach the page only through the mode's own open panel, never through a chooser the page
// opens itself.
class SpreadsheetPage : public QWebEnginePage {
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    QStringList chooseFiles(FileSelectionMode, const QStringList&, const QStringList&) override { return {}; }
};

// Asks the page to end in order. Before its own scripts have run it has nothing to end, and is
// told not to show anything should they run still.
const char* endSource =
    "window.spreadsheetEnd ? window.spreadsheetEnd() : (window.spreadsheetEnding = true, false)";

// A page that answers nothing at quit is not waited for longer: the program is going.
constexpr int quitWaitMs = 3000;

QString webChannelSource() {
    QFile f(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// What a command is to the field of a cell being edited, or to a page that has not started.
QWebEnginePage::WebAction fieldAction(const QString& name) {
    static const QHash<QString, QWebEnginePage::WebAction> actions = {
        {QStringLiteral("undo"), QWebEnginePage::Undo},
        {QStringLiteral("redo"), QWebEnginePage::Redo},
        {QStringLiteral("cut"), QWebEnginePage::Cut},
        {QStringLiteral("copy"), QWebEnginePage::Copy},
        {QStringLiteral("paste"), QWebEnginePage::Paste},
        {QStringLiteral("selectAll"), QWebEnginePage::SelectAll}};
    return actions.value(name, QWebEnginePage::NoWebAction);
}

} // namespace

bool SpreadsheetView::event(QEvent* e) {
    // The page's own part passes on what it does not take: an edit key taken here goes to the page
    // instead of the window's shortcut.
    if (e->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(e);
        for (const auto standard : {QKeySequence::Undo, QKeySequence::Redo, QKeySequence::Cut,
                                    QKeySequence::Copy, QKeySequence::Paste, QKeySequence::SelectAll})
            if (key->matches(standard)) {
                e->accept();
                return true;
            }
    }
    return QWebEngineView::event(e);
}

void SpreadsheetView::command(const QString& name) {
    const QString text = name == QLatin1String("paste") ? QGuiApplication::clipboard()->text() : QString();
    QPointer<SpreadsheetView> self(this);
    page()->runJavaScript(SpreadsheetBridge::commandScript(name, text), [self, name](const QVariant& answer) {
        if (!self) return;
        const QVariantMap done = answer.toMap();
        if (done.value(QStringLiteral("field")).toBool())
            self->triggerPageAction(fieldAction(name));
        else if (done.contains(QStringLiteral("copied")))
            QGuiApplication::clipboard()->setText(done.value(QStringLiteral("copied")).toString());
    });
}

SpreadsheetBridgeObject::SpreadsheetBridgeObject(CalculatorWindowController* target, ToolDialogs& dialogs,
                                                 QObject* parent)
    : QObject(parent), target_(target), dialogs_(dialogs) {}

void SpreadsheetBridgeObject::postMessage(const QVariant& message) {
    const auto request = SpreadsheetBridge::parse(message);
    if (request && request->action == SpreadsheetRequest::Action::ended) {
        Q_EMIT ended();
        return;
    }
    if (!target_) return;
    SpreadsheetState::of(*target_, dialogs_).handleMessage(message);
}

SpreadsheetState& SpreadsheetState::of(CalculatorWindowController& window, ToolDialogs& dialogs) {
    if (auto* s = window.findChild<SpreadsheetState*>(QString(), Qt::FindDirectChildrenOnly)) return *s;
    return *new SpreadsheetState(window, dialogs);
}

SpreadsheetState::SpreadsheetState(CalculatorWindowController& window, ToolDialogs& dialogs)
    : QObject(&window), window_(window), dialogs_(dialogs) {
    connect(&window, &CalculatorWindowController::skinApplied, this, [this](bool light) {
        if (tableWeb_) tableWeb_->page()->runJavaScript(SpreadsheetBridge::skinScript(light));
    });
}

SpreadsheetPages& SpreadsheetPages::instance() {
    // One profile per process: its storage folder takes one user at a time.
    static QPointer<SpreadsheetPages> pages;
    if (!pages) pages = new SpreadsheetPages;
    return *pages;
}

// Whether the engine can keep its storage in `folder`: every folder there takes a new file and
// every file opens for writing. A folder not made yet is made by the engine.
static bool storageWritable(const QString& folder) {
    if (!QFileInfo::exists(folder)) return true;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    QStringList folders{folder};
    while (it.hasNext()) {
        const QString path = it.next();
        if (it.fileInfo().isDir()) {
            folders << path;
            continue;
        }
        QFile file(path);
        if (!file.open(QIODevice::ReadWrite)) return false;
    }
    for (const QString& dir : folders) {
        QTemporaryFile probe(dir + QStringLiteral("/.probe-XXXXXX"));
        if (!probe.open()) return false;
    }
    return true;
}

QString SpreadsheetPages::storageFor(const QString& kept) {
    if (storageWritable(kept)) return kept;
    copy_ = std::make_unique<QTemporaryDir>();
    // Without a copy the pages say that they keep nothing.
    if (!copy_->isValid()) return kept;
    readOnly_ = kept;
    QDirIterator it(kept, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next(), to = copy_->filePath(QDir(kept).relativeFilePath(path));
        if (it.fileInfo().isDir()) {
            QDir().mkpath(to);
        } else if (QFile::copy(path, to)) {
            // The copy keeps the original's permissions; the engine writes in it.
            QFile::setPermissions(to, QFile::permissions(to) | QFile::ReadOwner | QFile::WriteOwner);
        }
    }
    platform::log(QStringLiteral("Tovrika Spreadsheet: %1 cannot be written; the pages use a copy in %2")
                      .arg(kept, copy_->path()));
    return copy_->path();
}

SpreadsheetPages::SpreadsheetPages()
    : QObject(qApp), profile_(new QWebEngineProfile(QStringLiteral("spreadsheet"))) {
    profile_->setPersistentStoragePath(
        storageFor(platform::Paths::applicationData() + QStringLiteral("/spreadsheet")));
    profile_->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    QWebEngineSettings* settings = profile_->settings();
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    // The page is a file and loads its neighbouring scripts as files; which files it may
    // reach is up to SpreadsheetRequestGuard.
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    settings->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    // Windows still open at quit may never be deleted, so their pages end here.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &SpreadsheetPages::endAll);
}

SpreadsheetPages::~SpreadsheetPages() {
    qDeleteAll(findChildren<QWebEnginePage*>(QString(), Qt::FindDirectChildrenOnly));
    delete profile_;
}

void SpreadsheetPages::adopt(QWebEnginePage* page, QWebEngineView* view, SpreadsheetBridgeObject* bridge) {
    page->setParent(this);
    phases_.insert(page, Phase::shown);
    connect(page, &QObject::destroyed, this, [this, page] { phases_.remove(page); });
    connect(bridge, &SpreadsheetBridgeObject::ended, this, [this, page] { hasEnded(page); });
    QPointer<QWebEnginePage> weak(page);
    connect(view, &QObject::destroyed, this, [this, weak] {
        if (weak) end(weak);
    });
}

void SpreadsheetPages::end(QWebEnginePage* page) {
    const Phase phase = phases_.value(page);
    if (phase == Phase::ended) {
        if (!QWebEngineView::forPage(page)) page->deleteLater();
        return;
    }
    if (phase == Phase::ending) return;
    phases_[page] = Phase::ending;
    QPointer<QWebEnginePage> weak(page);
    page->runJavaScript(QString::fromLatin1(endSource), [this, weak](const QVariant& answer) {
        if (weak && answer.typeId() == QMetaType::Bool && !answer.toBool()) hasEnded(weak);
    });
    // A page still in its view is waited for by endAll; one without is let go once it hangs.
    QTimer::singleShot(endWait_, page, [page] {
        if (!QWebEngineView::forPage(page)) page->deleteLater();
    });
}

void SpreadsheetPages::hasEnded(QWebEnginePage* page) {
    if (!phases_.contains(page)) return;
    phases_[page] = Phase::ended;
    if (!QWebEngineView::forPage(page)) page->deleteLater();
    if (quitting_ && !phases_.values().contains(Phase::ending)) quitting_->quit();
}

void SpreadsheetPages::endAll() {
    for (QWebEnginePage* page : phases_.keys())
        end(page);
    if (!phases_.values().contains(Phase::ending)) return;
    QEventLoop loop;
    quitting_ = &loop;
    QTimer::singleShot(quitWaitMs, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    quitting_ = nullptr;
}

void SpreadsheetState::buildBody(QWidget* body) {
    auto* view = new SpreadsheetView;
    view->setObjectName(QStringLiteral("tableWeb"));
    SpreadsheetPages& pages = SpreadsheetPages::instance();
    auto* page = new SpreadsheetPage(pages.profile(), &pages);
    page->setBackgroundColor(Qt::transparent);
    auto* channel = new QWebChannel(page);
    auto* bridge = new SpreadsheetBridgeObject(&window_, dialogs_, channel);
    channel->registerObject(QStringLiteral("bridge"), bridge);
    page->setWebChannel(channel);
    page->scripts().insert(script(QStringLiteral("qwebchannel"), webChannelSource()));
    page->scripts().insert(script(QStringLiteral("bridge"), QString::fromUtf8(bridgeSource)));
    if (!pages.readOnlyFolder().isEmpty())
        page->scripts().insert(
            script(QStringLiteral("readOnly"), SpreadsheetBridge::readOnlyScript(pages.readOnlyFolder())));
    page->scripts().insert(
        script(QStringLiteral("language"), SpreadsheetBridge::languageScript(Localization::interfaceLanguage(
                                               &window_.windows().platformServices().defaults))));
    view->setPage(page);
    pages.adopt(page, view, bridge);
    tableWeb_ = view;

    // Without the program's bundle the page's files are not found.
    const platform::Bundle* bundle = window_.windows().platformServices().bundle;
    const QString resources = bundle ? bundle->resourcesPath() : QString();
    const QString index = resources + QStringLiteral("/spreadsheet/index.html");
    page->setUrlRequestInterceptor(
        new SpreadsheetRequestGuard(resources + QStringLiteral("/spreadsheet"), page));
    if (resources.isEmpty() || !QFileInfo(index).isFile()) {
        body->layout()->addWidget(view);
        auto* missing = new QLabel(tr("Spreadsheet assets not found"), view);
        missing->setObjectName(QStringLiteral("tableMissing"));
        missing->setForegroundRole(QPalette::PlaceholderText);
        missing->setAlignment(Qt::AlignCenter);
        view->hide();
        body->layout()->addWidget(missing);
        missing->setParent(body);
        return;
    }
    addLoadingNotice(body, view);
    // Once the page has run its scripts it gets the current skin.
    QPointer<CalculatorWindowController> self(&window_);
    connect(view, &QWebEngineView::loadFinished, this, [self](bool) {
        if (self) self->applyCalculatorSkin(false);
    });
    addStoppedNotice(body, view, QUrl::fromLocalFile(index));
    view->load(QUrl::fromLocalFile(index));
}

void SpreadsheetState::addLoadingNotice(QWidget* body, QWebEngineView* view) {
    auto* frame = new QWidget;
    frame->setObjectName(QStringLiteral("tableFrame"));
    auto* stack = new QStackedLayout(frame);
    stack->setStackingMode(QStackedLayout::StackAll);
    stack->setContentsMargins(0, 0, 0, 0);
    auto* loading = new QWidget;
    loading->setObjectName(QStringLiteral("tableLoading"));
    auto* column = new QVBoxLayout(loading);
    auto* note = new QLabel(tr("Loading the spreadsheet…"));
    note->setObjectName(QStringLiteral("tableLoadingText"));
    note->setAlignment(Qt::AlignCenter);
    auto* busy = new QProgressBar;
    busy->setRange(0, 0); // moves without a measure of its own
    busy->setTextVisible(false);
    busy->setFixedWidth(180);
    column->addStretch(1);
    column->addWidget(note);
    column->addWidget(busy, 0, Qt::AlignHCenter);
    column->addStretch(1);
    stack->addWidget(view);
    stack->addWidget(loading);
    stack->setCurrentWidget(loading);
    body->layout()->addWidget(frame);
    // The view stays shown beneath, so its page starts as a visible one.
    const auto done = [loading] { loading->hide(); };
    connect(view, &QWebEngineView::loadFinished, loading, done);
    connect(view->page(), &QWebEnginePage::renderProcessTerminated, loading, done);
}

void SpreadsheetState::addStoppedNotice(QWidget* body, QWebEngineView* view, const QUrl& url) {
    // A page whose renderer died (out of memory, killed) would stay blank without a word.
    auto* stopped = new QWidget;
    stopped->setObjectName(QStringLiteral("tableStopped"));
    auto* column = new QVBoxLayout(stopped);
    auto* note = new QLabel(tr("The spreadsheet page stopped working"));
    note->setObjectName(QStringLiteral("tableStoppedText"));
    note->setAlignment(Qt::AlignCenter);
    note->setWordWrap(true);
    auto* reopen = new QPushButton(tr("Reopen"));
    reopen->setObjectName(QStringLiteral("tableReopen"));
    column->addStretch(1);
    column->addWidget(note);
    column->addWidget(reopen, 0, Qt::AlignHCenter);
    column->addStretch(1);
    stopped->hide();
    body->layout()->addWidget(stopped);
    // The view stands in its frame, under the notice that it is loading.
    QWidget* shown = view->parentWidget();
    connect(view->page(), &QWebEnginePage::renderProcessTerminated, stopped,
            [shown, stopped](QWebEnginePage::RenderProcessTerminationStatus status, int code) {
                platform::log(
                    QStringLiteral("Tovrika Spreadsheet: the page's renderer ended (status %1, code %2)")
                        .arg(int(status))
                        .arg(code));
                shown->hide();
                stopped->show();
            });
    // The cells come back from the page's storage, as they were last saved.
    connect(reopen, &QPushButton::clicked, view, [view, shown, stopped, url] {
        stopped->hide();
        shown->show();
        view->load(url);
    });
}

void SpreadsheetState::handleMessage(const QVariant& message) {
    QPointer<CalculatorWindowController> self(&window_);
    QPointer<SpreadsheetState> state(this);
    ToolDialogs& dialogs = dialogs_;
    SpreadsheetBridge bridge;
    bridge.chooseSavePath = [self, &dialogs](const QString& name) {
        return self ? dialogs.saveFile(self->window(), name) : QString();
    };
    bridge.chooseOpenPath = [self, &dialogs] {
        return self ? dialogs.openFile(self->window(), tr("Open workbook…")) : QString();
    };
    bridge.runScript = [state](const QString& source) {
        if (!state || !state->tableWeb_) return false;
        state->tableWeb_->page()->runJavaScript(source);
        return true;
    };
    bridge.showError = [self, &dialogs](const QString& text) {
        if (self) dialogs.warn(self->window(), text);
    };
    bridge.handle(message);
}

void registerSpreadsheetMode(ModeBuilderTable& table, ToolDialogs& dialogs) {
    table.add(CalcMode::table,
              ModeBuilder{[&dialogs](CalculatorWindowController& w, CalculatorWindowParts&, QWidget* body) {
                              SpreadsheetState::of(w, dialogs).buildBody(body);
                          },
                          {},
                          {},
                          {}});
}

} // namespace tovrika
