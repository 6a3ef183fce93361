// The bar's clock text and the calendar popover that a click on the clock opens above it.
#include "calculator/window/CalculatorLauncher.h"
#include "platform/ApplicationHost.h"
#include "platform/Log.h"
#include "platform/Scheduler.h"
#include "platform/Services.h"
#include "platform/Workspace.h"
#include "taskbar/TaskbarModel.h"
#include "taskbar/TaskbarPanel.h"

#include <QHash>
#include <QLocale>
#include <QUrl>
#include <mutex>
#include <unicode/udatpg.h>

namespace tovrika {
namespace {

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

QString TaskbarPanel::clockFormat(const QLocale& locale) {
    return formatForTemplate(locale, QStringLiteral("HH:mm EEE d MMM"));
}

QString TaskbarPanel::calendarTitleFormat(const QLocale& locale) {
    return formatForTemplate(locale, QStringLiteral("EEEE d MMMM yyyy"));
}

void TaskbarPanel::updateClock() {
    if (!running_) return;
    const QLocale locale;
    clockText_ =
        locale.toString(platform::service<platform::Scheduler>().currentDateTime(), clockFormat(locale));
    if (view_) view_->setClockText(clockText_);
}

bool TaskbarPanel::calendarShown() const {
    return calendarPopover_ && calendarPopover_->isShown();
}

void TaskbarPanel::clockClicked() {
    if (!running_ || !view_) return; // no clock
    if (calendarShown()) {
        calendarPopover_->close();
        calendarPopover_.reset();
        return;
    }
    calendarPopover_.reset();
    auto popover = makePopup(PopupKind::calendar);
    if (!popover) return;
    const QLocale locale;
    popover->showCalendar(locale.toString(platform::service<platform::Scheduler>().currentDateTime(),
                                          calendarTitleFormat(locale)));
    calendarPopover_ = std::move(popover);
}

// Each link closes the popover first; the field keeps it until the next click on the clock.
void TaskbarPanel::openSystemCalendar() {
    if (calendarPopover_) calendarPopover_->close();
    // The desktop's calendar program, found by its desktop entry.
    const QString entry = taskbar::installedDesktopEntry(
        {"org.gnome.Calendar.desktop", "gnome-calendar.desktop", "org.kde.korganizer.desktop",
         "org.kde.merkuro.calendar.desktop", "evolution-calendar.desktop"});
    if (entry.isEmpty()) {
        platform::log(QStringLiteral("Tovrika: no calendar program is installed"));
        return;
    }
    platform::service<platform::Workspace>().openApplication(entry);
}

void TaskbarPanel::openCalculatorApp() {
    if (calendarPopover_) calendarPopover_->close();
    if (auto* host = platform::services().find<platform::ApplicationHost>()) host->activate();
    if (auto* calculator = platform::services().find<CalculatorLauncher>()) calculator->openOrFocus();
}

void TaskbarPanel::openDateTimeSettings() {
    if (calendarPopover_) calendarPopover_->close();
    const QUrl url(QStringLiteral("x-apple.systempreferences:com.apple.Date-Time-Settings.extension"));
    if (url.isValid()) platform::service<platform::Workspace>().openUrl(url);
}

} // namespace tovrika
