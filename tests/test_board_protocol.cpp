// SPDX-License-Identifier: Zlib
// The board client's reading of the API: answers sorted by status, bodies
// parsed from untrusted text, addresses it will or will not talk to, the
// player's words, the files in the data folder and what an answer means for
// a kept game.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "app/board/BoardDelivery.h"
#include "app/board/BoardFiles.h"
#include "app/board/BoardLink.h"
#include "app/board/BoardProtocol.h"
#include "tests/TestSupport.h"

namespace {

using Board::Outcome;

// Reads a whole file into a string. A file that cannot be opened gives an empty string, the same
// as an empty file, so a caller to whom the difference matters must check for the file itself.
std::string Read(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(BoardAnswer, StatusesSortIntoWhatTheClientDoesNext) {
    // The 4xx answers are final, except 429, which like the 5xx ones is worth another try. A body
    // that is not JSON still sorts by its status: the 404 is left with an empty check, while the
    // 502 page gets "busy". A redirect is not followed up as an answer; it counts as Unreachable.
    const struct {
        int status;
        const char* body;
        Outcome outcome;
        const char* check;
    } cases[] = {
        {200, R"({"score":1})", Outcome::Ok, ""},
        {201, R"({"run":"r"})", Outcome::Ok, ""},
        {409, R"({"error":"sent already","check":"twice"})", Outcome::Refused, "twice"},
        {400, R"({"error":"bad","check":"seed"})", Outcome::Refused, "seed"},
        {401, R"({"error":"who","check":"auth"})", Outcome::Refused, "auth"},
        {404, "not json at all", Outcome::Refused, ""},
        {429, R"({"error":"slow down","check":"rate"})", Outcome::Busy, "rate"},
        {503, R"({"error":"busy","check":"busy"})", Outcome::Busy, "busy"},
        {502, "<html>bad gateway</html>", Outcome::Busy, "busy"},
        {302, "", Outcome::Unreachable, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.status << " " << c.body);
        // The 7 is the server's wait in seconds, which must come through whatever the outcome is.
        const Board::Answer a = Board::ReadAnswer(c.status, c.body, 7);
        EXPECT_EQ(a.outcome, c.outcome);
        EXPECT_EQ(a.check, c.check);
        EXPECT_EQ(a.retryAfterSeconds, 7);
    }
}

TEST(BoardParse, ARunIsReadOnlyWhenEveryFieldIsThereAndInRange) {
    // A seed must fit 32 unsigned bits: 4294967295 is the last one taken, and 4294967296 is
    // refused rather than wrapped to 0. A seed may come as a string of digits, but "12x" is
    // refused whole, not read as 12. The run id may be a number, and the second case shows that
    // "ranked" and "issued" may be left out.
    const struct {
        const char* body;
        bool ok;
        unsigned seed;
    } cases[] = {
        {R"({"run":"r1","board":"open","seed":4294967295,"day":"2027-01-02","ranked":true,"issued":"x"})", true,
         4294967295u},
        {R"({"run":17,"board":"daily","seed":"12","day":"2027-01-02"})", true, 12},
        {R"({"run":"r1","board":"open","seed":4294967296,"day":"d"})", false, 0},
        {R"({"run":"r1","board":"open","seed":-1,"day":"d"})", false, 0},
        {R"({"run":"r1","board":"open","seed":1.5,"day":"d"})", false, 0},
        {R"({"run":"r1","board":"open","seed":"12x","day":"d"})", false, 0},
        {R"({"run":"r1","board":"weekly","seed":1,"day":"d"})", false, 0},
        {R"({"board":"open","seed":1,"day":"d"})", false, 0},
        {R"(["run"])", false, 0},
        {"{", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        Board::Run run;
        // No case in the table has the seed 99, so finding it afterwards proves that a refused
        // body wrote nothing there.
        run.seed = 99;
        std::string error;
        EXPECT_EQ(Board::ParseRun(c.body, run, error), c.ok) << error;
        if (c.ok) {
            EXPECT_EQ(run.seed, c.seed);
        } else {
            EXPECT_EQ(run.seed, 99u) << "a refused body leaves the run as it was";
            EXPECT_FALSE(error.empty());
        }
    }
}

TEST(BoardParse, APlacingWithoutARankIsAPracticeRun) {
    Board::Placing p;
    std::string error;
    // A null rank is read as 0, and PlacingText takes its practice wording from that, whichever
    // board is named.
    ASSERT_TRUE(Board::ParsePlacing(R"({"score":450,"rank":null,"of":null,"replay":"9"})", p, error)) << error;
    EXPECT_EQ(p.rank, 0);
    EXPECT_EQ(p.replay, "9");
    EXPECT_EQ(Board::PlacingText("daily", p), "SCORE 450: PRACTICE, NOT RANKED");
    // The same Placing is filled again, so the new rank must replace the 0. The replay id comes as
    // a number this time, which is accepted as well as a string.
    ASSERT_TRUE(Board::ParsePlacing(R"({"score":450,"rank":3,"of":1204,"replay":9})", p, error)) << error;
    EXPECT_EQ(Board::PlacingText("open", p), "BOARD RANK 3 OF 1,204");
    EXPECT_EQ(Board::PlacingText("daily", p), "DAILY RANK 3 OF 1,204");
    EXPECT_FALSE(Board::ParsePlacing(R"({"score":450,"rank":5,"of":4})", p, error)) << "a rank beyond the count";
    EXPECT_FALSE(Board::ParsePlacing(R"({"rank":1,"of":1})", p, error)) << "no score";
}

TEST(BoardParse, APageNeedsEveryEntryWhole) {
    Board::Page page;
    std::string error;
    // The second entry has no "at" and a number for its replay: the first may be missing, and the
    // second is kept as the text "7".
    ASSERT_TRUE(Board::ParsePage(
        R"({"of":340,"entries":[{"rank":1,"name":"ann","score":900,"at":"t","replay":"a"},
                                {"rank":12,"name":"bob","score":450,"replay":7}]})",
        page, error))
        << error;
    ASSERT_EQ(page.entries.size(), 2u);
    EXPECT_EQ(page.of, 340);
    EXPECT_EQ(page.entries[1].name, "bob");
    EXPECT_EQ(page.entries[1].replay, "7");
    // The one entry lacks its name, which is enough to refuse the whole page; the next body has an
    // object where the array belongs.
    EXPECT_FALSE(Board::ParsePage(R"({"of":1,"entries":[{"rank":1,"score":2,"replay":"a"}]})", page, error));
    EXPECT_FALSE(Board::ParsePage(R"({"of":1,"entries":{}})", page, error));
    EXPECT_EQ(page.entries.size(), 2u) << "a refused page leaves the one before";
}

