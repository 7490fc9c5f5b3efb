// SPDX-License-Identifier: Zlib
// RatioTable.h: turns the runs of one benchmark program into a table of
// ratios, each figure against a yardstick measured in the same run (or a
// fixed one, such as the frame period), with its goal and whether it is met.
//
// Absolute times on a shared machine move from run to run; a ratio of two
// figures taken minutes apart on the same machine moves much less, so the
// goals are stated as ratios only.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace tarvik_bench {

// What one benchmark left behind: CPU seconds per iteration (manual time for
// benchmarks that time themselves) and its counters, rates already per
// second. From the median of the repetitions when there are several.
struct Measured {
    double seconds = 0.0;
    std::map<std::string, double> counters;
    bool failed = false;
    std::string error;
};

class Results {
public:
    void Store(const std::string& name, const Measured& m, bool isMedian);
    // Whether the benchmark ran at all, with or without an error.
    bool Ran(const std::string& name) const { return m_runs.count(name) != 0; }
    // Null when the benchmark did not run (filtered out) or failed.
    const Measured* Find(const std::string& name) const;
    // The counter, or a negative value when the benchmark or counter is missing.
    double Counter(const std::string& name, const std::string& counter) const;
    double Seconds(const std::string& name) const;  // negative when missing
    // Benchmarks that reported an error instead of a figure.
    int FailedCount() const;

private:
    std::map<std::string, Measured> m_runs;
    std::map<std::string, bool> m_fromMedian;
};

// The console reporter, keeping every run it prints. Colours only on a
// terminal, so that a saved run reads as plain text.
class CollectingReporter : public benchmark::ConsoleReporter {
public:
    explicit CollectingReporter(Results& results);
    void ReportRuns(const std::vector<Run>& reports) override;

private:
    Results& m_results;
};

// How a figure is read from a run and shown.
enum class Quantity {
    kTime,     // seconds per iteration; shown in s, ms, us or ns
    kRate,     // the "items_per_second" counter; shown per second
    kMegabytes,  // the "peak_MB" counter
    kCounterTime,  // seconds in the counter named by Ratio::counter
    kCounterMegabytes,  // MB in the counter named by Ratio::counter
    kCount,        // a plain number in the counter named by Ratio::counter
};

struct Ratio {
    std::string what;
    std::string figure;     // benchmark name
    Quantity quantity = Quantity::kTime;
    std::string counter;    // kCounter*: which counter of both benchmarks
    std::string yardstickCounter;  // the yardstick's counter when not the same
    std::string yardstick;  // benchmark name; empty: fixedYardstick below
    double fixedYardstick = 0.0;
    std::string yardstickText;  // shown in the yardstick column
    // The ratio is figure / yardstick for times and memory, figure rate /
    // yardstick rate for rates: below 1 means a smaller share of the period,
    // above 1 a faster rate.
    std::string goalText;  // empty: reported only
    std::function<bool(double figure, double yardstick, double ratio)> met;
};

class RatioTable {
public:
    void Add(const Ratio& row) { m_rows.push_back(row); }
    // A line printed under the table, computed from the results (empty lines
    // are left out). A goal in a note is written "goal ...: met" or
    // "goal ...: NOT MET" (kNotMet); every kNotMet a note prints is counted
    // with the table's.
    void AddNote(std::function<std::string(const Results&)> note) { m_notes.push_back(note); }
    // Prints the table and the notes; returns the number of goals not met,
    // the notes' included.
    // Rows whose benchmarks were all filtered out are left out; a row whose
    // benchmark failed shows so and counts as not met.
    int Print(const Results& results, std::FILE* out) const;

private:
    std::vector<Ratio> m_rows;
    std::vector<std::function<std::string(const Results&)>> m_notes;
};

// What a goal not met reads, in the table and in the notes.
constexpr const char* kNotMet = "NOT MET";

// Short human forms: "1.23 ms", "4.56 G/s", "18.2 MB".
std::string FormatSeconds(double seconds);
std::string FormatRate(double perSecond);

// Goal tests.
std::function<bool(double, double, double)> RatioAtMost(double limit);
std::function<bool(double, double, double)> RatioAtLeast(double limit);
std::function<bool(double, double, double)> RatioAbove(double limit);
// figure - yardstick < limit (seconds): the figure's own cost.
std::function<bool(double, double, double)> DifferenceBelow(double limit);
std::function<bool(double, double, double)> FigureBelow(double limit);

}  // namespace tarvik_bench
