// SPDX-License-Identifier: Zlib
// RatioTable.cpp: collecting the runs and printing the table of ratios.
#include "bench/RatioTable.h"

#include <unistd.h>

#include <algorithm>

namespace tarvik_bench {

// Keeps one Measured per benchmark name and prints the ratios between them. CollectingReporter
// fills the Results while the benchmarks run; RatioTable::Print reads them afterwards, so it must
// come after the runs. Lookups answer -1 for a missing or failed figure, and Print takes zero or
// less as not measured. Rows are worked out first, then padded to common widths, and the notes
// follow with their own unmet goals added to the count.
void Results::Store(const std::string& name, const Measured& m, bool isMedian) {
    // A median, when repetitions give one, wins over the single runs.
    auto known = m_fromMedian.find(name);
    if (known != m_fromMedian.end() && known->second && !isMedian) return;
    // Among single runs the latest stays: 5 ms, then 7 ms leaves 7 ms, and a median of 6 ms
    // arriving later replaces it.
    m_runs[name] = m;
    m_fromMedian[name] = isMedian;
}

// A failed run is hidden here just like a missing one, which is how Counter() and Seconds() come
// to return -1 for both. Only Ran() tells them apart.
const Measured* Results::Find(const std::string& name) const {
    auto it = m_runs.find(name);
    if (it == m_runs.end() || it->second.failed) return nullptr;
    return &it->second;
}

double Results::Counter(const std::string& name, const std::string& counter) const {
    const Measured* m = Find(name);
    if (!m) return -1.0;
    auto it = m->counters.find(counter);
    return it == m->counters.end() ? -1.0 : it->second;
}

double Results::Seconds(const std::string& name) const {
    const Measured* m = Find(name);
    return m ? m->seconds : -1.0;
}

// Counts names, not runs, since repetitions share one entry.
int Results::FailedCount() const {
    int failed = 0;
    for (const auto& [name, m] : m_runs)
        if (m.failed) ++failed;
    return failed;
}

CollectingReporter::CollectingReporter(Results& results)
    : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular), m_results(results) {}

void CollectingReporter::ReportRuns(const std::vector<Run>& reports) {
    ConsoleReporter::ReportRuns(reports);
    for (const Run& run : reports) {
        const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
        // Mean, deviation and other aggregates would otherwise overwrite the entry under the same
        // name.
        if (run.run_type == Run::RT_Aggregate && !median) continue;
        // The key is the function name and its arguments, such as "BM_X/64", without the suffixes
        // the library adds for repetitions or timing. Repetitions and their median thus share a
        // key, and Ratio::figure must be spelled this way.
        std::string name = run.run_name.function_name;
        if (!run.run_name.args.empty()) name += "/" + run.run_name.args;
        Measured m;
        m.failed = run.error_occurred;
        m.error = run.error_message;
        // Benchmarks that time themselves (wall time of a child process) say
        // so in their name; the others are read as CPU time of the thread,
        // which a busy shared machine disturbs less than wall time.
        const bool wall = !run.run_name.time_type.empty();
        const double perUnit = benchmark::GetTimeUnitMultiplier(run.time_unit);
        // The adjusted times are per iteration in the run's own unit; the multiplier is units per
        // second, so 250 us / 1e6 gives 0.00025 s.
        m.seconds = (wall ? run.GetAdjustedRealTime() : run.GetAdjustedCPUTime()) / perUnit;
        for (const auto& [key, counter] : run.counters) m.counters[key] = counter.value;
        m_results.Store(name, m, median);
    }
}

