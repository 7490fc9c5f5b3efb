// SPDX-License-Identifier: Zlib
// Stats.cpp: statistics, the UTC calendar and the daily seed.
#include "Stats.h"

#include <algorithm>
#include <cstdio>

namespace {

// Turns the stored games and spot counts into one Stats record, and that record into a text table
// or a JSON object. Dates travel as yyyymmdd integers and times as hhmmss; stepping from day to
// day goes through a serial day number, so month ends and leap years need no special case.
// ComputeStats expects the games oldest first, because it takes its recent figures from the end of
// the vector. The same date helpers give the daily game its seed and the moments their text.
constexpr int kAverageOver = 10;
constexpr int kChartGames = 30;

// Days since 1970-01-01 of a civil date, and back (Howard Hinnant's
// days_from_civil / civil_from_days), so that no time zone is involved.
long long DaysFromCivil(int y, int m, int d) {
    // January and February count as the end of the previous year, which puts the leap day last and
    // keeps the month formula regular.
    y -= m <= 2;
    // Subtracting 399 makes the division round down for negative years: year -1 falls in era -1,
    // not 0.
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const long long yoe = y - era * 400;
    // Days since 1 March: 1 March gives 0 and 1 January gives (153 * 10 + 2) / 5 = 306.
    const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 1970-01-01 the era is 4 and doe is 135080, so 584388 + 135080 - 719468 = 0.
    return era * 146097 + doe - 719468;
}

// The exact inverse of DaysFromCivil, packed as yyyymmdd: 0 gives 19700101.
int CivilFromDays(long long z) {
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long doe = z - era * 146097;
    // Takes out the leap days before dividing by 365, so that the last day of a leap year does not
    // spill into the next one.
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // Gives January and February back to the calendar year they belong to.
    const int y = static_cast<int>(yoe + era * 400 + (m <= 2));
    return y * 10000 + m * 100 + d;
}

long long DayNumber(int yyyymmdd) { return DaysFromCivil(yyyymmdd / 10000, yyyymmdd / 100 % 100, yyyymmdd % 100); }

std::string Fixed(double value, int decimals) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

}  // namespace

int UtcDay(std::time_t when) {
    const long long seconds = static_cast<long long>(when);
    // Rounds down before 1970 too: -1 second gives day -1, which is 19691231, where a plain
    // division would give day 0.
    const long long days = seconds >= 0 ? seconds / 86400 : -((-seconds + 86399) / 86400);
    return CivilFromDays(days);
}

int UtcTimeOfDay(std::time_t when) {
    long long s = static_cast<long long>(when) % 86400;
    // The remainder of a negative time is negative; -1 becomes 86399, which is 23:59:59.
    if (s < 0) s += 86400;
    // Packs the parts in decimal: 18367 seconds become 50607, for 05:06:07.
    return static_cast<int>(s / 3600 * 10000 + s % 3600 / 60 * 100 + s % 60);
}

// 20250301 gives 20250228, and 20240301 gives 20240229.
int PreviousDay(int yyyymmdd) { return CivilFromDays(DayNumber(yyyymmdd) - 1); }

// The seed depends on the exact text, DayText's dashes included; changing either would give the
// same day another game.
unsigned DailySeed(int yyyymmdd) {
    // FNV-1a over the day's text: stable on every machine and spread over
    // the whole range, so neighbouring days share nothing.
    const std::string text = "tarvik daily " + DayText(yyyymmdd);
    unsigned hash = 2166136261u;
    for (unsigned char c : text) {
        hash ^= c;
        // The product wraps around, which is well defined for unsigned and would not be for a
        // signed type.
        hash *= 16777619u;
    }
    return hash;
}

std::string DayText(int d) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", d / 10000, d / 100 % 100, d % 100);
    return text;
}

// Takes the two packed integers of UtcDay and UtcTimeOfDay: 20250304 and 50607 give
// 2025-03-04T05:06:07Z.
std::string MomentText(int day, int t) {
    char text[32];
    std::snprintf(text, sizeof text, "T%02d:%02d:%02dZ", t / 10000, t / 100 % 100, t % 100);
    return DayText(day) + text;
}

