// SPDX-License-Identifier: Zlib
// DailySeed.cpp: the UTC calendar (no time zone is involved anywhere), the
// daily challenge's seed and the record's day line.
#include "core/DailySeed.h"

#include <cstdio>
#include <sstream>

#include "host/HostScript.h"

namespace {

const char* const kNoteKey = "daily-day";

// Days since 1970-01-01 of a civil date, and back (Howard Hinnant's
// days_from_civil / civil_from_days), so that no time zone is involved.
long long DaysFromCivil(int y, int m, int d) {
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const long long yoe = y - era * 400;
    const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

int CivilFromDays(long long z) {
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long doe = z - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    const int y = static_cast<int>(yoe + era * 400 + (m <= 2));
    return y * 10000 + m * 100 + d;
}

long long DayNumber(int yyyymmdd) { return DaysFromCivil(yyyymmdd / 10000, yyyymmdd / 100 % 100, yyyymmdd % 100); }

bool IsDay(long long d) {
    const long long month = d / 100 % 100, day = d % 100;
    return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

}  // namespace

bool IsRealDay(long long d) {
    if (d < 10101 || d > 99991231 || !IsDay(d)) return false;
    // The day itself, counted from the epoch and back, is the same day only
    // when the month has it (20270231 comes back as 20270303).
    return CivilFromDays(DayNumber(static_cast<int>(d))) == d;
}

int UtcDay(std::time_t when) {
    const long long seconds = static_cast<long long>(when);
    const long long days = seconds >= 0 ? seconds / 86400 : -((-seconds + 86399) / 86400);
    return CivilFromDays(days);
}

int UtcTimeOfDay(std::time_t when) {
    long long s = static_cast<long long>(when) % 86400;
    if (s < 0) s += 86400;
    return static_cast<int>(s / 3600 * 10000 + s % 3600 / 60 * 100 + s % 60);
}

int PreviousDay(int yyyymmdd) { return CivilFromDays(DayNumber(yyyymmdd) - 1); }

unsigned DailySeed(int yyyymmdd) {
    // FNV-1a over the day's text: stable on every machine and spread over
    // the whole range, so neighbouring days share nothing.
    const std::string text = "tarvik daily " + DayText(yyyymmdd);
    unsigned hash = 2166136261u;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 16777619u;
    }
    return hash;
}

std::string DayText(int d) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", d / 10000, d / 100 % 100, d % 100);
    return text;
}

std::string MomentText(int day, int t) {
    char text[32];
    std::snprintf(text, sizeof text, "T%02d:%02d:%02dZ", t / 10000, t / 100 % 100, t % 100);
    return DayText(day) + text;
}

std::string DayNote(int day) { return std::string(kNoteKey) + " " + std::to_string(day); }

int DayInScript(const std::string& text) {
    std::istringstream lines(text);
    std::string line;
    const std::string prefix = std::string("# ") + kNoteKey + " ";
    while (std::getline(lines, line)) {
        if (line.rfind(prefix, 0) != 0) continue;
        long long day = 0;
        std::string value = line.substr(prefix.size());
        if (!value.empty() && value.back() == '\r') value.pop_back();
        if (Osp::Host::ParseDecimal(value, 19700101, 99991231, day) && IsDay(day)) return int(day);
    }
    return 0;
}