TEST(BoardParse, APlayerKeepsTheSecretOnlyWhenOneCame) {
    Board::Player p;
    std::string error;
    ASSERT_TRUE(Board::ParsePlayer(R"({"player":"p1","secret":"s3cr3t","name":"Ann"})", p, error));
    EXPECT_EQ(p.secret, "s3cr3t");
    // The Player still holds the secret of the first body. An answer without one must clear it, or
    // an old secret would pass for a new one.
    ASSERT_TRUE(Board::ParsePlayer(R"({"player":"p1","name":"Anna"})", p, error));
    EXPECT_EQ(p.secret, "");
    EXPECT_FALSE(Board::ParsePlayer(R"({"player":"p1","secret":5,"name":"A"})", p, error));
}

TEST(BoardWords, NamesAndNumbers) {
    // The limit is 16 characters: "sixteen chars ok" just fits and "seventeen charsXX" is one too
    // long. "seventeen chars!" is also 16 long, so it is the exclamation mark that has it refused.
    // Letters outside ASCII, tabs and slashes are refused too.
    const struct {
        const char* name;
        bool ok;
    } names[] = {{"Ann", true},          {"a", true},   {"J. Doe_2-x", true}, {"", false},
                 {"sixteen chars ok", true}, {"seventeen chars!", false}, {"seventeen charsXX", false},
                 {"tab\there", false},   {"Zoë", false}, {"a/b", false}};
    for (const auto& n : names) EXPECT_EQ(Board::IsValidName(n.name), n.ok) << "'" << n.name << "'";
    // The sign is not counted as a digit when the commas are placed: -4500 gives -4,500.
    const struct {
        int n;
        const char* text;
    } numbers[] = {{0, "0"}, {999, "999"}, {1000, "1,000"}, {1204, "1,204"}, {1234567, "1,234,567"}, {-4500, "-4,500"}};
    for (const auto& n : numbers) EXPECT_EQ(Board::Grouped(n.n), n.text);
}

TEST(BoardWords, EveryRefusalHasItsOwnWordsAndAnUnknownOneStillReads) {
    const char* const checks[] = {"seed", "time-up", "score", "twice", "pace", "expired", "format", "auth", "name-taken"};
    std::set<std::string> seen;
    for (const char* c : checks) {
        const std::string words = Board::RefusalText(c);
        // insert() returns false in its second part when the words are in the set already, which
        // is how two checks sharing a text are caught.
        EXPECT_TRUE(seen.insert(words).second) << c << " shares its words: " << words;
        EXPECT_LE(words.size(), 64u) << "fits the time-up screen: " << words;
    }
    // A check the client does not know, such as one added to the server later, must still give the
    // player something to read.
    EXPECT_FALSE(Board::RefusalText("something-new").empty());
}

