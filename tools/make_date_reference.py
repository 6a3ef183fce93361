#!/usr/bin/python3
"""Writes tests/calculator/window/DateReference.inc: differences between moments and sums of a
moment and an amount of one calendar unit, in two time zones with daylight-saving changes, as
python-dateutil computes them with the tz database (Debian: apt-get install python3-dateutil tzdata).

Rules the calculator follows, computed here with dateutil's calendar and zone arithmetic:
- years, months and days move the wall-clock date and keep the wall-clock time; a day the target
  month lacks becomes its last day; a wall-clock time the zone skips moves forward by the skip,
  a time it repeats is its first occurrence;
- seconds, minutes and hours are elapsed time;
- a difference counts whole months, then whole days, as far as they do not pass the later moment,
  then the elapsed hours and minutes left; the total days, hours and minutes are elapsed time
  (whole 24-hour spans for the days, so a 23-hour day counts 0).
Run from the repository root when the table should change; the tests read the committed table:
    /usr/bin/python3 tools/make_date_reference.py
"""
from datetime import datetime, timezone
from dateutil import tz
from dateutil.relativedelta import relativedelta

ZONES = ["Europe/Berlin", "America/New_York"]


def local(naive, zone):
    return tz.resolve_imaginary(naive.replace(tzinfo=zone, fold=0))


def utc(dt):
    return dt.astimezone(timezone.utc)


def later_by(earlier, months, days, zone):
    if months == 0 and days == 0:
        return earlier
    return local(earlier.replace(tzinfo=None) + relativedelta(months=months, days=days), zone)


def whole_days(earlier, months, later, zone):
    start = (earlier.replace(tzinfo=None) + relativedelta(months=months)).date()
    days = max(0, (later.date() - start).days)
    while days > 0 and utc(later_by(earlier, months, days, zone)) > utc(later):
        days -= 1
    return days


