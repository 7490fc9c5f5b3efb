// SPDX-License-Identifier: Zlib
// DailySeed.h: the daily challenge's seed and the UTC calendar it is told in:
// the same for everyone, on every machine. A record names the day its
// DAILY GAME click plays in a line of its own ("# daily-day 20250304").
#pragma once

#include <ctime>
#include <string>

// yyyymmdd and hhmmss of a moment, in UTC.
int UtcDay(std::time_t when);
int UtcTimeOfDay(std::time_t when);
// Whether yyyymmdd names a day of the calendar (year 1 to 9999): the month
// has that day, February 29 only in a leap year.
bool IsRealDay(long long yyyymmdd);
// The day before yyyymmdd.
int PreviousDay(int yyyymmdd);
// The seed of the daily challenge of a UTC day: the same for everyone.
unsigned DailySeed(int yyyymmdd);

// "2025-03-04"; with a time of day, "2025-03-04T05:06:07Z".
std::string DayText(int yyyymmdd);
std::string MomentText(int yyyymmdd, int hhmmss);

// The record's line that names the run's day, without its "# ".
std::string DayNote(int yyyymmdd);
// The day named by a "# daily-day N" line of a script's text, or 0.
int DayInScript(const std::string& text);
