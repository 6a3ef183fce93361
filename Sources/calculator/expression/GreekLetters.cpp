#include "calculator/expression/GreekLetters.h"

#include <QHash>
#include <array>

namespace tovrika {

namespace {

constexpr std::array<GreekLetter, 23> kLetters{{
    {u"alpha", u"\u03B1"},   {u"beta", u"\u03B2"},    {u"gamma", u"\u03B3"},  {u"delta", u"\u03B4"},
    {u"epsilon", u"\u03B5"}, {u"zeta", u"\u03B6"},    {u"eta", u"\u03B7"},    {u"theta", u"\u03B8"},
    {u"iota", u"\u03B9"},    {u"kappa", u"\u03BA"},   {u"lambda", u"\u03BB"}, {u"mu", u"\u03BC"},
    {u"nu", u"\u03BD"},      {u"xi", u"\u03BE"},      {u"rho", u"\u03C1"},    {u"sigma", u"\u03C3"},
    {u"tau", u"\u03C4"},     {u"upsilon", u"\u03C5"}, {u"phi", u"\u03C6"},    {u"chi", u"\u03C7"},
    {u"psi", u"\u03C8"},     {u"omega", u"\u03C9"},   {u"pi", u"\u03C0"},
}};

} // namespace

std::span<const GreekLetter> greekLetters() {
    return kLetters;
}

const GreekLetter* findGreekLetter(QStringView lowerName) {
    // Every identifier of a formula is looked up here: hashed once, not compared 23 times.
    static const QHash<QStringView, const GreekLetter*> index = [] {
        QHash<QStringView, const GreekLetter*> h;
        for (const GreekLetter& g : kLetters)
            h.insert(g.name, &g);
        return h;
    }();
    return index.value(lowerName, nullptr);
}

} // namespace tovrika
