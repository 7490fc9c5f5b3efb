// SPDX-License-Identifier: Zlib
// BoardProtocol.h: what the board's HTTP API says, as plain records, and how
// a player reads it. No network here: the bodies are built and parsed from
// text, so every answer the server can give is testable on its own.
//
// Every parse takes untrusted text: a body that is not JSON, or lacks a field
// of the right type, gives false and a reason; nothing throws out of here.
#pragma once

#include <string>
#include <vector>

namespace Board {

// What one request came to.
enum class Outcome {
    Ok,           // the server took it (2xx)
    Refused,      // the server looked at it and said no (4xx): `check` says why
    Unreachable,  // no answer: no connection, a timeout, a broken answer
    Busy,         // the server asked to come back later (503, 429, 5xx)
};

struct Answer {
    Outcome outcome = Outcome::Unreachable;
    int status = 0;           // the HTTP status, 0 without an answer
    std::string body;         // as received
    std::string check;        // a refusal's check ("twice", "name-taken", ...)
    std::string error;        // a refusal's own sentence, or why there was no answer
    int retryAfterSeconds = 0;  // Busy: the server's Retry-After, 0 when not said
};

// Sorts an HTTP status and body into an Answer (the refusal's fields read
// from the body when it is the API's JSON).
Answer ReadAnswer(int status, const std::string& body, int retryAfterSeconds);

struct Player {
    std::string id;
    std::string name;
    std::string secret;  // never shown, never logged
};
struct Run {
    std::string id;
    std::string board;   // "daily" or "open"
    unsigned seed = 0;
    std::string day;     // YYYY-MM-DD
    bool ranked = true;
    std::string issued;  // RFC 3339 UTC
};
struct Placing {
    int score = 0;
    int rank = 0;  // 0: not ranked (a practice run)
    int of = 0;
    std::string replay;
};
struct Entry {
    int rank = 0;
    std::string name;
    int score = 0;
    std::string at;
    std::string replay;
};
struct Page {
    std::vector<Entry> entries;
    int of = 0;
};

std::string NameBody(const std::string& name);
std::string RunBody(const std::string& board);

bool ParsePlayer(const std::string& body, Player& player, std::string& error);
bool ParseRun(const std::string& body, Run& run, std::string& error);
bool ParsePlacing(const std::string& body, Placing& placing, std::string& error);
bool ParsePage(const std::string& body, Page& page, std::string& error);

// A name the server would take: 1 to 16 letters, digits, spaces, '.', '_'
// or '-' (ASCII; the server compares names without regard to case).
bool IsValidName(const std::string& name);

// text as one part of a path or a query value: every byte but letters,
// digits and "-._~" percent-encoded.
std::string Encoded(const std::string& text);

// 1204 -> "1,204".
std::string Grouped(int number);
// "DAILY RANK 12 OF 340", "BOARD RANK 3 OF 1,204", or for a practice run
// "SCORE 450: PRACTICE, NOT RANKED".
std::string PlacingText(const std::string& board, const Placing& placing);
// Why a submission was refused, in a player's words (short enough for the
// time-up screen).
std::string RefusalText(const std::string& check);

}  // namespace Board
