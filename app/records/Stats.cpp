// SPDX-License-Identifier: Zlib
// Stats.cpp: the statistics of the kept games and their outputs.
#include "app/records/Stats.h"

#include <algorithm>
#include <cstdio>

#include "store/ScoreDbManager.h"

namespace {

// The averaging window must stay no larger than kChartGames, because both figures are read from
// the same list of newest games.
constexpr int kAverageOver = 10;
// This is also the number of games LoadStats asks the store for.
constexpr int kChartGames = 30;


// Text beyond 31 characters is cut by snprintf rather than written past the buffer.
std::string Fixed(double value, int decimals) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

}  // namespace

// Clamps at output time only, so the sums themselves stay raw: -5 shows as 0, and 1000000000000
// shows as 999999999999.
long long Shown(long long count) { return std::min(std::max(count, 0LL), kShownLimit); }

// ComputeStats and LoadStats both end here, so a figure is derived the same way from rows in
// memory and from the store. It expects h.newest oldest first, since it takes the tail as the
// latest games. storedBest keeps its -1 for LoadStats to fill.
Stats StatsFromSummary(const HistorySummary& h, int) {
    Stats s;
    s.games = h.games;
    s.exactGames = h.exactGames;
    s.best = h.best;
    s.bestId = h.bestId;
    s.shots = h.shots;
    s.baskets = h.baskets;
    s.cleans = h.cleans;
    s.longestStreak = h.longestRun;
    const std::vector<HistoryGame>& newest = h.newest;
    const std::size_t lastTen = std::min<std::size_t>(newest.size(), kAverageOver);
    // Sums into averageLast10 before dividing. With 30 games this visits indexes 20 to 29; with 4
    // games it visits 0 to 3, and the sum is divided by 4.
    for (std::size_t i = newest.size() - lastTen; i < newest.size(); ++i) s.averageLast10 += newest[i].score;
    if (lastTen > 0) s.averageLast10 /= static_cast<double>(lastTen);
    // Without shots the accuracy stays 0 instead of dividing by zero; 3 baskets from 4 shots give
    // 0.75.
    if (s.shots > 0) s.accuracy = static_cast<double>(s.baskets) / static_cast<double>(s.shots);

    const std::size_t chart = std::min<std::size_t>(newest.size(), kChartGames);
    for (std::size_t i = newest.size() - chart; i < newest.size(); ++i) {
        // The size is read before the push, so it is the index this score is about to take. A best
        // game older than the chart matches nothing and leaves -1.
        if (newest[i].id == s.bestId) s.bestInLast30 = static_cast<int>(s.last30.size());
        s.last30.push_back(newest[i].score);
    }
    for (const HistorySpotTotal& spot : h.spots) {
        // The spot number indexes fixed arrays, so a row outside them has to be dropped first.
        // Several rows for one spot add up.
        if (spot.spot < 0 || spot.spot >= kStartSpotCount) continue;
        s.spotShots[spot.spot] += spot.shots;
        s.spotBaskets[spot.spot] += spot.baskets;
    }
    s.todayDailyBest = h.todayDailyBest;
    s.dailyDaysInRow = h.dailyDaysInRow;
    return s;
}

// Builds in memory the summary the store would otherwise supply, then hands it to
// StatsFromSummary. The games must come oldest first, because their tail becomes h.newest.
Stats ComputeStats(const std::vector<HistoryGame>& games, const std::vector<HistorySpot>& spots, int todayUtc) {
    HistorySummary h;
    h.games = static_cast<long long>(games.size());
    for (const HistoryGame& g : games) {
        // The first game is taken whatever its score, and later ones only when strictly higher.
        // With scores 40, 70, 70 the second game keeps the best.
        if (h.bestId == 0 || g.score > h.best) {
            h.best = g.score;
            h.bestId = g.id;
        }
        if (g.tally >= kTallyFromEvents) ++h.exactGames;
        h.shots += g.shots;
        h.baskets += g.baskets;
        h.cleans += g.cleans;
        h.longestRun = std::max(h.longestRun, g.longestRun);
    }
    const std::size_t chart = std::min<std::size_t>(games.size(), kChartGames);
    // chart never exceeds games.size(), so the start iterator stays in range; no games give an
    // empty list.
    h.newest.assign(games.end() - static_cast<std::ptrdiff_t>(chart), games.end());
    for (const HistorySpot& spot : spots) h.spots.push_back({spot.spot, spot.shots, spot.baskets});

    std::vector<int> dailyDays;
    for (const HistoryGame& g : games) {
        if (g.daily == 0) continue;
        dailyDays.push_back(g.daily);
        // Several plays of today's challenge keep only the highest score.
        if (g.daily == todayUtc) h.todayDailyBest = std::max(h.todayDailyBest, g.score);
    }
    // binary_search below needs sorted days. Repeated days do no harm, as only membership is
    // asked.
    std::sort(dailyDays.begin(), dailyDays.end());
    auto played = [&](int day) { return std::binary_search(dailyDays.begin(), dailyDays.end(), day); };
    // A streak still counts on a day not yet played: it ends only when a
    // whole day goes by without one.
    int day = played(todayUtc) ? todayUtc : PreviousDay(todayUtc);
    // Walks back until the first day without a game. If today is unplayed but the two days before
    // it were played, the count is 2.
    while (played(day)) {
        ++h.dailyDaysInRow;
        day = PreviousDay(day);
    }
    return StatsFromSummary(h, todayUtc);
}

