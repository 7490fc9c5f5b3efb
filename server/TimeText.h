// SPDX-License-Identifier: Zlib
// TimeText.h: UTC days, weeks and instants as the API writes them.
#pragma once

#include <string>

// Milliseconds since 1970 (UTC), from the system's real-time clock.
long long NowMs();
// "YYYY-MM-DD" of the UTC day that holds ms.
std::string DayOf(long long ms);
// RFC 3339 in UTC to the millisecond: "2027-01-02T20:44:38.120Z".
std::string InstantText(long long ms);
// A valid "YYYY-MM-DD" (real month and day) gives true and the milliseconds
// at its start.
bool ParseDay(const std::string& day, long long& startMs);
// The ISO 8601 week of a valid day: "2027-W01".
std::string IsoWeek(const std::string& day);
