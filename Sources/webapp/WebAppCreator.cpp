#include "webapp/WebAppCreator.h"
#include "app/Localization.h"
#include "platform/ApplicationHost.h"
#include "platform/Bundle.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/Workspace.h"
#include "webapp/WebAppBundle.h"
#include "webapp/WebAppIcons.h"
#include "webapp/WebAppNames.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QPushButton>
#include <QThreadPool>
#include <QVBoxLayout>

namespace tovrika {
namespace {

QString text(const char* source) {
    return QCoreApplication::translate("tovrika::WebAppCreator", source);
}

class Dialogs : public WebAppCreatorUi {
public:
    std::optional<Fields> askAddressAndName() override {
        QDialog dialog;
        dialog.setWindowTitle(text("Create web app"));
        auto* layout = new QVBoxLayout(&dialog);
        auto* title = new QLabel("<b>" + text("Create web app").toHtmlEscaped() + "</b>");
        auto* info =
            new QLabel(text("A standalone web app will be created in ~/Applications, with an entry in "
                            "the desktop's application menu. Logins are saved between launches inside "
                            "this app (independent of your other browsers)."));
        info->setWordWrap(true);
        auto* url = new QLineEdit("https://");
        url->setPlaceholderText("https://mail.example.org");
        auto* name = new QLineEdit;
        name->setPlaceholderText(text("My Web App"));
        auto* form = new QFormLayout;
        form->addRow(text("URL:"), url);
        form->addRow(text("Name:"), name);
        auto* buttons = new QDialogButtonBox;
        QPushButton* create = buttons->addButton(text("Create"), QDialogButtonBox::AcceptRole);
        buttons->addButton(text("Cancel"), QDialogButtonBox::RejectRole);
        create->setDefault(true);
        QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
        QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
        layout->addWidget(title);
        layout->addWidget(info);
        layout->addLayout(form);
        layout->addWidget(buttons);
        dialog.setMinimumWidth(420);
        url->setFocus();
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        return Fields{url->text(), name->text()};
    }
    void showError(const QString& message) override {
        QMessageBox box;
        box.setIcon(QMessageBox::Warning);
        box.setText(text("Couldn't create web app"));
        box.setInformativeText(message);
        box.addButton(text("OK"), QMessageBox::AcceptRole);
        box.exec();
    }
};

struct CreatorState {
    bool creating = false;
    std::shared_ptr<WebAppCreatorUi> ui;
    std::optional<WebAppCreator::Environment> environment;
    QNetworkAccessManager* network = nullptr;
};

void activateApplication(const WebAppCreator::Services& services) {
    if (services.application) services.application->activate();
}

// Static while the creator's one entry is the shell's static call; the bundle build's result comes
// back to it on the main thread after the prompt has returned.
CreatorState& state() {
    static CreatorState s;
    return s;
}

WebAppCreatorUi& ui() {
    if (!state().ui) state().ui = std::make_shared<Dialogs>();
    return *state().ui;
}

void finish(const Result<QString>& result, const WebAppCreator::Services& services) {
    state().creating = false;
    if (!result) {
        platform::log(QString::fromUtf8("Tovrika webapp: failed — ") + result.error().message);
        activateApplication(services);
        ui().showError(result.error().message);
        return;
    }
    platform::log("Tovrika webapp: created " + *result);
    if (auto* workspace = services.workspace) {
        workspace->reveal(*result);
        workspace->openApplication(*result);
    }
}

void build(WebAppBundleRequest request, const WebAppCreator::Services& services) {
    // The copies and writes run off the main thread; the result comes back to it.
    QThreadPool::globalInstance()->start([request = std::move(request), services] {
        Result<QString> result = WebAppBundle::build(request);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [result = std::move(result), services] { finish(result, services); }, Qt::QueuedConnection);
    });
}

} // namespace

bool WebAppCreator::isCreating() {
    return state().creating;
}

void WebAppCreator::setUi(std::shared_ptr<WebAppCreatorUi> ui) {
    state().ui = std::move(ui);
}

void WebAppCreator::setEnvironment(std::optional<Environment> environment) {
    state().environment = std::move(environment);
}

WebAppCreator::Environment WebAppCreator::environment(const platform::Bundle* bundle) {
    if (state().environment) return *state().environment;
    Environment e;
    e.executablePath = QCoreApplication::applicationFilePath();
    if (bundle) {
        e.resourcesPath = bundle->resourcesPath();
        if (auto info = bundle->infoDictionary())
            e.localizations = info->value("CFBundleLocalizations").toStringList();
        const QString exe = bundle->infoString("CFBundleExecutable");
        if (!bundle->bundlePath().isEmpty() && !exe.isEmpty())
            e.executablePath = bundle->bundlePath() + "/Contents/MacOS/" + exe;
    }
    // Without a list of its own, the suite speaks English and every language it has a table for.
    if (e.localizations.isEmpty() && !e.resourcesPath.isEmpty()) {
        e.localizations << "en";
        const auto tables = QDir(e.resourcesPath).entryList({"tovrika_*.qm"}, QDir::Files, QDir::Name);
        for (const QString& table : tables)
            e.localizations << table.mid(8).chopped(3);
    }
    if (e.localizations.isEmpty()) e.localizations << "en";
    e.applicationsFolder =
        platform::Paths::home().isEmpty() ? QString() : platform::Paths::home() + "/Applications";
    e.desktopEntriesFolder = platform::Paths::userApplications();
    e.temporaryFolder = platform::Paths::temporary();
    return e;
}

void WebAppCreator::promptAndCreate(const Services& services) {
    activateApplication(services);
    if (state().creating) {
        ui().showError(text("A web app is already being created. Please wait until it finishes."));
        return;
    }
    const auto fields = ui().askAddressAndName();
    if (!fields) return;
    const auto address = WebAppNames::normalizeAddress(fields->address);
    if (!address) {
        // Pressing Create must never close the prompt with nothing made and no word why.
        const QString problem = WebAppNames::addressProblem(fields->address);
        platform::log(QString::fromUtf8("Tovrika webapp: nothing created — ") + problem);
        ui().showError(problem);
        return;
    }
    const QString name = WebAppNames::resolveName(fields->name, *address);
    // A name that cannot be a folder of its own is refused before anything is made.
    const QString problem = WebAppNames::nameProblem(name);
    if (!problem.isEmpty()) {
        platform::log(QString::fromUtf8("Tovrika webapp: failed — ") + problem);
        ui().showError(problem);
        return;
    }

    state().creating = true;
    const Environment env = environment(services.bundle);
    WebAppBundleRequest request;
    request.address = *address;
    request.name = name;
    request.executablePath = env.executablePath;
    request.resourcesPath = env.resourcesPath;
    request.localizations = env.localizations;
    request.russian = Localization::interfaceLanguage(services.defaults) == "ru";
    request.applicationsFolder = env.applicationsFolder;
    request.desktopEntriesFolder = env.desktopEntriesFolder;
    request.temporaryFolder = env.temporaryFolder;

    if (!state().network) state().network = new QNetworkAccessManager(QCoreApplication::instance());
    auto* fetch = new IconFetch(state().network, *address,
                                [request, services](const QImage& image, const QUrl&) mutable {
                                    request.icon = image;
                                    build(std::move(request), services);
                                });
    fetch->start();
}

} // namespace tovrika
