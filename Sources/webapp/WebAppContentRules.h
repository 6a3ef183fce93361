#pragma once
// Content blocking of the web apps: the built-in rule list in the content-blocker JSON form, its
// compiled form (address patterns to refuse, selectors to hide) and the store that keeps the
// compiled list between launches.
#include <QByteArray>
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

namespace tovrika {

struct ContentRule {
    enum class Action { block, cssHide };
    QString urlFilter; // a regular expression over the request address
    Action action = Action::block;
    QString selector; // for cssHide
};

struct CompiledContentRules {
    QList<QRegularExpression> block;
    // The block patterns as one alternation: one match per request instead of one per rule.
    QRegularExpression anyBlock;
    // Selectors to hide, with the pattern of the pages they apply to.
    QList<std::pair<QRegularExpression, QString>> hide;

    bool blocks(const QUrl& url) const;
    // The style sheet that hides this page's advertising containers; empty when nothing applies.
    QString styleSheetFor(const QUrl& page) const;
};

struct ContentRules {
    ContentRules() = delete;
    static constexpr const char* identifier = "TovrikaAdBlock-v1";
    static constexpr const char* defaultsKey = "TovrikaWebAppBlockAds";

    static const QList<ContentRule>& builtIn();
    // The built-in list as content-blocker JSON, encoded once.
    static const QByteArray& builtInJson();
    static QByteArray encode(const QList<ContentRule>& rules);
    // Compiles content-blocker JSON; nullopt with `error` set for malformed JSON or patterns.
    static std::optional<CompiledContentRules> compile(const QByteArray& json, QString* error = nullptr);
};

// The compiled list under its identifier in a folder. A stored list is kept only while it was
// compiled from the rules this build carries; otherwise it is compiled and stored again.
class ContentRuleStore {
public:
    explicit ContentRuleStore(QString folder) : folder_(std::move(folder)) {}
    // Looks the identifier up, compiling `json` when nothing usable is stored. Logs a failed
    // compilation and answers nullopt then. `compiled` says whether this call compiled.
    std::optional<CompiledContentRules> load(const QByteArray& json, bool* compiled = nullptr);
    QString path() const;

private:
    QString folder_;
};

} // namespace tovrika
