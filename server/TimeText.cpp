// SPDX-License-Identifier: Zlib
// TimeText.cpp: civil dates by arithmetic on days since 1970, so that no
// time zone, locale or the C library's mutable state comes into it.
#include "server/TimeText.h"

#include <chrono>
#include <cstdio>

namespace {

constexpr long long kDayMs = 86400000;

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
long long DaysFromCivil(long long y, unsigned m, unsigned d) {
    // Years are counted from March here, so January and February belong to the year before and a
    // leap day falls at the year's end.
    y -= m <= 2;
    // Division truncates toward zero, so 399 is taken off a negative year first to round the era
    // down and keep yoe in 0..399.
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Days before a month that is counted from March: 0 for March, 31 for April, 61 for May. The
    // -3 wraps in unsigned arithmetic and still gives m - 3.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

void CivilFromDays(long long z, long long& y, unsigned& m, unsigned& d) {
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Taking out the leap days gathered so far makes the division by 365 exact: the era's last
    // day, 146096, becomes 145999 and gives year 399, not 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = static_cast<long long>(yoe) + era * 400 + (m <= 2);
}

// Rounds down where / rounds toward zero: one millisecond before 1970 is in day -1, not day 0.
// Both callers pass a positive b.
long long FloorDiv(long long a, long long b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }

}  // namespace

long long NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::string DayOf(long long ms) {
    long long y;
    unsigned m, d;
    CivilFromDays(FloorDiv(ms, kDayMs), y, m, d);
    char text[48];
    std::snprintf(text, sizeof text, "%04lld-%02u-%02u", y, m, d);
    return text;
}

std::string InstantText(long long ms) {
    // With day rounded down, inDay stays in 0..86399999 for instants before 1970 too.
    const long long day = FloorDiv(ms, kDayMs), inDay = ms - day * kDayMs;
    char text[96];
    std::snprintf(text, sizeof text, "%sT%02lld:%02lld:%02lld.%03lldZ", DayOf(ms).c_str(), inDay / 3600000,
                  inDay / 60000 % 60, inDay / 1000 % 60, inDay % 1000);
    return text;
}

bool ParseDay(const std::string& day, long long& startMs) {
    if (day.size() != 10 || day[4] != '-' || day[7] != '-') return false;
    // With ten characters that are digits and dashes in fixed places, the conversions below cannot
    // throw.
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (day[i] < '0' || day[i] > '9') return false;
    const long long y = std::stoll(day.substr(0, 4));
    const unsigned m = static_cast<unsigned>(std::stoul(day.substr(5, 2)));
    const unsigned d = static_cast<unsigned>(std::stoul(day.substr(8, 2)));
    if (m < 1 || m > 12 || d < 1) return false;
    static const unsigned kLengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    if (d > kLengths[m - 1] + (m == 2 && leap)) return false;
    startMs = DaysFromCivil(y, m, d) * kDayMs;
    return true;
}

std::string IsoWeek(const std::string& day) {
    long long start = 0;
    if (!ParseDay(day, start)) return "";
    const long long days = start / kDayMs;
    // 1970-01-01 was a Thursday; ISO weeks start on Monday and belong to the
    // year that holds their Thursday.
    const long long weekday = ((days + 3) % 7 + 7) % 7;  // 0 = Monday
    // The Thursday decides the year: 2027-01-01 is a Friday, its week's Thursday is 2026-12-31,
    // 364 days after that year's first, so the result is 2026-W53.
    const long long thursday = days - weekday + 3;
    long long y;
    unsigned m, d;
    CivilFromDays(thursday, y, m, d);
    const long long week = (thursday - DaysFromCivil(y, 1, 1)) / 7 + 1;
    char text[48];
    std::snprintf(text, sizeof text, "%04lld-W%02lld", y, week);
    return text;
}
