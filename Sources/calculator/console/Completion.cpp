#include "calculator/console/Completion.h"
#include "calculator/console/CommandHelp.h"
#include "calculator/engine/NumberText.h"

#include <QSet>
#include <algorithm>

namespace tovrika {

QString currentCompletionPrefix(const QString& text, qsizetype caret) {
    caret = std::clamp<qsizetype>(caret, 0, text.size());
    qsizetype start = caret;
    while (start > 0) {
        const QChar c = text.at(start - 1);
        if (c.isSurrogate()) break;
        if (!(c.isLetter() || c.isMark() || c.category() == QChar::Number_DecimalDigit || c == u'_')) break;
        --start;
    }
    return text.mid(start, caret - start);
}

QList<CompletionCandidate> consoleCompletions(const QString& prefix, const ScriptVars& vars,
                                              const ScriptFunctions& functions) {
    const QString p = prefix.toLower();
    QList<CompletionCandidate> out;
    if (p.isEmpty()) return out;
    QSet<QString> taken;
    auto offer = [&](const QString& name, const QString& note) {
        const QString lower = name.toLower();
        if (!lower.startsWith(p) || taken.contains(lower)) return;
        taken.insert(lower);
        out.append({name, note});
    };
    // QMap keeps its keys in code-point order, upper case first.
    for (auto it = vars.begin(); it != vars.end(); ++it)
        if (it.key() != QLatin1String("pi") && it.key() != QLatin1String("e"))
            offer(it.key(), QStringLiteral("= ") + formatNumber(it.value()));
    for (auto it = functions.begin(); it != functions.end(); ++it)
        offer(it.key(), QStringLiteral("(x) = ") + it.value());
    for (const CommandHelpRow& row : consoleCommandHelp()) {
        qsizetype n = 0;
        while (n < row.example.size() && row.example.at(n).isLetterOrNumber())
            ++n;
        if (n >= 2) offer(row.example.left(n), row.description);
    }
    return out;
}

QList<CompletionCandidate> documentCompletions(const QString& text, qsizetype caret, const ScriptVars& vars,
                                               const ScriptFunctions& functions) {
    if (text.isEmpty()) return {};
    caret = std::clamp<qsizetype>(caret, 0, text.size());
    const qsizetype i = std::clamp<qsizetype>(caret - 1, 0, text.size() - 1);
    qsizetype start = i;
    while (start > 0 && text.at(start - 1) != u'\n' && text.at(start - 1) != QChar(0x2029))
        --start;
    qsizetype end = i;
    while (end < text.size() && text.at(end) != u'\n' && text.at(end) != QChar(0x2029))
        ++end;
    QString paragraph = text.mid(start, end - start);
    while (!paragraph.isEmpty() && (paragraph.front() == u' ' || paragraph.front() == u'\t'))
        paragraph.remove(0, 1);
    if (!paragraph.startsWith(u'!')) return {};
    return consoleCompletions(currentCompletionPrefix(text, caret), vars, functions);
}

int completionVisibleRows(qsizetype candidates) {
    return int(std::clamp<qsizetype>(candidates, 3, 9));
}

void CompletionPopup::present(QList<CompletionCandidate> candidates, Target where) {
    items = std::move(candidates);
    selectedRow.reset();
    browsed = false;
    target = where;
}

void CompletionPopup::hide() {
    items.clear();
    selectedRow.reset();
    browsed = false;
}

bool CompletionPopup::moveKey(CompletionKey key) {
    if (key == CompletionKey::Down) {
        browsed = true;
        selectedRow = selectedRow ? std::min(*selectedRow + 1, items.size() - 1) : 0;
        return true;
    }
    if (key == CompletionKey::Up) {
        if (!selectedRow || *selectedRow == 0) {
            selectedRow.reset();
            browsed = false;
        } else {
            selectedRow = *selectedRow - 1;
            browsed = true;
        }
        return true;
    }
    return false;
}

void CompletionPopup::accept(QString& text, qsizetype& caret) {
    if (!selectedRow || *selectedRow >= items.size()) {
        hide();
        return;
    }
    const QString name = items.at(*selectedRow).name;
    const qsizetype end = std::clamp<qsizetype>(caret, 0, text.size());
    const qsizetype prefixLength = currentCompletionPrefix(text, end).size();
    hide();
    text.replace(end - prefixLength, prefixLength, name);
    caret = end - prefixLength + name.size();
}

bool CompletionPopup::inputLineKey(CompletionKey key, QString& text, qsizetype& caret) {
    if (!isShown() || target != Target::InputLine) return false;
    if (moveKey(key)) return true;
    switch (key) {
    case CompletionKey::Tab:
        accept(text, caret);
        return true;
    case CompletionKey::Return:
        if (browsed) {
            accept(text, caret);
            return true;
        }
        hide(); // the line goes on to submit what was typed
        return false;
    case CompletionKey::Escape:
        hide();
        return true;
    default:
        return false;
    }
}

bool CompletionPopup::documentKey(CompletionKey key, QString& text, qsizetype& caret) {
    if (!isShown() || target != Target::Document) return false;
    if (moveKey(key)) return true;
    switch (key) {
    case CompletionKey::Tab:
    case CompletionKey::Return:
        accept(text, caret);
        return true;
    case CompletionKey::Escape:
        hide();
        return true;
    default:
        return false;
    }
}

bool historyKey(CompletionKey key, const QStringList& history, qsizetype& position, QString& line) {
    if (history.isEmpty()) return false;
    position = std::clamp<qsizetype>(position, 0, history.size());
    if (key == CompletionKey::Up) {
        if (position > 0) {
            --position;
            line = history.at(position);
        }
        return true;
    }
    if (key == CompletionKey::Down) {
        if (position < history.size() - 1) {
            ++position;
            line = history.at(position);
        } else {
            line.clear();
            position = history.size();
        }
        return true;
    }
    return false;
}

} // namespace tovrika