Stats ComputeStats(const std::vector<HistoryGame>& games, const std::vector<HistorySpot>& spots, int todayUtc) {
    Stats s;
    s.games = static_cast<int>(games.size());
    for (const HistoryGame& g : games) {
        // A bestId of 0 means no game seen yet, so the first game is taken even with a score of 0.
        // The strict comparison keeps the earlier game on a tie.
        if (s.bestId == 0 || g.score > s.best) {
            s.best = g.score;
            s.bestId = g.id;
        }
        if (g.tally >= kTallyFromEvents) ++s.exactGames;
        s.shots += g.shots;
        s.baskets += g.baskets;
        s.cleans += g.cleans;
        s.longestStreak = std::max(s.longestStreak, g.longestRun);
    }
    // With fewer than ten games the average covers those there are; with none the division is
    // skipped.
    const std::size_t lastTen = std::min<std::size_t>(games.size(), kAverageOver);
    for (std::size_t i = games.size() - lastTen; i < games.size(); ++i) s.averageLast10 += games[i].score;
    if (lastTen > 0) s.averageLast10 /= static_cast<double>(lastTen);
    if (s.shots > 0) s.accuracy = static_cast<double>(s.baskets) / s.shots;

    const std::size_t chart = std::min<std::size_t>(games.size(), kChartGames);
    for (std::size_t i = games.size() - chart; i < games.size(); ++i) {
        // The size before the push is the index this score is about to get. When the best game is
        // older than the chart, the field keeps its initial value.
        if (games[i].id == s.bestId) s.bestInLast30 = static_cast<int>(s.last30.size());
        s.last30.push_back(games[i].score);
    }
    for (const HistorySpot& spot : spots) {
        // The spot number indexes fixed arrays, so a stored row outside 0 .. 18 is left out.
        if (spot.spot < 0 || spot.spot >= kStartSpotCount) continue;
        s.spotShots[spot.spot] += spot.shots;
        s.spotBaskets[spot.spot] += spot.baskets;
    }

    std::vector<int> dailyDays;
    for (const HistoryGame& g : games) {
        if (g.daily == 0) continue;
        dailyDays.push_back(g.daily);
        if (g.daily == todayUtc) s.todayDailyBest = std::max(s.todayDailyBest, g.score);
    }
    // binary_search needs sorted days; several daily games on one day do no harm, since only
    // presence is asked.
    std::sort(dailyDays.begin(), dailyDays.end());
    auto played = [&](int day) { return std::binary_search(dailyDays.begin(), dailyDays.end(), day); };
    // A streak still counts on a day not yet played: it ends only when a
    // whole day goes by without one.
    int day = played(todayUtc) ? todayUtc : PreviousDay(todayUtc);
    // With 20250302 and 20250303 played and today, 20250304, still open, the walk starts at
    // 20250303 and counts 2.
    while (played(day)) {
        ++s.dailyDaysInRow;
        day = PreviousDay(day);
    }
    return s;
}

std::string StatsTable(const Stats& s) {
    std::string out;
    auto row = [&out](const std::string& name, const std::string& value) {
        char line[96];
        std::snprintf(line, sizeof line, "%-26s %s\n", name.c_str(), value.c_str());
        out += line;
    };
    row("games played", std::to_string(s.games));
    // Shown only when some games have inexact figures.
    if (s.exactGames < s.games)
        row("exact figures", std::to_string(s.exactGames) + " of " + std::to_string(s.games) +
                                 " games (older rows guessed some: maybe too low)");
    row("best", std::to_string(s.best));
    row("average of the last 10", Fixed(s.averageLast10, 1));
    row("accuracy (baskets/shots)", Fixed(s.accuracy * 100.0, 1) + "% (" + std::to_string(s.baskets) + "/" +
                                        std::to_string(s.shots) + ")");
    row("clean baskets", std::to_string(s.cleans));
    row("longest streak", std::to_string(s.longestStreak));
    row("today's daily best", s.todayDailyBest < 0 ? "not played" : std::to_string(s.todayDailyBest));
    row("daily days in a row", std::to_string(s.dailyDaysInRow));
    std::string scores;
    for (std::size_t i = 0; i < s.last30.size(); ++i)
        scores += (i ? " " : "") + std::to_string(s.last30[i]) + (int(i) == s.bestInLast30 ? "*" : "");
    row("last 30 scores", scores.empty() ? "-" : scores);
    out += "spot  points  shots  baskets  make rate\n";
    for (int i = 0; i < kStartSpotCount; ++i) {
        char line[96];
        // A dash stands for a spot without shots, which also avoids dividing by zero; 2 baskets
        // from 3 shots print as 67%.
        const std::string rate = s.spotShots[i] ? Fixed(100.0 * s.spotBaskets[i] / s.spotShots[i], 0) + "%" : "-";
        // The points column is the spot's value before any multiplier.
        std::snprintf(line, sizeof line, "%4d  %6d  %5d  %7d  %9s\n", i, i < BALL_POSES3_COUNT ? 75 : 50,
                      s.spotShots[i], s.spotBaskets[i], rate.c_str());
        out += line;
    }
    return out;
}

std::string StatsJson(const Stats& s) {
    // A count of 0 gives [] and reads no element, so an empty history still makes valid JSON.
    auto list = [](const int* values, std::size_t count) {
        std::string out = "[";
        for (std::size_t i = 0; i < count; ++i) out += (i ? "," : "") + std::to_string(values[i]);
        return out + "]";
    };
    std::string out = "{\"games\":" + std::to_string(s.games);
    out += ",\"games_with_exact_figures\":" + std::to_string(s.exactGames);
    out += ",\"best\":" + std::to_string(s.best);
    out += ",\"average_last_10\":" + Fixed(s.averageLast10, 2);
    out += ",\"shots\":" + std::to_string(s.shots);
    out += ",\"baskets\":" + std::to_string(s.baskets);
    // A fraction here, while the table shows a percentage: 0.4567 against 45.7%.
    out += ",\"accuracy\":" + Fixed(s.accuracy, 4);
    out += ",\"clean_baskets\":" + std::to_string(s.cleans);
    out += ",\"longest_streak\":" + std::to_string(s.longestStreak);
    out += ",\"last_30\":" + list(s.last30.data(), s.last30.size());
    out += ",\"best_in_last_30\":" + std::to_string(s.bestInLast30);
    out += ",\"spot_shots\":" + list(s.spotShots, kStartSpotCount);
    out += ",\"spot_baskets\":" + list(s.spotBaskets, kStartSpotCount);
    // A negative best means no daily game today; null keeps that apart from a real score of 0.
    out += ",\"today_daily_best\":" + (s.todayDailyBest < 0 ? std::string("null") : std::to_string(s.todayDailyBest));
    out += ",\"daily_days_in_a_row\":" + std::to_string(s.dailyDaysInRow);
    return out + "}\n";
}
