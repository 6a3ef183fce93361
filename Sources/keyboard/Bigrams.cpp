#include "keyboard/Bigrams.h"

#include <QStringList>
#include <unordered_set>

namespace tovrika {

namespace {

// "a: b c; b: a" -> {"ab", "ac", "ba"}
QSet<QString> pairsFrom(const char* table) {
    QSet<QString> out;
    for (const QString& group : QString::fromUtf8(table).split(';', Qt::SkipEmptyParts)) {
        const QStringList sides = group.split(':');
        const QString first = sides.value(0).trimmed();
        for (const QString& second : sides.value(1).split(' ', Qt::SkipEmptyParts))
            out.insert(first + second);
    }
    return out;
}

const char* kEnglish =
    "a: b c d f g i k l m n p r s t v w y; b: a e o u y; c: a e h i k o t; d: a e i o s; e: a c d e f g l "
    "m n o r s t v w x y; f: a e f i o r t u; g: a e h i o r s; h: a e i o r t; i: c d e f g k l m n o r "
    "s t v z; j: e; k: a e i n o s; l: a d e f i k l m o p s t w y; m: a b e i o p s u y; n: a c d e g i "
    "o s t u y; o: a b d f g j k l m n o p r s t u v w; p: a e i l o r u; r: a b c d e f g i k l m n o p "
    "s t u v y; s: a c e h i l m n o p s t u w; t: a e h i l o r s t u w y; u: c d g k l m n p r s t; v: "
    "e i; w: a e h i n o r; x: a; y: e o p s; z: e o";

const char* kRussian =
    "а: в д ж з й к л м н п р с т у ч ш я; б: е ё о р у щ ъ ы ь; в: а д е з и к н о р с т у ы ь я; г: а д "
    "е и л н о р; д: а в е и н о р у ы ь я; е: б в г д е ж з й к л м н п р с т ц ч ш щ; ё: ж л м н р с т "
    "ш; ж: а д е ё и н ь; з: а в д е м н о у ы ь; и: б в г д е ж з и й к л м н п р с т у ц щ я; й: с т ч; "
    "к: а е и л н о р т у; л: а г д е ё и к н о с т у ы ь ю я; м: а е и л н о с у ч ы ь я; н: а г д е и к "
    "о с т у ы ь я; о: б в г д е ж з и й к л м н о п р с т ф х ц ч ш; п: а е и к л н о р т у х ы ь; р: а "
    "в г е и к н о т у ы ь я; с: а е и к л н о п р с т у ш ы ь ю я; т: а в е и к м н о р с у ы ь я; у: б "
    "г д е ж з и й к л м н п р с т ф ч ю; ф: а е и о; х: а е и о у; ц: в е и ы; ч: а е ё и н т ш ь; ш: а "
    "е и к н о ь; щ: а е и о у ь; ъ: я; ы: б в г д й к л м р с т х ш; ь: е з к м н с т ч ш ю; э: к л м с "
    "т; ю: б г д ж п р с т ч щ ю; я: в д з к л м н с т щ";

// Pairs as one number each, so scoring a word allocates nothing.
using PairKeys = std::unordered_set<quint64>;
quint64 pairKey(char32_t a, char32_t b) {
    return (quint64(a) << 32) | b;
}
PairKeys keysOf(const QSet<QString>& pairs) {
    PairKeys out;
    for (const QString& p : pairs) {
        const auto u = p.toUcs4();
        if (u.size() == 2) out.insert(pairKey(u[0], u[1]));
    }
    return out;
}

} // namespace

const QSet<QString>& Bigrams::english() {
    static const QSet<QString> s = pairsFrom(kEnglish);
    return s;
}

const QSet<QString>& Bigrams::russian() {
    static const QSet<QString> s = pairsFrom(kRussian);
    return s;
}

const QSet<QChar>& Bigrams::englishVowels() {
    static const QSet<QChar> s{u'a', u'e', u'i', u'o', u'u', u'y'};
    return s;
}

const QSet<QChar>& Bigrams::russianVowels() {
    static const QSet<QChar> s{u'а', u'е', u'и', u'о', u'у', u'ы', u'э', u'ю', u'я', u'ё'};
    return s;
}

double Bigrams::score(const QString& word, Language language) {
    static const PairKeys englishKeys = keysOf(english());
    static const PairKeys russianKeys = keysOf(russian());
    const QList<uint> chars = word.toLower().toUcs4();
    const qsizetype n = chars.size();
    if (n < 2) return 0.0;
    const bool en = language == Language::english;
    const PairKeys& pairs = en ? englishKeys : russianKeys;
    const QSet<QChar>& vowels = en ? englishVowels() : russianVowels();
    int hits = 0, vowelCount = 0;
    for (qsizetype i = 0; i < n; ++i) {
        if (i + 1 < n && pairs.count(pairKey(chars[i], chars[i + 1]))) ++hits;
        if (chars[i] <= 0xFFFF && vowels.contains(QChar(char16_t(chars[i])))) ++vowelCount;
    }
    const double pairShare = double(hits) / double(n - 1);
    const double vowelShare = double(vowelCount) / double(n);
    return vowelShare < 0.15 ? pairShare * 0.3 : pairShare * 3.0 + vowelShare;
}

} // namespace tovrika