TEST(BoardAddress, OnlyAddressesTheSecretMayTravelTo) {
    const struct {
        const char* url;
        bool ok;
        bool https;
        const char* host;
        int port;
        const char* base;
    } cases[] = {
        {"http://127.0.0.1:8030", true, false, "127.0.0.1", 8030, ""},
        {"http://localhost/", true, false, "localhost", 80, ""},
        {"http://[::1]:9000/board/", true, false, "::1", 9000, "/board"},
        {"https://board.example.org", true, true, "board.example.org", 443, ""},
        {"https://board.example.org:8443/t", true, true, "board.example.org", 8443, "/t"},
        {"http://board.example.org", false, false, "", 0, ""},
        {"http://192.168.1.5:8030", false, false, "", 0, ""},
        {"ftp://127.0.0.1", false, false, "", 0, ""},
        {"https://", false, false, "", 0, ""},
        {"https://host:0", false, false, "", 0, ""},
        {"https://host:65536", false, false, "", 0, ""},
        {"https://host:12ab", false, false, "", 0, ""},
        {"https://user@host", false, false, "", 0, ""},
        {"https://host/a?b", false, false, "", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        Board::Address a;
        std::string error;
        ASSERT_EQ(Board::ParseAddress(c.url, a, error), c.ok) << error;
        if (!c.ok) {
            EXPECT_FALSE(error.empty());
            continue;
        }
        EXPECT_EQ(a.https, c.https);
        EXPECT_EQ(a.host, c.host);
        EXPECT_EQ(a.port, c.port);
        EXPECT_EQ(a.base, c.base);
    }
}

TEST(BoardFiles, TheSecretIsThePlayersAloneWhateverTheUmask) {
    tarvik_test::TempDir dir;
    // With a umask of 0 the system takes no permission bits away, so the mode found below is the
    // one SaveAccount itself brought about.
    const mode_t old = umask(0);
    Board::Account a;
    a.server = "http://127.0.0.1:1";
    a.on = true;
    a.player = "p7";
    a.name = "Ann";
    a.secret = "the-secret";
    std::string error;
    // The result is kept and asserted only after the umask is back. The umask belongs to the whole
    // process, and a failing ASSERT returns at once, which would leave it at 0 for the tests that
    // follow.
    const bool saved = Board::SaveAccount(dir.Path(), a, error);
    umask(old);
    ASSERT_TRUE(saved) << error;
    struct stat st {};
    ASSERT_EQ(stat(dir.File("board-secret").c_str(), &st), 0);
    // Read and write for the owner, nothing for group or others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(Read(dir.File("board.json")).find("the-secret"), std::string::npos)
        << "the settings, which anyone may read, hold no secret";

    Board::Account back;
    ASSERT_TRUE(Board::LoadAccount(dir.Path(), back, error)) << error;
    EXPECT_EQ(back.server, a.server);
    EXPECT_TRUE(back.on);
    EXPECT_EQ(back.player, "p7");
    EXPECT_EQ(back.name, "Ann");
    EXPECT_EQ(back.secret, "the-secret");

    ASSERT_TRUE(Board::ForgetPlayer(dir.Path(), error)) << error;
    // Loaded into the Account that still holds Ann's details, so a load must also clear the fields
    // the disk no longer has.
    ASSERT_TRUE(Board::LoadAccount(dir.Path(), back, error));
    EXPECT_FALSE(back.HasPlayer());
    EXPECT_EQ(back.name, "");
    EXPECT_EQ(back.server, a.server) << "forgetting the player keeps the board";
    EXPECT_TRUE(back.on);
    EXPECT_NE(stat(dir.File("board-secret").c_str(), &st), 0) << "the secret file is gone";
}

TEST(BoardFiles, BrokenSettingsAreLeftAsTheyAre) {
    tarvik_test::TempDir dir;
    // The unnamed stream is closed at the end of this statement, so the text is on disk before
    // LoadAccount reads it.
    std::ofstream(dir.File("board.json")) << "{not json";
    Board::Account a;
    // Set on beforehand, so that the check below shows the failed load switching it off and not
    // just leaving a default.
    a.on = true;
    std::string error;
    EXPECT_FALSE(Board::LoadAccount(dir.Path(), a, error));
    EXPECT_FALSE(a.on) << "an unreadable file turns nothing on";
    EXPECT_NE(error.find("board.json"), std::string::npos) << error;
    EXPECT_EQ(Read(dir.File("board.json")), "{not json");
}

TEST(BoardQueue, KeptGamesSurviveANewQueueInTheirOrder) {
    tarvik_test::TempDir dir;
    std::string error;
    {
        // The first queue is gone before the second one opens the folder, so what Load returns can
        // only come from disk. The ids are added in an order that is not alphabetical, so sorting
        // by name would not pass for keeping the order.
        Board::Queue q(dir.Path());
        // Run ids are the server's: anything, a path included, stays a name in the folder.
        for (const char* run : {"r-2", "../../escape", "r-1"})
            ASSERT_TRUE(q.Add({run, "open", std::string("# replay of ") + run + "\n"}, error)) << error;
    }
    // Looks one level above the data folder, where this id would lead if it were used as a path
    // from a folder inside it.
    EXPECT_FALSE(std::filesystem::exists(dir.Path() + "/../escape.json"));
    Board::Queue again(dir.Path());
    std::vector<Board::Pending> kept = again.Load();
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_EQ(kept[0].run, "r-2");
    EXPECT_EQ(kept[1].run, "../../escape");
    EXPECT_EQ(kept[2].run, "r-1");
    EXPECT_EQ(kept[1].replay, "# replay of ../../escape\n");
    EXPECT_TRUE(again.Remove("r-2"));
    EXPECT_TRUE(again.Remove("r-2")) << "removing what is gone already is no failure";
    kept = again.Load();
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].run, "../../escape");
}

