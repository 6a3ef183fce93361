#include "webapp/WebAppContentRules.h"
#include "platform/Log.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace tovrika {
namespace {

// One advertising or analytics host and its subdomains, over any scheme and port.
QString hostFilter(const QString& host) {
    return "^[a-z][a-z0-9+.-]*://([^/?#]*\\.)?" + QRegularExpression::escape(host) + "([:/?#]|$)";
}

QList<ContentRule> makeBuiltIn() {
    static const char* hosts[] = {
        "doubleclick.net",
        "googlesyndication.com",
        "googleadservices.com",
        "google-analytics.com",
        "googletagmanager.com",
        "googletagservices.com",
        "adservice.google.com",
        "adnxs.com",
        "adsrvr.org",
        "advertising.com",
        "amazon-adsystem.com",
        "criteo.com",
        "criteo.net",
        "taboola.com",
        "outbrain.com",
        "scorecardresearch.com",
        "quantserve.com",
        "moatads.com",
        "rubiconproject.com",
        "pubmatic.com",
        "openx.net",
        "casalemedia.com",
        "adform.net",
        "yieldmo.com",
        "smartadserver.com",
        "mc.yandex.ru",
        "an.yandex.ru",
        "hotjar.com",
    };
    QList<ContentRule> rules;
    for (const char* host : hosts)
        rules.append({hostFilter(QString::fromLatin1(host)), ContentRule::Action::block, {}});
    const QStringList selectors = {
        ".adsbygoogle",
        "ins.adsbygoogle",
        "div[id^=\"div-gpt-ad\"]",
        "iframe[id^=\"google_ads_iframe\"]",
        "[data-ad-slot]",
        ".ad-banner",
        ".ad-container",
        ".ad-slot",
        ".advertisement",
        ".banner-ad",
        ".sponsored-content",
        "#ad-header",
        "#ad-sidebar",
        ".taboola-widget",
        ".OUTBRAIN",
    };
    rules.append({".*", ContentRule::Action::cssHide, selectors.join(", ")});
    return rules;
}

QString fingerprint(const QByteArray& json) {
    return QString::fromLatin1(QCryptographicHash::hash(json, QCryptographicHash::Sha256).toHex());
}

} // namespace

bool CompiledContentRules::blocks(const QUrl& url) const {
    const QString text = url.toString(QUrl::FullyEncoded);
    if (anyBlock.isValid() && !anyBlock.pattern().isEmpty()) return anyBlock.match(text).hasMatch();
    for (const auto& pattern : block)
        if (pattern.match(text).hasMatch()) return true;
    return false;
}

QString CompiledContentRules::styleSheetFor(const QUrl& page) const {
    const QString text = page.toString(QUrl::FullyEncoded);
    QStringList selectors;
    for (const auto& [pattern, selector] : hide)
        if (pattern.match(text).hasMatch()) selectors << selector;
    if (selectors.isEmpty()) return {};
    return selectors.join(", ") + " { display: none !important; }";
}

const QList<ContentRule>& ContentRules::builtIn() {
    static const QList<ContentRule> rules = makeBuiltIn();
    return rules;
}

const QByteArray& ContentRules::builtInJson() {
    static const QByteArray json = encode(builtIn());
    return json;
}

QByteArray ContentRules::encode(const QList<ContentRule>& rules) {
    QJsonArray array;
    for (const ContentRule& rule : rules) {
        QJsonObject action;
        if (rule.action == ContentRule::Action::block) {
            action.insert("type", "block");
        } else {
            action.insert("type", "css-display-none");
            action.insert("selector", rule.selector);
        }
        array.append(
            QJsonObject{{"trigger", QJsonObject{{"url-filter", rule.urlFilter}}}, {"action", action}});
    }
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

std::optional<CompiledContentRules> ContentRules::compile(const QByteArray& json, QString* error) {
    auto fail = [&](const QString& why) -> std::optional<CompiledContentRules> {
        if (error) *error = why;
        return std::nullopt;
    };
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError) return fail(parseError.errorString());
    if (!doc.isArray()) return fail("the rule list is not an array");
    CompiledContentRules out;
    int index = 0;
    for (const QJsonValue& value : doc.array()) {
        const QJsonObject rule = value.toObject();
        const QString filter = rule.value("trigger").toObject().value("url-filter").toString();
        const QJsonObject action = rule.value("action").toObject();
        const QString type = action.value("type").toString();
        QRegularExpression pattern(filter, QRegularExpression::CaseInsensitiveOption);
        if (filter.isEmpty() || !pattern.isValid())
            return fail(QString("rule %1: bad url-filter %2").arg(index).arg(pattern.errorString()));
        pattern.optimize();
        if (type == "block") {
            out.block << pattern;
        } else if (type == "css-display-none") {
            const QString selector = action.value("selector").toString();
            // The selector goes into a style sheet: no way out of its rule.
            if (selector.isEmpty() || selector.contains('{') || selector.contains('}') ||
                selector.contains('<'))
                return fail(QString("rule %1: bad selector").arg(index));
            out.hide.append({pattern, selector});
        } else {
            return fail(QString("rule %1: unknown action %2").arg(index).arg(type));
        }
        ++index;
    }
    QStringList alternatives;
    for (const auto& pattern : out.block)
        alternatives << "(?:" + pattern.pattern() + ")";
    out.anyBlock = QRegularExpression(alternatives.join('|'), QRegularExpression::CaseInsensitiveOption);
    out.anyBlock.optimize();
    return out;
}

QString ContentRuleStore::path() const {
    return folder_ + "/" + ContentRules::identifier + ".json";
}

std::optional<CompiledContentRules> ContentRuleStore::load(const QByteArray& json, bool* compiled) {
    if (compiled) *compiled = false;
    QFile stored(path());
    if (stored.open(QIODevice::ReadOnly)) {
        const QJsonObject entry = QJsonDocument::fromJson(stored.readAll()).object();
        // A list compiled from other rules (an earlier build's) is not used.
        if (entry.value("source").toString() == fingerprint(json)) {
            auto rules = ContentRules::compile(entry.value("rules").toString().toUtf8());
            if (rules) return rules;
        }
    }
    if (compiled) *compiled = true;
    QString error;
    auto rules = ContentRules::compile(json, &error);
    if (!rules) {
        platform::log("Tovrika webapp: adblock compile failed: " + error);
        return std::nullopt;
    }
    QDir().mkpath(folder_);
    QSaveFile out(path());
    if (out.open(QIODevice::WriteOnly)) {
        const QJsonObject entry{{"source", fingerprint(json)}, {"rules", QString::fromUtf8(json)}};
        out.write(QJsonDocument(entry).toJson(QJsonDocument::Compact));
        out.commit();
    }
    return rules;
}

} // namespace tovrika
