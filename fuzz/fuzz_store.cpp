// SPDX-License-Identifier: Zlib
// fuzz_store: the store's reading of rows another tool may have written. Each
// input becomes the Score rows of a fresh file (types and values of every
// SQLite kind: whole numbers in and beyond int, fractions, text, blobs,
// NULL) and an offer; then the best must read as the highest whole number in
// int range among the best rows, the offer must leave it at the higher of
// the two, and no damaged row may change.
#include <sqlite3.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/OspHost.h"
#include "store/ScoreDbManager.h"

namespace {

std::string Folder() {
    static const std::string folder = [] {
        char pattern[] = "/tmp/tarvik-fuzz-store-XXXXXX";
        return std::string(mkdtemp(pattern) ? pattern : "");
    }();
    return folder;
}

struct Input {
    const std::uint8_t* p;
    std::size_t left;
    std::uint8_t Byte() { return left ? (--left, *p++) : 0; }
    long long Wide() {
        unsigned long long v = 0;
        for (int i = 0; i < 8; ++i) v = v << 8 | Byte();
        return static_cast<long long>(v);
    }
};

// One value as SQL text, and whether it is a whole number in int range.
std::string Value(Input& in, bool& whole, long long& number) {
    whole = false;
    switch (in.Byte() % 6) {
    case 0: {
        number = static_cast<int>(in.Wide());  // within int
        whole = true;
        return std::to_string(number);
    }
    case 1: {  // beyond int, either side
        const long long beyond = (in.Wide() & ((1LL << 61) - 1)) | (1LL << 40);
        return std::to_string(in.Byte() % 2 ? beyond : -beyond);
    }
    case 2: return std::to_string(in.Byte()) + "." + std::to_string(1 + in.Byte() % 9);
    case 3: return "'" + std::to_string(in.Byte()) + "x'";
    case 4: return "x'" + std::string(in.Byte() % 2 ? "00" : "ff") + "'";
    default: return "NULL";
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (Folder().empty()) return 0;
    Osp::Host::SetHomeFolder(Folder());
    const std::string file = Folder() + "/Tarvik.Db";
    unlink(file.c_str());
    Input in{data, size};
    const int offer = static_cast<int>(in.Wide()) & INT_MAX;

    sqlite3* db = nullptr;
    if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) std::abort();
    std::string sql =
        "CREATE TABLE Score ( keyId INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, type INTEGER, value INTEGER);";
    bool anyWhole = false;
    long long best = LLONG_MIN;
    const int rows = in.Byte() % 6;
    for (int i = 0; i < rows; ++i) {
        const int type = 1 + in.Byte() % 2;
        bool whole = false;
        long long number = 0;
        const std::string value = Value(in, whole, number);
        sql += "INSERT INTO Score(type, value) VALUES (" + std::to_string(type) + ", " + value + ");";
        if (type == 1 && whole) {
            anyWhole = true;
            if (number > best) best = number;
        }
    }
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) std::abort();
    auto damaged = [db] {
        std::string rows;
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db,
                           "SELECT keyId, quote(value) FROM Score WHERE NOT (typeof(value) = 'integer' AND value "
                           "BETWEEN -2147483648 AND 2147483647) ORDER BY keyId",
                           -1, &s, nullptr);
        while (sqlite3_step(s) == SQLITE_ROW)
            rows += std::to_string(sqlite3_column_int64(s, 0)) + "=" +
                    reinterpret_cast<const char*>(sqlite3_column_text(s, 1)) + ";";
        sqlite3_finalize(s);
        return rows;
    };
    const std::string before = damaged();

    int read = -7;
    ScoreDbManager::GetHighestScore(read);
    if (anyWhole ? read != best : read != -7) std::abort();
    if (!ScoreDbManager::UpdateHighestScore(offer)) std::abort();
    read = -7;
    if (!ScoreDbManager::GetHighestScore(read)) std::abort();
    const long long expected = anyWhole && best > offer ? best : offer;
    if (read != expected) std::abort();
    if (damaged() != before) std::abort();
    sqlite3_close(db);
    return 0;
}