TEST(BoardDelivery, WhatAnAnswerDoesToTheKeptGame) {
    // `stays` tells whether the game is still queued afterwards: only Later keeps it. A 200 with
    // an unreadable body still counts as delivered, so the game leaves the queue although no rank
    // can be shown. Where `words` is null the exact text is left open, but it may not be empty.
    const struct {
        int status;
        const char* body;
        Board::Delivery::Kind kind;
        bool stays;
        const char* words;
        int failures = 0;
    } cases[] = {
        {200, R"({"score":450,"rank":12,"of":340,"replay":"x"})", Board::Delivery::Kind::Placed, false,
         "DAILY RANK 12 OF 340"},
        {200, "garbled", Board::Delivery::Kind::Already, false, "on the board"},
        {409, R"({"error":"e","check":"twice"})", Board::Delivery::Kind::Already, false, "already on the board"},
        {422, R"({"error":"e","check":"score"})", Board::Delivery::Kind::Refused, false, nullptr},
        {503, R"({"error":"e","check":"busy"})", Board::Delivery::Kind::Later, true, nullptr},
        {429, R"({"error":"e","check":"rate"})", Board::Delivery::Kind::Later, true, nullptr},
        {0, "", Board::Delivery::Kind::Later, true, nullptr},
        // The board's own check failed: the game is tried again, then given up.
        {422, R"({"error":"e","check":"verify"})", Board::Delivery::Kind::Later, true, nullptr, 0},
        {422, R"({"error":"e","check":"verify"})", Board::Delivery::Kind::Later, true, nullptr, Board::kVerifyTries - 2},
        {422, R"({"error":"e","check":"verify"})", Board::Delivery::Kind::Refused, false,
         "not on the board: the board could not check the game", Board::kVerifyTries - 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.status << " " << c.body << " after " << c.failures << " failures");
        tarvik_test::TempDir dir;
        Board::Queue q(dir.Path());
        std::string error;
        const Board::Pending p{"run-1", "daily", "replay"};
        ASSERT_TRUE(q.Add(p, error));
        // Status 0 stands for no answer at all: a default Answer is settled as it is, and must
        // lead to another try.
        Board::Answer answer = c.status ? Board::ReadAnswer(c.status, c.body, 0) : Board::Answer();
        // The count passed is of the failures before this answer. With kVerifyTries - 2 behind it,
        // a failed check leaves one more try; with kVerifyTries - 1, this was the last and the
        // game is dropped.
        const Board::Delivery d = Board::Settle(answer, q, p, c.failures);
        EXPECT_EQ(d.kind, c.kind);
        EXPECT_EQ(q.Load().size(), c.stays ? 1u : 0u);
        if (c.words) {
            EXPECT_EQ(d.words, c.words);
        }
        EXPECT_FALSE(d.words.empty());
    }
}

TEST(BoardDelivery, BackOffDoublesToItsCeilingAndHeedsTheServer) {
    using std::chrono::milliseconds;
    // The wait is 2 s doubled for each further failure: the 8th gives 256 s, the 9th would give
    // 512 s and is held at 300 s, and 50 failures must not overflow. A longer Retry-After wins,
    // even past that ceiling (900 s stays 900 s), but is itself held at an hour. A negative one is
    // ignored.
    const struct {
        int failures, retryAfter;
        long long ms;
    } cases[] = {{1, 0, 2000},  {2, 0, 4000},     {3, 0, 8000},     {8, 0, 256000},      {9, 0, 300000},
                 {50, 0, 300000}, {1, 30, 30000}, {9, 900, 900000}, {1, 99999, 3600000}, {1, -5, 2000}};
    for (const auto& c : cases)
        EXPECT_EQ(Board::BackOff(c.failures, c.retryAfter), milliseconds(c.ms))
            << c.failures << " failures, Retry-After " << c.retryAfter;
}

}  // namespace