// stats is assigned only once the summary has been read, so a failure leaves the caller's value as
// it was. PreviousDay is passed along so that the store steps through days on the same calendar as
// ComputeStats.
bool LoadStats(int todayUtc, Stats& stats) {
    HistorySummary summary;
    if (!HistoryDb::GetSummary(kChartGames, todayUtc, PreviousDay, summary)) return false;
    stats = StatsFromSummary(summary, todayUtc);
    int stored = -1;
    // A failed read or a negative score leaves -1, which the table prints as "none" and the JSON
    // as null.
    if (ScoreDbManager::GetHighestScore(stored) && stored >= 0) stats.storedBest = stored;
    return true;
}

std::string StatsTable(const Stats& s) {
    std::string out;
    // Names padded to one column; a value runs as long as it is, so no row
    // is ever cut (the last 30 scores of long games included).
    auto row = [&out](const std::string& name, const std::string& value) {
        out += name;
        // The comparison keeps the unsigned subtraction from wrapping on a long name. "clean
        // baskets" has 13 characters and gets 13 spaces, then the separating one.
        out.append(name.size() < 26 ? 26 - name.size() : 0, ' ');
        out += ' ' + value + '\n';
    };
    auto count = [](long long v) { return std::to_string(Shown(v)); };
    // Right-aligned in width, wider when the value is.
    auto column = [](const std::string& text, std::size_t width) {
        return std::string(text.size() < width ? width - text.size() : 0, ' ') + text;
    };
    row("games played", count(s.games));
    if (s.exactGames < s.games)
        row("exact figures", count(s.exactGames) + " of " + count(s.games) +
                                 " games (older rows guessed some: maybe too low)");
    row("best kept game", std::to_string(s.best));
    row("best score stored", s.storedBest < 0 ? "none" : std::to_string(s.storedBest));
    row("average of the last 10", Fixed(s.averageLast10, 1));
    // The ratio comes from the raw sums, while the counts in brackets are clamped, so the two can
    // disagree on a damaged history.
    row("accuracy (baskets/shots)",
        Fixed(s.accuracy * 100.0, 1) + "% (" + count(s.baskets) + "/" + count(s.shots) + ")");
    row("clean baskets", count(s.cleans));
    row("longest streak", std::to_string(s.longestStreak));
    row("today's daily best", s.todayDailyBest < 0 ? "not played" : std::to_string(s.todayDailyBest));
    row("daily days in a row", std::to_string(s.dailyDaysInRow));
    std::string scores;
    // The star marks the best score: 40, 70, 55 with bestInLast30 at 1 print as "40 70* 55". An
    // index of -1 marks none.
    for (std::size_t i = 0; i < s.last30.size(); ++i)
        scores += (i ? " " : "") + std::to_string(s.last30[i]) + (int(i) == s.bestInLast30 ? "*" : "");
    row("last 30 scores", scores.empty() ? "-" : scores);
    out += "spot  points  shots  baskets  make rate\n";
    for (int i = 0; i < kStartSpotCount; ++i) {
        // The rate is computed from the clamped counts, so it agrees with the numbers printed
        // beside it. A spot without shots shows "-" instead of dividing by zero.
        const long long shots = Shown(s.spotShots[i]), baskets = Shown(s.spotBaskets[i]);
        const std::string rate = shots ? Fixed(100.0 * static_cast<double>(baskets) / static_cast<double>(shots), 0) + "%" : "-";
        // The widths 4, 6, 5, 7 and 9 match the heading's words, so a change to the heading needs
        // the same change here.
        out += column(std::to_string(i), 4) + "  " + column(i < BALL_POSES3_COUNT ? "75" : "50", 6) + "  " +
               column(std::to_string(shots), 5) + "  " + column(std::to_string(baskets), 7) + "  " + column(rate, 9) +
               "\n";
    }
    return out;
}

// The object holds only numbers, nulls and fixed keys, so no text needs escaping. Accuracy is a
// ratio here, 0.7500 where the table prints 75.0%.
std::string StatsJson(const Stats& s) {
    auto list = [](const int* values, std::size_t count) {
        std::string out = "[";
        for (std::size_t i = 0; i < count; ++i) out += (i ? "," : "") + std::to_string(values[i]);
        return out + "]";
    };
    // Unlike list, this clamps each value, since spot totals are 64-bit sums.
    auto list64 = [](const long long* values, std::size_t count) {
        std::string out = "[";
        for (std::size_t i = 0; i < count; ++i) out += (i ? "," : "") + std::to_string(Shown(values[i]));
        return out + "]";
    };
    std::string out = "{\"games\":" + std::to_string(Shown(s.games));
    out += ",\"games_with_exact_figures\":" + std::to_string(Shown(s.exactGames));
    out += ",\"best\":" + std::to_string(s.best);
    out += ",\"best_score_stored\":" + (s.storedBest < 0 ? std::string("null") : std::to_string(s.storedBest));
    out += ",\"average_last_10\":" + Fixed(s.averageLast10, 2);
    out += ",\"shots\":" + std::to_string(Shown(s.shots));
    out += ",\"baskets\":" + std::to_string(Shown(s.baskets));
    out += ",\"accuracy\":" + Fixed(s.accuracy, 4);
    out += ",\"clean_baskets\":" + std::to_string(Shown(s.cleans));
    out += ",\"longest_streak\":" + std::to_string(s.longestStreak);
    out += ",\"last_30\":" + list(s.last30.data(), s.last30.size());
    // A best score older than the list stays -1 here, not null as for the missing scores.
    out += ",\"best_in_last_30\":" + std::to_string(s.bestInLast30);
    out += ",\"spot_shots\":" + list64(s.spotShots, kStartSpotCount);
    out += ",\"spot_baskets\":" + list64(s.spotBaskets, kStartSpotCount);
    out += ",\"today_daily_best\":" + (s.todayDailyBest < 0 ? std::string("null") : std::to_string(s.todayDailyBest));
    out += ",\"daily_days_in_a_row\":" + std::to_string(s.dailyDaysInRow);
    return out + "}\n";
}
