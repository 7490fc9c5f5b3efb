// SPDX-License-Identifier: Zlib
// The real executable on a history damaged from outside: input rows that no
// game could have had, totals that no longer match the games, and several
// copies reading a file of an older version at once. The games themselves
// are sound, so what can be told from them is told; what cannot is refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "DbTestSupport.h"
#include "HostileRun.h"

namespace {

using namespace tarvik_test;

const std::string kRes = TARVIK_TEST_RES;

// Three shots of seed 20 (two rebounds and baskets among them), then the
// time-up: one kept game of 225 with its inputs.
const char* const kShots = "# seed 20\n10 press 324 167\n11 move 209 5\n12 release 209 5\n110 press 191 171\n"
                           "111 move 137 5\n112 release 137 5\n210 press 191 171\n211 move 137 5\n212 release 137 5\n";

class DamagedHistory : public Hostile {
protected:
    // Plays one kept game into the data folder.
    void PlayAGame() {
        Write(m_dir.File("shots.txt"), kShots);
        const Outcome run = Run({"--headless", "--input", m_dir.File("shots.txt"), "--frames", "2750"});
        ASSERT_EQ(run.status, 0) << run.err;
    }
    std::string Db() const { return m_home.File("Tarvik.Db"); }
};

TEST_F(DamagedHistory, AnInputRowNoGameCouldHaveHadIsRefusedByTheExport) {
    PlayAGame();
    const std::string sound = Bytes(Db());
    // The sound game exports and verifies.
    const std::string file = m_out.File("r.txt");
    const Outcome exported = Run({"--export-replay", "last", file});
    ASSERT_EQ(exported.status, 0) << exported.err;
    const Outcome verified = Run({"--verify", file});
    ASSERT_EQ(verified.status, 0) << verified.err;

    const struct {
        const char* column;
        const char* value;
    } cases[] = {
        {"x", "99999"}, {"x", "-5"},  {"x", "NULL"}, {"x", "'abc'"}, {"x", "1e300"}, {"y", "240"},
        {"y", "NULL"},  {"kind", "77"}, {"kind", "NULL"}, {"frame", "0"}, {"frame", "'x'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.column) + " = " + c.value);
        Write(Db(), sound);
        {
            RawDb raw(Db());
            ASSERT_TRUE(raw.Exec(std::string("UPDATE HistoryInput SET ") + c.column + " = " + c.value +
                                 " WHERE rowid = (SELECT min(rowid) FROM HistoryInput WHERE kind = 0)"));
        }
        const std::string damaged = m_out.File("damaged.txt");
        std::filesystem::remove(damaged);
        const Outcome run = Run({"--export-replay", "last", damaged});
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_NE(run.err.find("is damaged"), std::string::npos) << run.err;
        EXPECT_FALSE(std::filesystem::exists(damaged)) << "a file was written that would fail --verify";
    }
}

}  // namespace