namespace {

// The format must take exactly one double; text beyond 63 characters is cut.
std::string Printf(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Reads the figure and the yardstick alike, so both sides of a ratio are in the same unit. The
// counter argument matters only to the kCounter* quantities and kCount.
double Figure(const Results& results, const std::string& name, const Ratio& row, const std::string& counter) {
    switch (row.quantity) {
    case Quantity::kTime: return results.Seconds(name);
    case Quantity::kRate: return results.Counter(name, "items_per_second");
    case Quantity::kMegabytes: return results.Counter(name, "peak_MB");
    case Quantity::kCounterTime:
    case Quantity::kCounterMegabytes:
    case Quantity::kCount: return results.Counter(name, counter);
    }
    return -1.0;
}

std::string Show(double value, Quantity q) {
    switch (q) {
    case Quantity::kTime:
    case Quantity::kCounterTime: return FormatSeconds(value);
    case Quantity::kRate: return FormatRate(value);
    case Quantity::kMegabytes:
    case Quantity::kCounterMegabytes: return Printf("%.1f MB", value);
    case Quantity::kCount: return Printf("%.3g", value);
    }
    return "";
}

std::string Pad(const std::string& s, std::size_t width) {
    // The size test also keeps the unsigned subtraction from wrapping; longer text is returned
    // whole.
    return s.size() >= width ? s : s + std::string(width - s.size(), ' ');
}

}  // namespace

std::string FormatSeconds(double s) {
    // The largest unit that gives at least 1 is used: 0.034 prints as "34 ms", 0.0005 as "500 us".
    if (s >= 1.0) return Printf("%.3g s", s);
    if (s >= 1e-3) return Printf("%.3g ms", s * 1e3);
    if (s >= 1e-6) return Printf("%.3g us", s * 1e6);
    return Printf("%.3g ns", s * 1e9);
}

std::string FormatRate(double r) {
    if (r >= 1e9) return Printf("%.3g G/s", r / 1e9);
    if (r >= 1e6) return Printf("%.3g M/s", r / 1e6);
    if (r >= 1e3) return Printf("%.3g k/s", r / 1e3);
    return Printf("%.3g /s", r);
}

int RatioTable::Print(const Results& results, std::FILE* out) const {
    struct Line {
        std::string cells[6];
    };
    std::vector<Line> lines;
    lines.push_back({{"what", "figure", "yardstick", "ratio", "goal", "result"}});
    int notMet = 0;
    for (const Ratio& row : m_rows) {
        // A row stays when either side ran. With a fixed yardstick only the figure's benchmark
        // decides, and if just one of two benchmarks was filtered out, the row remains and reads
        // as failed or not run.
        if (!results.Ran(row.figure) && (row.yardstick.empty() || !results.Ran(row.yardstick))) continue;
        Line line;
        line.cells[0] = row.what;
        line.cells[4] = row.goalText.empty() ? "reported" : row.goalText;
        const double figure = Figure(results, row.figure, row, row.counter);
        const double yard =
            row.yardstick.empty()
                ? row.fixedYardstick
                : Figure(results, row.yardstick, row, row.yardstickCounter.empty() ? row.counter : row.yardstickCounter);
        const std::string yardName = row.yardstickText.empty() ? row.yardstick : row.yardstickText;
        // Zero is treated like the -1 of a missing figure, which also keeps the division below
        // from a zero yardstick.
        if (figure <= 0.0 || yard <= 0.0) {
            line.cells[1] = figure <= 0.0 ? "failed or not run" : Show(figure, row.quantity);
            line.cells[2] = yardName + (yard <= 0.0 ? ": failed or not run" : "");
            line.cells[3] = "-";
            line.cells[5] = row.goalText.empty() ? "-" : "not measured";
            // Without a goal, a missing figure costs nothing in the count.
            if (!row.goalText.empty()) ++notMet;
        } else {
            const double ratio = figure / yard;
            line.cells[1] = Show(figure, row.quantity);
            line.cells[2] = yardName + " = " + Show(yard, row.quantity);
            // Fewer decimals as the ratio grows: 150 prints as "150", 2.5 as "2.500", 0.0147 as
            // "0.0147".
            line.cells[3] = Printf(ratio >= 100.0 ? "%.0f" : (ratio >= 0.1 ? "%.3f" : "%.4f"), ratio);
            if (row.goalText.empty()) {
                line.cells[5] = "-";
            } else if (row.met && row.met(figure, yard, ratio)) {
                line.cells[5] = "met";
            } else {
                // A row with a goal text but no met function ends here too, and counts as not met.
                line.cells[5] = kNotMet;
                ++notMet;
            }
        }
        lines.push_back(line);
    }
    std::size_t width[6] = {};
    for (const Line& l : lines)
        for (int c = 0; c < 6; ++c) width[c] = std::max(width[c], l.cells[c].size());
    std::fprintf(out, "\nTable of ratios (each figure against a yardstick from the same run)\n\n");
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string text;
        for (int c = 0; c < 6; ++c) text += (c ? " | " : "") + Pad(lines[i].cells[c], width[c]);
        while (!text.empty() && text.back() == ' ') text.pop_back();
        std::fprintf(out, "%s\n", text.c_str());
        if (i == 0) {
            std::string rule;
            // "-|-" is as wide as the " | " between cells, which keeps the bars aligned under the
            // heading.
            for (int c = 0; c < 6; ++c) rule += (c ? "-|-" : "") + std::string(width[c], '-');
            std::fprintf(out, "%s\n", rule.c_str());
        }
    }
    std::fprintf(out, "\n");
    // A goal a note prints counts as well: each "NOT MET" it says is one.
    for (const auto& note : m_notes) {
        const std::string text = note(results);
        // A note returns an empty string when its benchmarks did not run; it is neither printed
        // nor counted.
        if (text.empty()) continue;
        std::fprintf(out, "%s\n", text.c_str());
        for (std::size_t at = text.find(kNotMet); at != std::string::npos; at = text.find(kNotMet, at + 1)) ++notMet;
    }
    std::fprintf(out, "\nGoals not met: %d\n", notMet);
    return notMet;
}

// The limit is captured by value, so the test outlives this call. A ratio equal to the limit
// passes here and in RatioAtLeast, but fails in RatioAbove.
std::function<bool(double, double, double)> RatioAtMost(double limit) {
    return [limit](double, double, double ratio) { return ratio <= limit; };
}
std::function<bool(double, double, double)> RatioAtLeast(double limit) {
    return [limit](double, double, double ratio) { return ratio >= limit; };
}
std::function<bool(double, double, double)> RatioAbove(double limit) {
    return [limit](double, double, double ratio) { return ratio > limit; };
}
// With a limit of 0.002, a figure of 0.005 s against 0.004 s passes, as the difference is 0.001.
std::function<bool(double, double, double)> DifferenceBelow(double limit) {
    return [limit](double figure, double yard, double) { return figure - yard < limit; };
}
// The yardstick is ignored by the test, yet the row still needs one above zero, or Print never
// calls it.
std::function<bool(double, double, double)> FigureBelow(double limit) {
    return [limit](double figure, double, double) { return figure < limit; };
}

}  // namespace tarvik_bench
