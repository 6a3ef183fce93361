#include "calculator/console/ConsoleLinks.h"

#include "calculator/console/ConsoleSession.h"
#include "platform/Workspace.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QUrlQuery>
#include <algorithm>
#include <charconv>

namespace tovrika::ConsoleLinks {

namespace {

// An optional sign and ASCII digits, nothing else, within 64 bits.
std::optional<qint64> decimalId(const QString& text) {
    if (text.isEmpty()) return std::nullopt;
    qsizetype k = 0;
    if (text[0] == u'+' || text[0] == u'-') ++k;
    if (k == text.size()) return std::nullopt;
    for (qsizetype j = k; j < text.size(); ++j)
        if (text[j] < u'0' || text[j] > u'9') return std::nullopt;
    const QByteArray digits = text.mid(text[0] == u'+' ? 1 : 0).toLatin1();
    qint64 value = 0;
    const auto [end, ec] = std::from_chars(digits.constData(), digits.constData() + digits.size(), value);
    if (ec != std::errc() || end != digits.constData() + digits.size()) return std::nullopt;
    return value;
}

// The text between "scheme://" and the first "/", "?" or "#", percent-decoded. Read from the
// text itself: a URL parser would take a number for an IPv4 address ("2" as "0.0.0.2").
QString hostText(const QString& href, const QString& scheme) {
    const QString prefix = scheme + QStringLiteral("://");
    if (!href.startsWith(prefix)) return {};
    qsizetype end = prefix.size();
    while (end < href.size() && href[end] != u'/' && href[end] != u'?' && href[end] != u'#')
        ++end;
    return QUrl::fromPercentEncoding(href.mid(prefix.size(), end - prefix.size()).toUtf8());
}

// The host text, or without one the text after the prefix's length.
QString hostOrRest(const QString& href, const QString& scheme) {
    const QString host = hostText(href, scheme);
    if (!host.isEmpty()) return host;
    return href.mid(scheme.size() + 3);
}

// The first "e" of the query, decoded; empty when there is none.
QString queryValue(const QString& href, const QString& key) {
    const qsizetype question = href.indexOf(u'?');
    if (question < 0) return {};
    QString query = href.mid(question + 1);
    query.truncate(query.indexOf(u'#') < 0 ? query.size() : query.indexOf(u'#'));
    return QUrlQuery(query).allQueryItemValues(key, QUrl::FullyDecoded).value(0);
}

// "letter (letter | digit | + | - | .)*" before the first ":".
QString schemeOf(const QString& href) {
    const qsizetype colon = href.indexOf(u':');
    if (colon <= 0) return {};
    for (qsizetype k = 0; k < colon; ++k) {
        const char16_t c = href[k].unicode();
        const bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
        if (!letter && (k == 0 || !((c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.')))
            return {};
    }
    return href.left(colon);
}

bool isOneLine(const QString& text) {
    return std::none_of(text.cbegin(), text.cend(), [](QChar c) {
        return c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
               c == QChar::ParagraphSeparator;
    });
}

bool validIndex(const std::optional<qint64>& index, const ConsoleSession& session) {
    return index && *index >= 0 && *index < session.consoleCommands.size();
}

} // namespace

std::optional<ConsoleLink> parse(const QString& href) {
    const QString scheme = schemeOf(href);
    if (scheme.isEmpty()) return std::nullopt;
    ConsoleLink link;
    if (scheme == u"ostdel" || scheme == u"ostedit" || scheme == u"osttex") {
        link.kind = scheme == u"ostdel"    ? ConsoleLink::Kind::deleteEntry
                    : scheme == u"ostedit" ? ConsoleLink::Kind::editEntry
                                           : ConsoleLink::Kind::latexEntry;
        link.index = decimalId(hostOrRest(href, scheme));
    } else if (scheme == u"ostins") {
        link.kind = ConsoleLink::Kind::insertPlot;
        link.expression = queryValue(href, QStringLiteral("e"));
    } else if (scheme == u"ostplot") {
        link.kind = ConsoleLink::Kind::plot;
        link.expression = queryValue(href, QStringLiteral("e"));
        if (link.expression.isEmpty()) {
            link.expression = hostOrRest(href, scheme);
            link.expand = true;
        }
    } else {
        link.url = QUrl(href, QUrl::StrictMode);
        if (!link.url.isValid()) return std::nullopt;
    }
    return link;
}

bool opensExternally(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"https" || scheme == u"http" || scheme == u"mailto");
}

Outcome activate(const QString& href, int clickedIndex, ConsoleSession& session, ConsoleLinkActions& actions,
                 platform::Workspace* workspace) {
    const auto link = parse(href);
    if (!link) return Outcome::ignored;
    switch (link->kind) {
    case ConsoleLink::Kind::deleteEntry:
        if (validIndex(link->index, session)) actions.deleteConsoleCommand(qsizetype(*link->index));
        return Outcome::handled;
    case ConsoleLink::Kind::editEntry:
        if (validIndex(link->index, session)) actions.startEditingConsoleCommand(qsizetype(*link->index));
        return Outcome::handled;
    case ConsoleLink::Kind::latexEntry:
        if (validIndex(link->index, session)) actions.showLatex(qsizetype(*link->index));
        return Outcome::handled;
    case ConsoleLink::Kind::insertPlot: {
        // The expression becomes one log command; a line break would split or hide what runs.
        if (link->expression.isEmpty() || !isOneLine(link->expression)) return Outcome::handled;
        actions.harvestConsoleDocument();
        const auto n = std::count_if(session.consoleEntryStarts.cbegin(), session.consoleEntryStarts.cend(),
                                     [clickedIndex](qsizetype start) { return start <= clickedIndex; });
        const qsizetype i = std::min<qsizetype>(n, session.consoleCommands.size());
        session.consoleCommands.insert(i, QStringLiteral("plot(") + link->expression + u')');
        session.consoleAligns.insert(std::min(i, session.consoleAligns.size()), QStringLiteral("l"));
        actions.replayConsole();
        return Outcome::handled;
    }
    case ConsoleLink::Kind::plot: {
        const QString expression =
            link->expand ? session.consoleEvaluator.expandForPlot(link->expression, 0) : link->expression;
        actions.openGraphWindow(expression);
        return Outcome::handled;
    }
    case ConsoleLink::Kind::other:
        break;
    }
    if (!opensExternally(link->url)) return Outcome::ignored;
    if (!workspace || !workspace->openUrl(link->url)) return Outcome::ignored;
    return Outcome::openedExternally;
}

Outcome activateImage(const QTextDocument* document, int position, ConsoleSession& session,
                      ConsoleLinkActions& actions, platform::Workspace* workspace) {
    if (!document || position < 0 || position >= document->characterCount() - 1) return Outcome::ignored;
    const QTextBlock block = document->findBlock(position);
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (!fragment.contains(position)) continue;
        const QTextCharFormat format = fragment.charFormat();
        if (format.isAnchor() && !format.anchorHref().isEmpty())
            return activate(format.anchorHref(), position, session, actions, workspace);
        break;
    }
    actions.editBlock(position);
    return Outcome::handled;
}

QString consoleInsertHere(std::optional<qsizetype>& insertIndex, std::optional<qsizetype>& editIndex,
                          qsizetype tag) {
    editIndex.reset();
    if (insertIndex == tag) {
        insertIndex.reset();
        return QStringLiteral("›");
    }
    insertIndex = tag;
    return QStringLiteral("＋");
}

} // namespace tovrika::ConsoleLinks