def difference(a, b, zone):
    earlier, later = (a, b) if utc(b) >= utc(a) else (b, a)
    months = max(0, (later.year - earlier.year) * 12 + later.month - earlier.month)
    while months > 0 and utc(later_by(earlier, months, 0, zone)) > utc(later):
        months -= 1
    days = whole_days(earlier, months, later, zone)
    rest = max(0, int((utc(later) - utc(later_by(earlier, months, days, zone))).total_seconds()))
    seconds = int((utc(later) - utc(earlier)).total_seconds())
    return (months // 12, months % 12, days, rest // 3600, rest % 3600 // 60,
            seconds // 86400, seconds // 3600, seconds // 60)


UNITS = ["seconds", "minutes", "hours", "days", "weeks", "months", "years"]


def add(start, amount, unit, zone):
    if unit in ("seconds", "minutes", "hours"):
        return (utc(start) + relativedelta(**{unit: amount})).astimezone(zone)
    return local(start.replace(tzinfo=None) + relativedelta(**{unit: amount}), zone)


def at(text, zone):
    return local(datetime.fromisoformat(text), zone)


DIFFERENCES = [
    ("2024-01-01 10:00", "2024-03-15 12:30"),
    ("2024-03-15 12:30", "2024-01-01 10:00"),
    ("2024-06-01 09:15", "2024-06-01 09:15"),
    ("2024-01-10 23:00", "2024-01-11 01:00"),
    ("2024-01-31 12:00", "2024-02-29 12:00"),
    ("2024-01-31 12:00", "2024-03-01 12:00"),
    ("2023-01-31 12:00", "2023-02-28 12:00"),
    ("2024-02-29 08:00", "2025-02-28 08:00"),
    ("2024-03-31 12:00", "2024-04-30 12:00"),
    ("2024-01-15 08:00", "2025-01-15 08:00"),
    ("2024-05-20 18:45", "2023-11-02 07:05"),
    # Each zone's 23-hour and 25-hour days, and a few hours into the short one.
    ("2024-03-31 00:00", "2024-04-01 00:00"),
    ("2024-10-27 00:00", "2024-10-28 00:00"),
    ("2024-03-31 00:00", "2024-03-31 05:00"),
    ("2024-03-28 12:00", "2024-04-02 11:00"),
    ("2024-03-10 00:00", "2024-03-11 00:00"),
    ("2024-11-03 00:00", "2024-11-04 00:00"),
    ("2024-03-10 00:00", "2024-03-10 05:00"),
    ("2024-11-02 01:30", "2024-11-03 03:00"),
    # A week over each change: seven calendar days, one hour short of or past seven elapsed ones.
    ("2024-03-25 00:00", "2024-04-01 00:00"),
    ("2024-03-07 00:00", "2024-03-14 00:00"),
    ("2024-10-22 00:00", "2024-10-29 00:00"),
]

ADDITIONS = [
    ("2024-03-15 12:30", 0, "days"),
    ("2024-01-31 10:00", 1, "months"),
    ("2024-02-29 10:00", 1, "years"),
    ("2024-03-31 10:00", -1, "months"),
    ("2024-01-31 10:00", 13, "months"),
    ("2024-01-10 23:00", 90, "minutes"),
    ("2024-12-31 23:59", 61, "seconds"),
    ("2024-01-01 00:00", -3, "days"),
    ("2024-01-01 00:00", 10, "weeks"),
    ("2024-01-15 12:00", 1000, "hours"),
    # Across the changes of both zones: calendar units keep the time, elapsed ones do not.
    ("2024-03-30 12:00", 1, "days"),
    ("2024-03-30 12:00", 24, "hours"),
    ("2024-03-30 12:00", 86400, "seconds"),
    ("2024-03-30 02:30", 1, "days"),
    ("2024-10-20 12:00", 1, "weeks"),
    ("2024-10-27 00:30", 3, "hours"),
    ("2024-03-09 12:00", 1, "days"),
    ("2024-03-09 02:30", 1, "days"),
    ("2024-03-09 12:00", 24, "hours"),
    ("2024-11-03 00:30", 2, "hours"),
    ("2024-11-02 01:30", 1, "days"),
    ("2024-02-10 02:30", 1, "months"),
]


def q(s):
    return '"' + s + '"'


lines = ["// Written by tools/make_date_reference.py with python-dateutil; do not edit."]
lines.append("#ifdef TOVRIKA_DATE_DIFFERENCES")
lines.append("// { zone, from, to, years, months, days, hours, minutes, total days, total hours, total minutes }")
for zone_name in ZONES:
    zone = tz.gettz(zone_name)
    for a, b in DIFFERENCES:
        fa, fb = at(a, zone), at(b, zone)
        d = difference(fa, fb, zone)
        if fa.utcoffset() == fb.utcoffset() and utc(fb) >= utc(fa):
            # Without a change of offset the components are dateutil's own difference.
            r = relativedelta(fb.replace(tzinfo=None), fa.replace(tzinfo=None))
            assert (r.years, r.months, r.days, r.hours, r.minutes) == d[:5], (a, b, r, d)
        lines.append("{%s, %s, %s, %s}," % (q(zone_name), q(fa.isoformat()), q(fb.isoformat()),
                                            ", ".join(str(x) for x in d)))
lines.append("#endif")
lines.append("#ifdef TOVRIKA_DATE_ADDITIONS")
lines.append("// { zone, start, amount, unit index, result }")
for zone_name in ZONES:
    zone = tz.gettz(zone_name)
    for s, amount, unit in ADDITIONS:
        start = at(s, zone)
        lines.append("{%s, %s, %d, %d, %s}," % (q(zone_name), q(start.isoformat()), amount, UNITS.index(unit),
                                              q(add(start, amount, unit, zone).isoformat())))
lines.append("#endif")
with open("tests/calculator/window/DateReference.inc", "w", encoding="utf-8") as f:
    f.write("\n".join(lines) + "\n")
print(f"{len(DIFFERENCES) * len(ZONES)} differences, {len(ADDITIONS) * len(ZONES)} additions")
