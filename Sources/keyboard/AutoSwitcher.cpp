#include "keyboard/AutoSwitcher.h"
#include "app/Settings.h"
#include "keyboard/EventSynthesizer.h"
#include "keyboard/LayoutTranslator.h"
#include "platform/Log.h"
#include "platform/Scheduler.h"
#include "platform/Sounds.h"

#include <QTextBoundaryFinder>
#include <limits>

namespace tovrika {

namespace EventFlags = platform::EventFlags;
namespace KeyCode = platform::KeyCode;

namespace {

const char* kEnglishKnownWords =
    "a, i, an, as, at, be, by, do, go, he, hi, if, in, is, it, me, my, no, of, oh, on, or, ok, so, to, "
    "up, us, we, ya, id, im, ad, am, bi, the, and, you, for, are, but, not, all, any, can, had, has, her, "
    "him, his, how, its, may, new, now, old, one, our, out, see, she, two, who, why, yes, yet, way, use, "
    "was, got, did, let, ago, off, via, yep, hey, hmm, huh, lol";

const char* kEnglishTechWords =
    "http, https, ftp, ssh, scp, git, svn, npm, pip, www, com, org, net, io, ru, edu, gov, html, css, js, "
    "ts, jsx, tsx, json, yaml, xml, url, uri, api, sdk, ide, cli, gui, ui, ux, sql, tcp, udp, ip, dns, "
    "ssl, tls, vpn, vps, wpa, wep, psk, nat, lan, wan, sip, smtp, imap, pop3, cpu, gpu, ram, ssd, hdd, "
    "os, mac, ios, aws, gcp, k8s, ci, cd, qa, pr, rfc, uuid, mc, mk, jpg, jpeg, png, gif, svg, webp, "
    "heic, heif, bmp, ico, tif, tiff, raw, mp3, mp4, wav, flac, ogg, aac, opus, mkv, mov, avi, webm, wmv, "
    "flv, pdf, txt, rtf, doc, docx, xls, xlsx, ppt, pptx, csv, tsv, log, epub, mobi, djvu, pkg, dmg, app, "
    "exe, zip, tar, iso, deb, rpm, tgz, gz, xz, rar, bin, src, lib, bak, tmp, cfg, ini, yml, toml, env, "
    "md, sh, py, go, rs, c, h, cpp, swift, vue, scss, sass, wasm, lock, woff, ttf, otf, f1, f2, f3, f4, "
    "f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17, f18, f19, f20, f21, f22, f23, f24, "
    "enter, return, space, tab, shift, ctrl, control, alt, option, cmd, command, win, fn, esc, escape, "
    "delete, del, backspace, capslock, insert, ins, home, pgup, pgdn, pageup, pagedown, click, tap, "
    "select, open, close, save, edit, view, share, send, sent, receive, reply, forward, copy, paste, cut, "
    "undo, redo, exit, search, find, filter, sort, refresh, reload, retry, skip, next, prev, previous, "
    "back, start, stop, pause, resume, play, finish, complete, submit, confirm, deny, agree, accept, "
    "decline, create, add, remove, update, login, logout, signup, signin, signout, register, password, "
    "passcode, pin, user, users, username, email, mail, inbox, outbox, spam, trash, draft, drafts, "
    "profile, account, name, phone, address, settings, preferences, security, privacy, screen, screens, "
    "screenshot, screenshots, video, videos, audio, music, song, songs, playlist, image, images, photo, "
    "photos, picture, pictures, voice, call, calls, record, recording, recordings, docs, document, "
    "documents, page, pages, link, links, file, files, folder, folders, window, windows, menu, menus, "
    "icon, icons, button, buttons, tabs, list, item, items, header, footer, sidebar, panel, dialog, "
    "popup, modal, toast, notification, notifications, alert, alerts, chat, chats, message, messages, "
    "msg, msgs, group, groups, channel, channels, post, posts, like, likes, comment, comments, story, "
    "stories, feed, follow, follower, followers, online, offline, busy, away, available, active, "
    "inactive, status, mute, unmute, on, off, loading, error, warning, success, info, ok, cancel, yes, "
    "no, done, system, browser, device, devices, ubuntu, debian, fedora, centos, arch, kali, manjaro, "
    "mint, suse, redhat, rhel, alpine, gentoo, rocky, linux, unix, bsd, freebsd, openbsd, android, macos, "
    "osx, docker, kubernetes, helm, nginx, apache, redis, mongo, mongodb, postgres, postgresql, mysql, "
    "sqlite, memcached, grafana, kibana, elastic, kafka, rabbit, vault, consul, terraform, ansible, "
    "puppet, chef, jenkins, gitlab, github, bitbucket, vscode, xcode, vim, emacs, nano, tmux, zsh, bash, "
    "fish, curl, wget, rsync, homebrew, brew, macports, ai, ml, dl, llm, gpt, nlp, ocr, tts, asr, stt, "
    "cnn, rnn, gan, agi, seo, sem, crm, erp, cms, saas, paas, iaas, kpi, roi, ppc, cpc, cpm, vip, ceo, "
    "cfo, coo, hr, dhcp, ldap, smb, nfs, rdp, vnc, mqtt, grpc, rest, soap, rpc, cdn, vlan, gsm, gps, "
    "gprs, lte, umts, cdma, nfc, rfid, cors, xss, sso, oauth, usb, hdmi, vga, sata, nvme, pcie, soc, tpu, "
    "npu, dpi, ppi, crud, orm, mvc, mvp, dao, ddl, dml, php, graphql, gql, proto, kotlin, scala, dart, "
    "golang, perl, lua, gdpr, dmca, llc, inc, aka, asap, fyi, imo, imho, idk, omg, diy, fbs, fbo, fwb, "
    "chrome, safari, firefox, figma, slack, notion, jira, trello, discord, telegram, zoom, azure, nvidia, "
    "intel, mda, mdz, mht, mhtml";

const char* kRussianKnownWords =
    "я, в, к, с, у, о, и, а, б, ж, да, не, но, на, по, во, до, за, об, от, из, со, ко, то, ты, мы, вы, "
    "он, ли, уж, же, ну, ах, эх, ой, ох, ух, ка, бы, ее, ей, им, их, ия, ея, ыл, аж, эй, хм, ха, фу, ба, "
    "ню, юг, юр, что, как, это, тот, его, ему, она, они, оно, еще, ещё, вот, там, так, уже, был, век, "
    "год, вид, вес, лет, мой, наш, ваш, при, под, над, без, для, три, две, сам, сей, тут, тех, тем, два, "
    "двух, двум, двумя, двое, двоих, двоим, трёх, трем, трём, тремя, троих, троим, троими, оба, обе, "
    "обоих, обеих, обоим, обеим, обоими, обеими, четырёх, четырем, четырём, четырьмя, пяти, пятью, шести, "
    "шестью, семи, семью, восьми, восемью, девяти, девятью, десяти, десятью, нет, пол, сих, ним, них, "
    "час, бог, дом, мир, имя, лес, сын, сон, сад, дня, дни, тоже, если, когда, потом, очень, тогда, "
    "чтобы, более, шифт, клуб, дуб, зуб, гриб, хлеб, боб, лоб, столб, клубы, дубы, зубы, грибы, лбы, "
    "столбы, пою, мою, рою, крою, стою, сею, лью, пью, бью, даю, знаю, делаю, думаю, читаю, понимаю, кг, "
    "мин, минут, минута, минуту, минуты, минуте, минутой, сек, секунд, секунда, секунду, секунды, "
    "секунде, часа, часов, часу, часам, часами, файл, файла, файлу, файлом, файле, файлы, файлов, файлам, "
    "файлами, файлах, шаг, шага, шагу, шагом, шаге, шаги, шагов, шагам, шагами, шагах, штука, штуку, "
    "штуки, штук, штуке, штукой, штукою, штуками, штуках, штучка, штучки, штучку, штучек, баг, бага, "
    "багу, багом, баге, баги, багов, багам, багами, багах, флаг, флага, флагу, флагом, флаге, флаги, "
    "флагов, флагам, флагами, флагах, флажок, флажка, флажки, флажков, дзен, дзена, дзену, дзеном, дзене, "
    "яндекс, яндекса, яндексу, яндексом, яндексе, яндексы, интересный, интересного, интересному, "
    "интересным, интересном, интересная, интересной, интересную, интересною, интересное, интересные, "
    "интересных, интересными, интересен, интересна, интересно, интересны";

const char* kRussianCommonWords =
    "я, и, в, к, с, у, о, а, на, от, не, по, во, до, за, из, со, ко, то, ты, вы, он, да, но, ну, ли, наш, "
    "ваш, под, над, для, при, что, как, его, ему, она, они, оно, вот, там, так, тут, через";

// Frequent English words beyond the known set: a word after a short-word switch that is one of them
// takes the switch back.
const char* kEnglishCommonWords =
    "about, after, again, also, always, another, around, because, been, before, being, best, better, "
    "both, came, come, could, day, does, down, each, even, ever, every, few, first, from, get, give, "
    "going, gone, good, great, have, help, here, just, keep, know, last, later, left, less, life, "
    "little, long, look, lot, made, make, many, more, most, much, must, need, never, nice, none, only, "
    "other, over, own, part, people, place, please, put, quite, really, right, said, same, say, "
    "should, show, since, some, something, soon, still, such, sure, take, tell, than, thank, thanks, "
    "that, their, them, then, there, these, they, thing, things, think, this, those, though, thought, "
    "three, through, time, today, told, tomorrow, too, try, under, until, very, want, week, well, "
    "went, were, what, when, where, which, while, will, with, without, work, world, would, write, "
    "year, your";

const char* kFileExtensions =
    "jpg, jpeg, png, gif, svg, webp, heic, heif, bmp, ico, tif, tiff, raw, psd, ai, eps, mp3, mp4, wav, "
    "flac, ogg, aac, opus, m4a, m4v, mkv, mov, avi, webm, wmv, flv, mpg, mpeg, wma, aiff, pdf, txt, rtf, "
    "doc, docx, xls, xlsx, ppt, pptx, csv, tsv, log, epub, mobi, djvu, pages, numbers, odt, ods, odp, "
    "mht, mhtml, mda, mdz, zip, tar, iso, deb, rpm, tgz, gz, xz, rar, bz2, dmg, pkg, apk, ipa, msi, jar, "
    "html, htm, css, js, ts, jsx, tsx, json, yaml, yml, xml, toml, ini, cfg, env, md, sh, py, go, rs, "
    "cpp, swift, vue, scss, sass, wasm, lock, java, kt, rb, php, sql, sqlite, conf, plist, bat, ps1, exe, "
    "app, bin, dll, so, woff, woff2, ttf, otf, bak, tmp, dat";

QSet<QString> wordsFrom(const char* list) {
    QSet<QString> out;
    for (const QString& w : QString::fromUtf8(list).split(',', Qt::SkipEmptyParts))
        out.insert(w.trimmed());
    return out;
}

QSet<QString> lowerSet(const QStringList& words) {
    QSet<QString> out;
    for (const QString& w : words)
        out.insert(w.toLower());
    return out;
}

constexpr quint64 kChordMask = EventFlags::Control | EventFlags::Option | EventFlags::Command;
constexpr double kIdleTimeout = 3.0;
constexpr double kLayoutSettlePause = 0.015;
constexpr quint16 kDotKey = 47;
const QString kPrefix = QStringLiteral("Tovrika autoswitch: ");
const QChar dq = u'"';

bool isLetter(char32_t c) {
    return c && QChar::isLetter(c);
}

QString fromChars(const std::vector<char32_t>& chars) {
    return QString::fromUcs4(chars.data(), qsizetype(chars.size()));
}

QString charString(char32_t c) {
    return QString::fromUcs4(&c, 1);
}

// The keys' characters in `source` (`chars`, one for each key of `buffer` from its start), a key
// typed with Shift read with Shift there: "Э" typed on the Russian layout is '"' on the English one,
// not "'". Where the layout has nothing for the key with Shift, the upper case.
QString shiftedAsTyped(const std::vector<AutoSwitcher::BufferEntry>& buffer,
                       const std::vector<char32_t>& chars, const platform::InputSourceRef& source) {
    QString out;
    for (std::size_t i = 0; i < chars.size(); ++i) {
        const bool shifted = i < buffer.size() && buffer[i].shifted;
        const auto withShift =
            shifted ? LayoutTranslator::character(buffer[i].keyCode, source, true) : std::nullopt;
        const QString c = charString(withShift ? *withShift : chars[i]);
        out += shifted && !withShift ? c.toUpper() : c;
    }
    return out;
}

// Characters as the user sees them (grapheme clusters).
int characterCount(const QString& text) {
    int n = 0;
    QTextBoundaryFinder f(QTextBoundaryFinder::Grapheme, text);
    while (f.toNextBoundary() > 0)
        ++n;
    return n;
}

// With the English layout current, "," and "." sit on the keys of б and ю, so a Russian word ending in
// one of them arrives as its first letters plus a mark. Once those letters go to Russian, the mark is
// read as the letter when the result is a word of the Russian sets, scores no worse by letter pairs,
// or ends the usual way (a vowel, ь, л or р before ю; a vowel before б), unless the letters before it
// are a word of one or two letters ("да,", "то,"), which real punctuation follows far more often.
// A mark that would make an unlikely ending ("привет,") stays punctuation.
bool markReadsAsLetter(const QString& core, const QString& full, const QSet<QString>& forcedRussian) {
    const auto inSets = [&](const QString& w) {
        return switchwords::russianKnownWords().contains(w) ||
               switchwords::russianCommonWords().contains(w) || forcedRussian.contains(w);
    };
    if (inSets(full)) return true;
    if (core.size() <= 2 && inSets(core)) return false;
    if (Bigrams::score(full, Bigrams::Language::russian) >= Bigrams::score(core, Bigrams::Language::russian))
        return true;
    const QChar before = core.back();
    const bool vowel = Bigrams::russianVowels().contains(before);
    if (full.back() == u'ю') return vowel || before == u'ь' || before == u'л' || before == u'р';
    return full.back() == u'б' && vowel;
}

// With the English layout current: a token holding a digit or "_" (report_v2, t2), or ending in a
// known extension typed as such (t2.txt), is a name.
bool readsAsName(const std::vector<AutoSwitcher::BufferEntry>& buffer, bool tokenIsName) {
    if (tokenIsName) return true;
    for (std::size_t i = buffer.size(); i-- > 0;) {
        if (buffer[i].keyCode != kDotKey) continue;
        if (buffer[i].character != U'.' || i + 1 == buffer.size()) return false;
        QString tail;
        for (std::size_t j = i + 1; j < buffer.size(); ++j)
            tail += charString(buffer[j].character);
        return switchwords::fileExtensions().contains(tail);
    }
    return false;
}

// What ends a word of running text in the layout the word goes to: a blank, a line end (empty) or a
// mark of the sentence.
bool endsText(const QString& end) {
    return end.isEmpty() || end == u' ' || QStringLiteral(".,!?:;").contains(end);
}

// No key of the word typed a letter in its layout ("," "[1,2]" "-1"): code or data, not a word typed
// in the wrong layout, unless the user's list names what the keys type in the other one.
bool marksAndDigitsOnly(const std::vector<AutoSwitcher::BufferEntry>& buffer,
                        const platform::InputSourceRef& altSource, const QSet<QString>& listed) {
    QString other;
    for (const AutoSwitcher::BufferEntry& e : buffer) {
        if (isLetter(e.character)) return false;
        const auto c = LayoutTranslator::character(e.keyCode, altSource, false);
        other += c ? charString(*c) : QString();
    }
    return !listed.contains(other);
}

// The word right after a short-word switch, typed in Russian, takes the switch back only when it is
// plainly English: a known English word, or its English reading wins by the full gap. A word that
// reads either way ("пишу", "слышу") keeps the phrase Russian.
bool readsAsEnglish(const QString& typed, const QString& alt, std::size_t entries, double strictGap,
                    const QSet<QString>& forcedEnglish) {
    using namespace switchwords;
    if (russianCommonWords().contains(typed)) return false;
    if (englishKnownWords().contains(alt) || englishCommonWords().contains(alt) ||
        englishTechWords().contains(alt) || forcedEnglish.contains(alt))
        return true;
    if (entries < 3) return false;
    return Bigrams::score(alt, Bigrams::Language::english) -
               Bigrams::score(typed, Bigrams::Language::russian) >=
           strictGap;
}

void playPop(platform::Sounds* sounds) {
    if (sounds) sounds->play("Pop");
}

void selectSource(platform::InputSources* sources, const platform::InputSourceRef& source) {
    if (sources) sources->select(source);
}

void queueBackspaces(EventSynthesizer& out, int count) {
    for (int i = 0; i < count; ++i) {
        out.pressKey(KeyCode::Backspace);
        out.pause(EventSynthesizer::characterPause);
    }
}

// The layout, then a pause so that it is active before anything is typed.
void queueSelect(EventSynthesizer& out, platform::InputSources* sources,
                 const platform::InputSourceRef& source) {
    out.perform([sources, source] { selectSource(sources, source); });
    out.pause(kLayoutSettlePause);
}

// Backspaces, the layout and the text, in the synthesizer's order.
void queueDeleteSelectType(EventSynthesizer& out, platform::InputSources* sources, int deleteCount,
                           const platform::InputSourceRef& source, const QString& text) {
    queueBackspaces(out, deleteCount);
    queueSelect(out, sources, source);
    out.sendUnicodeString(text);
}

// Work that changes the document: the user's keys typed from now until it has been posted are held
// back and arrive after it, so that they neither land inside the retype nor get deleted by it.
void queueHeld(platform::Scheduler& scheduler, EventSynthesizer& out, std::function<void()> work) {
    out.holdUserKeys();
    scheduler.async([&out, work = std::move(work)] {
        work();
        out.perform([&out] { out.releaseUserKeys(); });
    });
}

// A word as the log shows it: hidden unless verbose logging is on.
QString logged(const QString& word) {
    return qEnvironmentVariableIntValue(AutoSwitcher::verboseLogVariable) == 1 ? word : QStringLiteral("***");
}

// The user's never list wins over everything; a word that is fine as typed stays.
bool staysAsTyped(const QString& typed, const QString& alt, Bigrams::Language currentLang,
                  const QSet<QString>& never, const QSet<QString>& forcedRussian,
                  const QSet<QString>& forcedEnglish) {
    if (!never.isEmpty() && (never.contains(typed) || never.contains(alt))) return true;
    if (switchwords::knownWords(currentLang).contains(typed)) return true;
    if (currentLang == Bigrams::Language::english)
        return switchwords::englishTechWords().contains(typed) || forcedEnglish.contains(typed);
    return forcedRussian.contains(typed);
}

// The other layout's word scores clearly better by letter pairs (by half the gap with a hyphen).
bool altScoresBetter(const QString& typed, const QString& alt, Bigrams::Language currentLang,
                     Bigrams::Language altLang, double strictGap) {
    const double typedScore = Bigrams::score(typed, currentLang);
    const double altScore = Bigrams::score(alt, altLang);
    const double gap = typed.contains(u'-') ? strictGap * 0.5 : strictGap;
    platform::log(kPrefix + "word=" + dq + logged(typed) + dq +
                  " score=" + QString::asprintf("%.2f", typedScore) + " vs alt=" + dq + logged(alt) + dq +
                  " score=" + QString::asprintf("%.2f", altScore) + " (need gap≥" +
                  QString::asprintf("%.1f", gap) + ")");
    return altScore - typedScore >= gap;
}

} // namespace

using namespace switchwords;

const QSet<QString>& switchwords::englishKnownWords() {
    static const QSet<QString> s = wordsFrom(kEnglishKnownWords);
    return s;
}
const QSet<QString>& switchwords::englishTechWords() {
    static const QSet<QString> s = wordsFrom(kEnglishTechWords);
    return s;
}
const QSet<QString>& switchwords::englishCommonWords() {
    static const QSet<QString> s = wordsFrom(kEnglishCommonWords);
    return s;
}
const QSet<QString>& switchwords::fileExtensions() {
    static const QSet<QString> s = wordsFrom(kFileExtensions);
    return s;
}
const QSet<QString>& switchwords::russianKnownWords() {
    static const QSet<QString> s = wordsFrom(kRussianKnownWords);
    return s;
}
const QSet<QString>& switchwords::russianCommonWords() {
    static const QSet<QString> s = wordsFrom(kRussianCommonWords);
    return s;
}

QSet<QString> AutoSwitcher::forcedRussianSet() const {
    return lowerSet(settings_.forcedRussianWords());
}
QSet<QString> AutoSwitcher::forcedEnglishSet() const {
    return lowerSet(settings_.forcedEnglishWords());
}
QSet<QString> AutoSwitcher::neverSwitchSet() const {
    return lowerSet(settings_.neverSwitchWords());
}

AutoSwitcher::AutoSwitcher(Settings& settings, platform::Scheduler& scheduler, EventSynthesizer& synthesizer,
                           platform::InputSources* sources, platform::Sounds* sounds)
    : settings_(settings), scheduler_(scheduler), synthesizer_(synthesizer), sources_(sources),
      sounds_(sounds), lastInputTime_(-std::numeric_limits<double>::infinity()) {}
AutoSwitcher::~AutoSwitcher() = default;

void AutoSwitcher::WordsBefore::add(const CommittedWord& word, int keys) {
    visible += word.visibleChars + word.terminator;
    other += word.altChars + word.altTerminator;
    characters += characterCount(word.visibleChars) + characterCount(word.terminator);
    ++words;
    lastLetters = keys;
}

void AutoSwitcher::resetWord() {
    buffer_.clear();
    shiftedLetterCount_ = 0;
    wordRepeated_ = false;
}

// The modes, and what the words before tell about the one being typed.
void AutoSwitcher::clearModes() {
    inSlashCommand_ = inFlagToken_ = inEmail_ = false;
    tokenIsName_ = previousKeptEnglish_ = previousEndedSentence_ = false;
    shortSwitch_ = {};
    keptShort_ = {};
}

QString AutoSwitcher::applyCase(const std::vector<char32_t>& chars) const {
    QString out;
    out.reserve(qsizetype(chars.size()));
    for (std::size_t i = 0; i < chars.size(); ++i) {
        const QString c = charString(chars[i]);
        out += (i < buffer_.size() && buffer_[i].shifted) ? c.toUpper() : c;
    }
    return out;
}

bool AutoSwitcher::looksLikeAcronym() const {
    if (shiftedLetterCount_ < 2) return false;
    int letters = 0;
    for (const BufferEntry& e : buffer_)
        letters += isLetter(e.character) ? 1 : 0;
    if (letters == 0) return false;
    if (letters < 5) return true;
    if (2 * shiftedLetterCount_ >= letters) return true;
    bool previousShifted = false;
    for (const BufferEntry& e : buffer_) {
        if (!isLetter(e.character)) continue;
        if (e.shifted && previousShifted) return true;
        previousShifted = e.shifted;
    }
    return false;
}

AutoSwitcher::Chars AutoSwitcher::typedForm(std::size_t from, std::size_t to) const {
    Chars out;
    out.reserve(to - from);
    for (std::size_t i = from; i < to; ++i)
        out.push_back(buffer_[i].character);
    return out;
}

std::optional<AutoSwitcher::Chars> AutoSwitcher::otherForm(std::size_t from, std::size_t to,
                                                           const Source& source) const {
    Chars out;
    out.reserve(to - from);
    for (std::size_t i = from; i < to; ++i) {
        auto c = LayoutTranslator::character(buffer_[i].keyCode, source, false);
        if (!c) return std::nullopt;
        out.push_back(*c);
    }
    return out;
}

void AutoSwitcher::handleMouseDown() {
    resetWord();
    clearModes();
    pendingUndo_.reset();
    lastCommittedWord_.reset();
}

bool AutoSwitcher::handleKeyDown(const platform::Event& event, quint16 keyCode, quint64 flags) {
    // Retyped words and re-posted keys come back through the tap; they are ours, not the user's.
    if (event.sourceUserData() == EventSynthesizer::tag) return false;
    // The program got repeats of a held key that no key-down showed: the word being typed is left as
    // it stands, and the words before are not retyped with the next one, since their length is unknown.
    if (event.integerValue(platform::EventField::KeyboardRepeatsUnseen) > 0) {
        wordRepeated_ = !buffer_.empty();
        shortSwitch_ = {};
        keptShort_ = {};
    }
    ++keysSinceWordEnd_;
    if (leavesWord(keyCode)) return false;

    // Undo and conversion after the fact last only until the next key.
    pendingUndo_.reset();
    lastCommittedWord_.reset();

    // A shortcut chord is no typing.
    if (flags & kChordMask) {
        resetWord();
        clearModes();
        return false;
    }
    const auto layouts = currentLayouts();
    if (!layouts) return false;

    // A pause of more than three seconds starts a fresh word.
    const double now = scheduler_.now();
    if (now - lastInputTime_ > kIdleTimeout) {
        resetWord();
        clearModes();
    }
    lastInputTime_ = now;

    // Return, Tab and the keypad's Enter end the word without a character; when the word is
    // retyped the key is posted again after it, with its Shift (Shift+Return is a new line in chats).
    if (keyCode == KeyCode::Return || keyCode == KeyCode::Tab || keyCode == KeyCode::KeypadEnter) {
        endInOther_.clear();
        const bool result = endWord(std::nullopt, *layouts);
        clearModes();
        resetWord();
        if (!result) return false;
        const quint64 kept = flags & (EventFlags::Shift | EventFlags::NumericPad);
        queueHeld(scheduler_, synthesizer_,
                  [&out = synthesizer_, keyCode, kept] { out.pressKey(keyCode, kept); });
        return true;
    }

    // Backspace takes the last key back out of the word and passes.
    if (keyCode == KeyCode::Backspace) {
        // Deleting before the word leaves nothing known about the text the next word follows.
        if (buffer_.empty()) clearModes();
        if (!buffer_.empty()) {
            if (buffer_.back().shifted) shiftedLetterCount_ = std::max(0, shiftedLetterCount_ - 1);
            buffer_.pop_back();
        }
        if (buffer_.empty()) inSlashCommand_ = inFlagToken_ = false;
        return false;
    }
    return typeKey(keyCode, flags & EventFlags::Shift, *layouts);
}

// Escape and movement keys leave the word: nothing of it can be converted or undone any more.
bool AutoSwitcher::leavesWord(quint16 keyCode) {
    switch (keyCode) {
    case KeyCode::Escape:
    case KeyCode::Home:
    case KeyCode::PageUp:
    case KeyCode::End:
    case KeyCode::PageDown:
    case KeyCode::LeftArrow:
    case KeyCode::RightArrow:
    case KeyCode::DownArrow:
    case KeyCode::UpArrow:
        resetWord();
        pendingUndo_.reset();
        lastCommittedWord_.reset();
        clearModes();
        return true;
    default:
        return false;
    }
}

// Which of the English and Russian layouts is current; without both, or with a third layout
// current, there is nothing to switch between and the word is dropped.
std::optional<AutoSwitcher::Layouts> AutoSwitcher::currentLayouts() {
    const auto pair = LayoutTranslator::enabledEnglishAndRussian(sources_);
    if (!pair) {
        platform::log(kPrefix + "EN+RU pair not found — buffer cleared");
        resetWord();
        return std::nullopt;
    }
    const Source current = sources_ ? sources_->currentKeyboardSource() : nullptr;
    if (LayoutTranslator::sameSource(current, pair->en))
        return Layouts{pair->en, pair->ru, pair->en, Language::english, Language::russian};
    if (LayoutTranslator::sameSource(current, pair->ru))
        return Layouts{pair->ru, pair->en, pair->en, Language::russian, Language::english};
    platform::log(kPrefix + "current source " + (current ? current->identifier : QStringLiteral("nil")) +
                  " matches neither EN (" + pair->en->identifier + ") nor RU (" + pair->ru->identifier + ")");
    resetWord();
    return std::nullopt;
}

// A word end: a token's flip, else the decision, else the file extension.
bool AutoSwitcher::endWord(const std::optional<QString>& terminator, const Layouts& l) {
    if (buffer_.empty()) return !terminator && switchHeldAtLineEnd(l);
    if (wordRepeated_) {
        platform::log(kPrefix + "a key of the word was held and repeated — left as typed");
        keptShort_ = {};
        shortSwitch_ = {};
        previousKeptEnglish_ = previousEndedSentence_ = false;
        keysSinceWordEnd_ = 0;
        lastCommittedWord_.reset();
        return false;
    }
    if (inSlashCommand_ || inFlagToken_) {
        shortSwitch_ = {};
        keptShort_ = {};
        previousKeptEnglish_ = previousEndedSentence_ = false;
        keysSinceWordEnd_ = 0;
        return forceFlipSlashCommand(terminator, l.current, l.alt, l.currentLang);
    }
    shortListSwitch_ = shortKeptAfterEnglish_ = false;
    // Short words kept Latin go to Russian in the retype of the word that follows them directly;
    // after anything else in between they stay as they are.
    const bool direct = keysSinceWordEnd_ == int(buffer_.size()) + 1;
    if (!direct || l.currentLang != Language::english) keptShort_ = {};
    bool switched = decideAndSwitch(terminator, l.current, l.alt, l.currentLang, l.altLang, 1.0) ||
                    tryConvertFileExtension(terminator, l.current, l.alt, l.currentLang);
    keysSinceWordEnd_ = 0;

    // What this word tells about the next one.
    WordsBefore shortSwitch;
    if (switched && shortListSwitch_ && terminator && lastCommittedWord_)
        shortSwitch.add(*lastCommittedWord_, int(buffer_.size()));
    shortSwitch_ = shortSwitch;
    // A letter or two kept Latin for the English word before wait for the next word, after the run of
    // such words they follow, however long. A mark after them or any end but a space, Return or Tab
    // closes the phrase. A capital there starts a Russian sentence only after an English one; inside
    // a sentence it is a Latin letter or key name ("plan B", "Ctrl D").
    const char32_t last = buffer_.back().character;
    const bool held = !switched && shortKeptAfterEnglish_ && last != U',' && last != U'.' &&
                      (shiftedLetterCount_ == 0 || previousEndedSentence_);
    if (held && terminator == QStringLiteral(" ") && lastCommittedWord_) {
        keptShort_.add(*lastCommittedWord_, int(buffer_.size()));
    } else if (held && !terminator && direct && buffer_.size() >= 2 && !looksLikeAcronym()) {
        // At Return or Tab no word follows to tell: a pair of letters right after the word before
        // (no number between, "size 4 kb") reads as the Russian word it types there; a single
        // letter stays ("plan b"), and so does a pair in capitals.
        switched = switchHeldAtLineEnd(l);
    } else {
        keptShort_ = {};
    }
    previousKeptEnglish_ = !switched && l.currentLang == Language::english;
    previousEndedSentence_ =
        previousKeptEnglish_ && (last == U'.' || terminator == QStringLiteral(".") ||
                                 terminator == QStringLiteral("!") || terminator == QStringLiteral("?"));
    return switched;
}

// Return or Tab right after held short words, or ending one: the run goes to Russian when its last
// word has two letters or more, in one retype with the word in the buffer, if any.
bool AutoSwitcher::switchHeldAtLineEnd(const Layouts& l) {
    const bool ending = !buffer_.empty();
    if (l.currentLang != Language::english) return false;
    if (!ending && (keptShort_.empty() || keysSinceWordEnd_ != 1 || keptShort_.lastLetters < 2)) return false;
    QString typed, alt;
    if (ending) {
        const auto other = otherForm(0, buffer_.size(), l.alt);
        if (!other) return false;
        typed = applyCase(typedForm(0, buffer_.size()));
        alt = shiftedAsTyped(buffer_, *other, l.alt);
    }
    platform::log(kPrefix + "short words held at a line end alt=" + dq + logged(keptShort_.other + alt) + dq +
                  " — switching EN→RU");
    return performSwitch(typed, alt, std::nullopt, l.current, l.alt, keptShort_);
}

// A key that types a character: it joins the word, starts a token or an address, or ends the word.
bool AutoSwitcher::typeKey(quint16 keyCode, bool shift, const Layouts& l) {
    // A key that types nothing (function keys) discards the word.
    const auto typedChar = LayoutTranslator::character(keyCode, l.current, false);
    if (!typedChar) {
        resetWord();
        clearModes();
        return false;
    }
    const char32_t c = *typedChar;

    // "/" or "-" first with Russian current starts a command or flag token (see forceFlipSlashCommand).
    if (l.currentLang == Language::russian && buffer_.empty()) {
        if (c == U'/') return inSlashCommand_ = true, false;
        if (c == U'-') return inFlagToken_ = true, false;
    }

    const auto altChar = LayoutTranslator::character(keyCode, l.alt, false);
    const bool isDigit = c >= U'0' && c <= U'9';
    if (isDigit && !shift) tokenIsName_ = true;

    // "@" makes the word an address's local part, which must be Latin.
    if (shift && !isLetter(c) && LayoutTranslator::character(keyCode, l.current, true) == U'@')
        return handleEmailAtSign(l.english, l.currentLang);

    // Inside an address every key passes until Space.
    if (inEmail_) {
        if (keyCode == KeyCode::Space) {
            inEmail_ = false;
            resetWord();
        }
        return false;
    }

    // Letters, "-", keys that are letters in the other layout (the English "," "." ";" "'" "[" "]" are
    // Russian letters) and digits after letters extend the word. With Shift, a digit or hyphen key
    // types "!" or "_" and ends the word instead of joining it as the unshifted character.
    if (isLetter(c) || (!shift && c == U'-') || (!shift && altChar && isLetter(*altChar)) ||
        (!shift && isDigit && !buffer_.empty())) {
        const bool shifted = shift && isLetter(c);
        buffer_.push_back({keyCode, c, shifted});
        if (shifted) ++shiftedLetterCount_;
        return false;
    }

    // Any other key ends the word.
    char32_t terminatorChar = c;
    if (shift)
        if (auto shifted = LayoutTranslator::character(keyCode, l.current, true)) terminatorChar = *shifted;
    if (terminatorChar == U'_') tokenIsName_ = true;
    // A switched word is followed by what the key types in the other layout, with the same Shift.
    const auto inOther = LayoutTranslator::character(keyCode, l.alt, shift);
    endInOther_ = charString(inOther ? *inOther : terminatorChar);
    const bool result = endWord(charString(terminatorChar), l);
    inSlashCommand_ = inFlagToken_ = false;
    if (QChar::isSpace(terminatorChar)) tokenIsName_ = false;
    resetWord();
    return result;
}

bool AutoSwitcher::decideAndSwitch(const std::optional<QString>& terminator, const Source& currentSource,
                                   const Source& altSource, Language currentLang, Language altLang,
                                   double strictGap) {
    if (buffer_.empty()) return false;
    if (marksAndDigitsOnly(buffer_, altSource,
                           altLang == Language::russian ? forcedRussianSet() : forcedEnglishSet()))
        return false;
    const bool acronym = looksLikeAcronym();
    const bool name = currentLang == Language::english && readsAsName(buffer_, tokenIsName_);
    if (!acronym && !name && switchesWithTrailingLetter(terminator, currentSource, altSource, altLang))
        return true;

    // Trailing "," and "." are split off and decided apart from the letters before them.
    std::size_t coreEnd = buffer_.size();
    while (coreEnd > 0 && (buffer_[coreEnd - 1].character == U',' || buffer_[coreEnd - 1].character == U'.'))
        --coreEnd;
    if (coreEnd == 0) return false;
    const QString trailing = fromChars(typedForm(coreEnd, buffer_.size()));

    // A key with no character in the other layout leaves the word as typed.
    const Chars typedChars = typedForm(0, coreEnd);
    const auto altChars = otherForm(0, coreEnd, altSource);
    if (!altChars) return false;
    const QString typed = fromChars(typedChars);
    const QString alt = fromChars(*altChars);
    const QString typedWord = applyCase(typedChars) + trailing;
    const QString altWord = shiftedAsTyped(buffer_, *altChars, altSource) + trailing;

    // Kept so that the convert hotkey can still convert a word that stays.
    if (terminator)
        lastCommittedWord_ =
            CommittedWord{typedWord, currentSource, altWord, altSource, *terminator, endInOther_};
    else
        lastCommittedWord_.reset();

    // A Latin file or identifier name is no Russian word typed in the wrong layout.
    if (name) return false;
    const QSet<QString> forcedRussian = forcedRussianSet();
    const QSet<QString> forcedEnglish = forcedEnglishSet();
    if (staysAsTyped(typed, alt, currentLang, neverSwitchSet(), forcedRussian, forcedEnglish)) return false;
    // Right after a switch the short-word list alone made: a word that reads as English takes it back.
    if (!shortSwitch_.empty() && keysSinceWordEnd_ == int(buffer_.size()) + 1 &&
        currentLang == Language::russian && !acronym &&
        readsAsEnglish(typed, alt, buffer_.size(), strictGap, forcedEnglish)) {
        platform::log(kPrefix + "word after a short-word switch reads as English alt=" + dq + logged(alt) +
                      dq + " — switching back");
        return performSwitch(typedWord, altWord, terminator, currentSource, altSource, shortSwitch_);
    }

    // One trailing mark may be the last letter of a Russian word (see markReadsAsLetter).
    auto doSwitch = [&] {
        if (altLang == Language::russian && coreEnd + 1 == buffer_.size())
            if (const auto whole = otherForm(0, buffer_.size(), altSource))
                if (markReadsAsLetter(alt, fromChars(*whole), forcedRussian))
                    return performSwitch(typedWord, shiftedAsTyped(buffer_, *whole, altSource), terminator,
                                         currentSource, altSource, keptShort_);
        return performSwitch(typedWord, altWord, terminator, currentSource, altSource, keptShort_);
    };

    if (listedForSwitch(alt, altLang, forcedRussian, forcedEnglish)) return doSwitch();

    // Shifted acronyms (NASA) are left alone unless a list above named them.
    if (acronym) return false;

    // A known word of three or more letters in the other layout.
    if (altChars->size() >= 3 && knownWords(altLang).contains(alt)) {
        platform::log(kPrefix + "dictionary match alt=" + dq + logged(alt) + dq + " — switching");
        return doSwitch();
    }

    // Fewer than three keys are too few to score.
    if (buffer_.size() < 3) return false;

    if (altScoresBetter(typed, alt, currentLang, altLang, strictGap)) return doSwitch();
    return false;
}

// A known word of the other layout whose last letter arrived as "," or "." (the keys of б and ю); the
// short words kept before it go with it.
bool AutoSwitcher::switchesWithTrailingLetter(const std::optional<QString>& terminator,
                                              const Source& currentSource, const Source& altSource,
                                              Language altLang) {
    const char32_t last = buffer_.back().character;
    if (last != U',' && last != U'.') return false;
    const auto whole = otherForm(0, buffer_.size(), altSource);
    if (!whole) return false;
    const QString word = fromChars(*whole).toLower();
    if (!knownWords(altLang).contains(word) &&
        !(altLang == Language::english && englishTechWords().contains(word)))
        return false;
    platform::log(kPrefix + "dictionary match alt=" + dq + logged(word) + dq +
                  " (trailing punct as letter) — switching");
    return performSwitch(applyCase(typedForm(0, buffer_.size())), shiftedAsTyped(buffer_, *whole, altSource),
                         terminator, currentSource, altSource, keptShort_);
}

// The user's forced lists and the short common words of the other layout switch at any length.
bool AutoSwitcher::listedForSwitch(const QString& alt, Language altLang, const QSet<QString>& forcedRussian,
                                   const QSet<QString>& forcedEnglish) {
    const auto says = [&](const char* why, const char* how) {
        platform::log(kPrefix + why + " alt=" + dq + logged(alt) + dq + " — " + how);
        return true;
    };
    if (altLang == Language::russian) {
        if (forcedRussian.contains(alt)) return says("user forced-RU word", "switching");
        if (!russianCommonWords().contains(alt)) return false;
        // A letter or two right after an English word are far more often English too ("list b.",
        // "size 4 kb") than a Russian preposition, unless the next word goes to Russian: they wait
        // for it.
        if (alt.size() < 3) {
            if (previousKeptEnglish_) return shortKeptAfterEnglish_ = true, false;
            // Glued to a bracket or an operator ("f(x)", "b=1") the letters are code.
            if (!endsText(endInOther_)) return false;
            shortListSwitch_ = true;
        }
        return says("common-word match", "switching EN→RU");
    }
    if (forcedEnglish.contains(alt)) return says("user forced-EN word", "switching");
    if (englishTechWords().contains(alt)) return says("tech word match", "switching");
    return false;
}

const QSet<QString>& switchwords::knownWords(Bigrams::Language language) {
    return language == Bigrams::Language::english ? englishKnownWords() : russianKnownWords();
}

bool AutoSwitcher::performSwitch(const QString& originalWord, const QString& altWord,
                                 const std::optional<QString>& terminator, const Source& currentSource,
                                 const Source& altSource, const WordsBefore& before) {
    // The key that ended the word is typed as the other layout has it, as the word is.
    const QString end = terminator.value_or(QString());
    const QString altEnd = terminator ? endInOther_ : QString();
    if (terminator)
        lastCommittedWord_ = CommittedWord{altWord, altSource, originalWord, currentSource, altEnd, end};
    else
        lastCommittedWord_.reset();
    // The words before, each with its terminator, are deleted and typed again in the same retype.
    const int deleteCount = before.characters + int(buffer_.size());
    if (!before.empty())
        platform::log(kPrefix + "retyping " + QString::number(before.words) + " word(s) before with it");
    const QString text = before.other + altWord + altEnd;
    const QString undoText = before.visible + originalWord + end;
    // A word ended by Return or Tab leaves no undo: the key that follows it may have sent the text
    // or moved the focus, so deleting back from the caret would hit other text.
    queueRetype(deleteCount, altSource, text, undoText, currentSource, terminator.has_value());
    return true;
}

void AutoSwitcher::queueRetype(int deleteCount, const Source& source, const QString& text,
                               const QString& undoText, const Source& undoSource, bool recordUndo) {
    std::weak_ptr<int> alive = alive_;
    queueHeld(scheduler_, synthesizer_,
              [this, alive, deleteCount, source, text, undoText, undoSource, recordUndo] {
                  if (alive.expired()) return;
                  queueDeleteSelectType(synthesizer_, sources_, deleteCount, source, text);
                  synthesizer_.perform([this, alive, text, undoText, undoSource, recordUndo] {
                      if (alive.expired()) return;
                      if (recordUndo) pendingUndo_ = PendingUndo{undoText, characterCount(text), undoSource};
                      playPop(sounds_);
                  });
              });
}

bool AutoSwitcher::forceConvertBuffer() {
    if (buffer_.empty()) {
        platform::log(kPrefix + "forceConvert — buffer is empty, nothing to convert");
        return false;
    }
    if (wordRepeated_) {
        platform::log(kPrefix + "forceConvert — a key of the word repeated, its length is unknown");
        return false;
    }
    const auto pair = LayoutTranslator::enabledEnglishAndRussian(sources_);
    if (!pair) {
        platform::log(kPrefix + "forceConvert — EN+RU pair not found");
        return false;
    }
    const Source current = sources_ ? sources_->currentKeyboardSource() : nullptr;
    Source currentSource, target;
    if (LayoutTranslator::sameSource(current, pair->en))
        currentSource = pair->en, target = pair->ru;
    else if (LayoutTranslator::sameSource(current, pair->ru))
        currentSource = pair->ru, target = pair->en;
    else
        return false;
    const auto converted = otherForm(0, buffer_.size(), target);
    if (!converted) return false;
    const QString typedCased = applyCase(typedForm(0, buffer_.size()));
    const QString convertedCased = shiftedAsTyped(buffer_, *converted, target);
    platform::log(kPrefix + "FORCE convert " + dq + logged(typedCased) + dq + "→" + dq +
                  logged(convertedCased) + dq);
    queueRetype(int(buffer_.size()), target, convertedCased, typedCased, currentSource, true);
    resetWord();
    return true;
}

bool AutoSwitcher::convertLastCommittedWord() {
    if (!lastCommittedWord_) return false;
    const CommittedWord w = *lastCommittedWord_;
    const int deleteCount = characterCount(w.visibleChars) + characterCount(w.terminator);
    platform::log(kPrefix + "convert committed word " + dq + logged(w.visibleChars) + dq + "→" + dq +
                  logged(w.altChars) + dq);
    queueHeld(scheduler_, synthesizer_,
              [&out = synthesizer_, sources = sources_, sounds = sounds_, deleteCount, source = w.altSource,
               text = w.altChars + w.altTerminator] {
                  queueDeleteSelectType(out, sources, deleteCount, source, text);
                  out.perform([sounds] { playPop(sounds); });
              });
    lastCommittedWord_ = CommittedWord{w.altChars,      w.altSource,     w.visibleChars,
                                       w.visibleSource, w.altTerminator, w.terminator};
    pendingUndo_.reset();
    return true;
}

bool AutoSwitcher::consumePendingUndoIfAny() {
    if (!pendingUndo_) return false;
    const PendingUndo undo = *pendingUndo_;
    platform::log(kPrefix + "undo via Super+\\ — restoring " + dq + logged(undo.originalChars) + dq);
    pendingUndo_.reset();
    resetWord();
    performUndo(undo);
    return true;
}

void AutoSwitcher::performUndo(const PendingUndo& undo) {
    queueHeld(scheduler_, synthesizer_, [&out = synthesizer_, sources = sources_, undo] {
        queueDeleteSelectType(out, sources, undo.replacementLength, undo.originalSource, undo.originalChars);
    });
}

bool AutoSwitcher::runConvertChain() {
    // The user's conversion overrides what the words before said about the next one.
    shortSwitch_ = {};
    keptShort_ = {};
    previousKeptEnglish_ = previousEndedSentence_ = false;
    return forceConvertBuffer() || convertLastCommittedWord() || consumePendingUndoIfAny();
}

bool AutoSwitcher::forceFlipSlashCommand(const std::optional<QString>& terminator,
                                         const Source& currentSource, const Source& altSource,
                                         Language currentLang) {
    if (buffer_.empty() || currentLang != Language::russian) return false;
    const auto latin = otherForm(0, buffer_.size(), altSource);
    if (!latin) return false;
    for (char32_t c : *latin)
        if (!(c < 128 && QChar::isLetterOrNumber(c))) return false;
    // A capitalised Russian word after "/" or "-" is ordinary text.
    int letters = 0;
    const BufferEntry* firstLetter = nullptr;
    for (const BufferEntry& e : buffer_) {
        if (!isLetter(e.character)) continue;
        ++letters;
        if (!firstLetter) firstLetter = &e;
    }
    if (letters > 2 && shiftedLetterCount_ == 1 && firstLetter && firstLetter->shifted) return false;
    const QString typedCased = applyCase(typedForm(0, buffer_.size()));
    const QString latinCased = applyCase(*latin);
    platform::log(kPrefix + "force-flip latin token " + dq + logged(typedCased) + dq + "→" + dq +
                  logged(latinCased) + dq);
    const QString end = terminator.value_or(QString());
    queueRetype(int(buffer_.size()), altSource, latinCased + end, typedCased + end, currentSource,
                terminator.has_value());
    return true;
}

bool AutoSwitcher::handleEmailAtSign(const Source& englishSource, Language currentLang) {
    const auto latin = otherForm(0, buffer_.size(), englishSource);
    const Chars typed = typedForm(0, buffer_.size());
    int deleteCount = 0;
    QString text;
    const bool russian = currentLang == Language::russian;
    bool selectEnglish = russian, sound = russian;
    if (latin && *latin != typed) {
        deleteCount = int(buffer_.size());
        text = shiftedAsTyped(buffer_, *latin, englishSource);
        selectEnglish = sound = true;
        platform::log(kPrefix + "email — local part " + dq + logged(applyCase(typed)) + dq + "→" + dq +
                      logged(text) + dq);
    }
    queueHeld(scheduler_, synthesizer_,
              [&out = synthesizer_, sources = sources_, sounds = sounds_, deleteCount, englishSource,
               selectEnglish, sound, text] {
                  queueBackspaces(out, deleteCount);
                  if (selectEnglish) queueSelect(out, sources, englishSource);
                  out.sendUnicodeString(text + "@");
                  if (sound) out.perform([sounds] { playPop(sounds); });
              });
    inEmail_ = true;
    pendingUndo_.reset();
    lastCommittedWord_.reset();
    resetWord();
    return true;
}

bool AutoSwitcher::tryConvertFileExtension(const std::optional<QString>& terminator,
                                           const Source& currentSource, const Source& altSource,
                                           Language currentLang) {
    std::size_t dot = buffer_.size();
    for (std::size_t i = buffer_.size(); i-- > 0;)
        if (buffer_[i].keyCode == kDotKey) {
            dot = i;
            break;
        }
    if (dot == buffer_.size() || dot + 1 == buffer_.size()) return false;
    const Source english = currentLang == Language::english ? currentSource : altSource;
    const auto latin = otherForm(dot + 1, buffer_.size(), english);
    if (!latin) return false;
    const QString latinText = fromChars(*latin);
    if (!fileExtensions().contains(latinText.toLower())) return false;
    const QString dotChar = charString(buffer_[dot].character);
    const QString typedTail = fromChars(typedForm(dot + 1, buffer_.size()));
    if (dotChar == "." && typedTail == latinText) return false;
    QString newTail;
    for (std::size_t i = 0; i < latin->size(); ++i) {
        const QString c = charString((*latin)[i]);
        newTail += buffer_[dot + 1 + i].shifted ? c.toUpper() : c;
    }
    const QString end = terminator.value_or(QString());
    platform::log(kPrefix + "file extension " + dq + logged(dotChar + typedTail) + dq + "→" + dq + "." +
                  logged(newTail) + dq);
    queueRetype(int(buffer_.size() - dot), english, "." + newTail + end, dotChar + typedTail + end,
                currentSource, terminator.has_value());
    lastCommittedWord_.reset();
    return true;
}

} // namespace tovrika
