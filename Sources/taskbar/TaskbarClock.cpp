// The bar's clock text and the calendar popover that a click on the clock opens above it.
#include "taskbar/TaskbarClock.h"
#include "api/CalculatorLauncher.h"
#include "platform/ApplicationHost.h"
#include "platform/Log.h"
#include "platform/Scheduler.h"
#include "platform/Services.h"
#include "platform/Workspace.h"
#include "taskbar/TaskbarModel.h"
#include "taskbar/TaskbarStage.h"

#include <QCoreApplication>
#include <QHash>
#include <QLocale>
#include <QUrl>
#include <mutex>
#include <unicode/udatpg.h>

namespace tovrika {
namespace {

QString clockTr(const char* text) {
    return QCoreApplication::translate("TaskbarClock", text);
}

// ICU's pattern letters as Qt's date-format letters; quoted text and punctuation stay.
QString qtFormat(const QString& icu) {
    QString out;
    for (qsizetype i = 0; i < icu.size();) {
        const QChar c = icu[i];
        if (c == '\'') {
            const qsizetype end = icu.indexOf('\'', i + 1);
            const qsizetype stop = end < 0 ? icu.size() : end + 1;
            out += icu.mid(i, stop - i);
            i = stop;
            continue;
        }
        if (!c.isLetter()) {
            out += c;
            ++i;
            continue;
        }
        qsizetype n = 1;
        while (i + n < icu.size() && icu[i + n] == c)
            ++n;
        i += n;
        switch (c.unicode()) {
        case 'H':
        case 'k':
        case 'h':
        case 'K':
            out += n >= 2 ? "HH" : "H";
            break;
        case 'm':
            out += "mm";
            break;
        case 's':
            out += "ss";
            break;
        case 'E':
        case 'c':
        case 'e':
            out += n == 4 ? "dddd" : "ddd";
            break;
        case 'd':
            out += n >= 2 ? "dd" : "d";
            break;
        case 'M':
        case 'L':
            out += n >= 4 ? "MMMM" : n == 3 ? "MMM" : n == 2 ? "MM" : "M";
            break;
        case 'y':
        case 'Y':
        case 'u':
            out += n == 2 ? "yy" : "yyyy";
            break;
        default:
            break; // eras, day periods and the like are not asked for
        }
    }
    return out.trimmed();
}

// The locale's own arrangement of a date template: order, separators and word forms.
QString formatForTemplate(const QLocale& locale, const QString& templ) {
    // A memo of pure ICU answers, the same in every world, so it is kept for the process.
    static std::mutex mutex;
    static QHash<QString, QString> cache;
    const QString cacheKey = locale.name() + '|' + templ;
    std::lock_guard lock(mutex);
    if (auto it = cache.find(cacheKey); it != cache.end()) return *it;
    QString skeleton;
    for (QChar c : templ)
        if (c.isLetter()) skeleton += c;
    QString result;
    UErrorCode status = U_ZERO_ERROR;
    UDateTimePatternGenerator* generator = udatpg_open(locale.bcp47Name().toUtf8().constData(), &status);
    if (U_SUCCESS(status) && generator) {
        UChar buffer[256];
        const int32_t length =
            udatpg_getBestPattern(generator, reinterpret_cast<const UChar*>(skeleton.utf16()),
                                  int32_t(skeleton.size()), buffer, 256, &status);
        if (U_SUCCESS(status) && length > 0)
            result = qtFormat(QString::fromUtf16(reinterpret_cast<const char16_t*>(buffer), length));
    }
    if (generator) udatpg_close(generator);
    if (result.isEmpty()) result = qtFormat(templ);
    cache.insert(cacheKey, result);
    return result;
}

} // namespace

CalendarLayout calendarLayout(const QSizeF& picker) {
    constexpr double S = 1.6;
    const double w = S * picker.width(), h = S * picker.height();
    CalendarLayout l;
    l.content = QSizeF(w + 32, h + 172);
    l.title = QRectF(16, h + 134, w, 24);
    l.calendar = QRectF(16, 124, w, h);
    l.separator = QRectF(16, 114, w, 1);
    l.calendarLink = QRectF(16, 78, w, 26);
    l.calculatorLink = QRectF(16, 46, w, 26);
    l.settingsLink = QRectF(16, 14, w, 26);
    return l;
}

QString TaskbarClock::clockFormat(const QLocale& locale) {
    return formatForTemplate(locale, QStringLiteral("HH:mm EEE d MMM"));
}

QString TaskbarClock::calendarTitleFormat(const QLocale& locale) {
    return formatForTemplate(locale, QStringLiteral("EEEE d MMMM yyyy"));
}

TaskbarClock::~TaskbarClock() {
    if (timer_) scheduler_.cancel(*timer_);
    if (wakeObserver_) workspace_.removeObserver(*wakeObserver_);
}

void TaskbarClock::start() {
    // After a sleep the wall clock jumped: show it at once and aim at the new next minute.
    wakeObserver_ =
        workspace_.addObserver([this](platform::Workspace::Event e, const platform::RunningApplication&) {
            if (e == platform::Workspace::Event::didWake) updateClock();
        });
    updateClock();
}

void TaskbarClock::stop() {
    if (timer_) scheduler_.cancel(*timer_);
    timer_.reset();
    if (wakeObserver_) workspace_.removeObserver(*wakeObserver_);
    wakeObserver_.reset();
    if (popover_) popover_->close();
    popover_.reset();
    clockText_.clear();
}

double TaskbarClock::secondsToNextChange(const QDateTime& now, const QString& format) {
    // Text between quotes is literal; only the fields decide how often the text changes.
    QString fields;
    bool quoted = false;
    for (QChar c : format) {
        if (c == '\'')
            quoted = !quoted;
        else if (!quoted)
            fields += c;
    }
    const qint64 ms = now.time().msecsSinceStartOfDay();
    const qint64 period = fields.contains('s') ? 1000 : 60000;
    // A timer that fires early finds the old text and simply aims again.
    return double(period - ms % period) / 1000.0;
}

void TaskbarClock::armTimer() {
    auto& s = scheduler_;
    if (timer_) s.cancel(*timer_);
    const QLocale locale;
    timer_ = s.after(secondsToNextChange(s.currentDateTime(), clockFormat(locale)), [this] {
        timer_.reset();
        updateClock();
    });
}

void TaskbarClock::updateClock() {
    if (!bar_.isRunning()) return;
    const QLocale locale;
    clockText_ = locale.toString(scheduler_.currentDateTime(), clockFormat(locale));
    if (auto* view = bar_.view()) view->setClockText(clockText_);
    armTimer();
}

bool TaskbarClock::calendarShown() const {
    return popover_ && popover_->isShown();
}

void TaskbarClock::clockClicked() {
    if (!bar_.isRunning() || !bar_.view()) return; // no clock
    if (calendarShown()) {
        popover_->close();
        popover_.reset();
        return;
    }
    popover_.reset();
    auto popover = bar_.makePopup(PopupKind::calendar);
    if (!popover) return;
    const QLocale locale;
    popover->showCalendar(locale.toString(scheduler_.currentDateTime(), calendarTitleFormat(locale)));
    popover_ = std::move(popover);
}

// Each link closes the popover first; the field keeps it until the next click on the clock.
void TaskbarClock::openSystemCalendar() {
    if (popover_) popover_->close();
    // The desktop's calendar program, found by its desktop entry.
    const QString entry = taskbar::installedDesktopEntry(
        {"org.gnome.Calendar.desktop", "gnome-calendar.desktop", "org.kde.korganizer.desktop",
         "org.kde.merkuro.calendar.desktop", "evolution-calendar.desktop"});
    if (entry.isEmpty() || !workspace_.openApplication(entry))
        tellWhyNothingHappened(bar_.peers(), clockTr("No calendar program is installed."),
                               QStringLiteral("Tovrika: no calendar program is installed"));
}

void TaskbarClock::openCalculatorApp() {
    if (popover_) popover_->close();
    if (host_) host_->activate();
    if (auto* calculator = bar_.peers().calculator) calculator->openOrFocus();
}

void TaskbarClock::openDateTimeSettings() {
    if (popover_) popover_->close();
    const QUrl url(QStringLiteral("x-apple.systempreferences:com.apple.Date-Time-Settings.extension"));
    // The workspace logs why it found no date and time settings.
    if (!workspace_.openUrl(url))
        tellWhyNothingHappened(
            bar_.peers(), clockTr("This desktop has no date and time settings the suite knows how to open."),
            QStringLiteral("Tovrika: no date and time settings to open"));
}

} // namespace tovrika
