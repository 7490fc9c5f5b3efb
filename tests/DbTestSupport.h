// SPDX-License-Identifier: Zlib
// DbTestSupport.h: helpers for the database tests: file bytes, a second
// SQLite connection that plays "someone else", and running a stretch of a
// test without root's power to write anything.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace tarvik_test {

// The whole file, or "<missing>" when it cannot be read.
inline std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "<missing>";
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool WriteFileBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    return static_cast<bool>(out);
}

inline bool PathExists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// Bytes that are no database: long enough to pass for a file with pages.
inline std::string GarbageBytes() {
    std::string bytes;
    for (int i = 0; i < 3000; ++i) bytes.push_back(static_cast<char>((i * 37 + 11) & 0xFF));
    return bytes;
}

// A plain SQLite connection beside the one under test.
class RawDb {
public:
    explicit RawDb(const std::string& path) {
        if (sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            sqlite3_close(m_db);
            m_db = nullptr;
        }
    }
    ~RawDb() { sqlite3_close(m_db); }
    RawDb(const RawDb&) = delete;
    RawDb& operator=(const RawDb&) = delete;

    bool IsOpen() const { return m_db != nullptr; }
    bool Exec(const std::string& sql) {
        return m_db && sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    // The first column of the first row, or fallback when there is none.
    long long QueryInt(const std::string& sql, long long fallback = -999) {
        sqlite3_stmt* stmt = nullptr;
        long long value = fallback;
        if (m_db && sqlite3_prepare_v2(m_db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_type(stmt, 0) != SQLITE_NULL) {
            value = sqlite3_column_int64(stmt, 0);
        }
        sqlite3_finalize(stmt);
        return value;
    }

    // The first column of the first row as text, or fallback.
    std::string QueryText(const std::string& sql, const std::string& fallback = "<none>") {
        sqlite3_stmt* stmt = nullptr;
        std::string value = fallback;
        if (m_db && sqlite3_prepare_v2(m_db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_type(stmt, 0) != SQLITE_NULL) {
            value = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        }
        sqlite3_finalize(stmt);
        return value;
    }

private:
    sqlite3* m_db = nullptr;
};

// Another process that holds an exclusive lock on a database file for the
// object's lifetime, as a second copy of the game in the middle of a write
// would. Locks of another process are the ones the file itself shows;
// those of a connection in this process only SQLite knows about.
class LockHolderProcess {
public:
    explicit LockHolderProcess(const std::string& path) {
        int ready[2], release[2];
        if (pipe(ready) != 0) return;
        if (pipe(release) != 0) {
            close(ready[0]);
            close(ready[1]);
            return;
        }
        m_pid = fork();
        if (m_pid == 0) {
            close(ready[0]);
            close(release[1]);
            sqlite3* db = nullptr;
            char ok = 0;
            if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
                sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK) {
                ok = 1;
            }
            if (write(ready[1], &ok, 1) != 1) _exit(1);
            char byte;
            while (read(release[0], &byte, 1) > 0) {
            }
            _exit(0);  // the lock goes with the process
        }
        close(ready[1]);
        close(release[0]);
        m_release = release[1];
        char ok = 0;
        m_bReady = m_pid > 0 && read(ready[0], &ok, 1) == 1 && ok == 1;
        close(ready[0]);
    }
    ~LockHolderProcess() {
        if (m_release >= 0) close(m_release);
        if (m_pid > 0) waitpid(m_pid, nullptr, 0);
    }
    LockHolderProcess(const LockHolderProcess&) = delete;
    LockHolderProcess& operator=(const LockHolderProcess&) = delete;
    bool Ready() const { return m_bReady; }

private:
    pid_t m_pid = -1;
    int m_release = -1;
    bool m_bReady = false;
};

// Root may write anywhere, which would hide a read-only file or folder. For
// its lifetime this drops the effective user to "nobody" when running as
// root (the saved id lets the destructor take root back). Active() is false
// when root could not be dropped; callers then skip.
class ScopedUnprivileged {
public:
    ScopedUnprivileged() {
        if (geteuid() != 0) {
            m_bActive = true;
            return;
        }
        m_bDropped = seteuid(kNobody) == 0;
        m_bActive = m_bDropped;
    }
    ~ScopedUnprivileged() {
        if (m_bDropped && seteuid(0) != 0) std::abort();
    }
    ScopedUnprivileged(const ScopedUnprivileged&) = delete;
    ScopedUnprivileged& operator=(const ScopedUnprivileged&) = delete;
    bool Active() const { return m_bActive; }

private:
    static constexpr uid_t kNobody = 65534;
    bool m_bDropped = false;
    bool m_bActive = false;
};

// A database file made unusable in one of the ways a player's disk can: for
// the scene's lifetime the file at `file` (inside `folder`) is garbage,
// locked by another process, read-only, or in a read-only folder. The
// read-only kinds need ScopedUnprivileged around the code under test when the
// tests run as root. The destructor lifts the fault (but leaves garbage).
enum class DbFault { Garbage, Locked, ReadOnlyFile, ReadOnlyFolder };

inline const char* DbFaultName(DbFault fault) {
    switch (fault) {
    case DbFault::Garbage: return "garbage bytes";
    case DbFault::Locked: return "exclusive lock held by another process";
    case DbFault::ReadOnlyFile: return "read-only file";
    case DbFault::ReadOnlyFolder: return "read-only folder";
    }
    return "?";
}

// For INSTANTIATE_TEST_SUITE_P: every fault, and a test name for each.
inline auto AllDbFaults() {
    return ::testing::Values(DbFault::Garbage, DbFault::Locked, DbFault::ReadOnlyFile, DbFault::ReadOnlyFolder);
}

inline std::string DbFaultTestName(const ::testing::TestParamInfo<DbFault>& info) {
    std::string name = DbFaultName(info.param);
    for (char& c : name) {
        if (!isalnum(static_cast<unsigned char>(c))) c = '_';
    }
    return name;
}

inline bool DbFaultNeedsUnprivileged(DbFault fault) {
    return fault == DbFault::ReadOnlyFile || fault == DbFault::ReadOnlyFolder;
}

class DbFaultScene {
public:
    DbFaultScene(DbFault fault, const std::string& folder, const std::string& file)
        : m_folder(folder), m_file(file) {
        switch (fault) {
        case DbFault::Garbage:
            m_bReady = WriteFileBytes(file, GarbageBytes());
            break;
        case DbFault::Locked:
            m_pLock = std::make_unique<LockHolderProcess>(file);
            m_bReady = m_pLock->Ready();
            break;
        case DbFault::ReadOnlyFile:
            // The folder stays writable for everyone: only the file refuses.
            m_bReady = chmod(file.c_str(), 0444) == 0 && chmod(folder.c_str(), 0777) == 0;
            break;
        case DbFault::ReadOnlyFolder:
            m_bReady = chmod(file.c_str(), 0666) == 0 && chmod(folder.c_str(), 0555) == 0;
            break;
        }
    }
    ~DbFaultScene() {
        m_pLock.reset();
        chmod(m_folder.c_str(), 0700);
        if (PathExists(m_file)) chmod(m_file.c_str(), 0644);
    }
    DbFaultScene(const DbFaultScene&) = delete;
    DbFaultScene& operator=(const DbFaultScene&) = delete;
    bool Ready() const { return m_bReady; }

private:
    std::string m_folder;
    std::string m_file;
    std::unique_ptr<LockHolderProcess> m_pLock;
    bool m_bReady = false;
};

// The user to run a fault's code under: null when the fault needs no change,
// else a dropped user (check Active() and skip when it is false).
inline std::unique_ptr<ScopedUnprivileged> UserFor(DbFault fault) {
    return DbFaultNeedsUnprivileged(fault) ? std::make_unique<ScopedUnprivileged>() : nullptr;
}

// Runs body with fault in place over file (inside folder), as the user the
// fault needs, then checks that the file's bytes came through unchanged.
// False when the fault cannot be made real here (root could not be
// dropped): the caller skips.
template <class Body>
bool RunUnderFault(DbFault fault, const std::string& folder, const std::string& file, Body body) {
    DbFaultScene scene(fault, folder, file);
    if (!scene.Ready()) {
        ADD_FAILURE() << "could not set up: " << DbFaultName(fault);
        return true;
    }
    const std::string before = FileBytes(file);
    {
        const auto user = UserFor(fault);
        if (user && !user->Active()) return false;
        body();
    }
    EXPECT_EQ(FileBytes(file), before) << "the file changed under " << DbFaultName(fault);
    return true;
}

// A reader that must succeed with the value stored before a fault.
inline void ExpectStillStored(bool (*read)(int&), int expected) {
    int value = expected - 1;
    EXPECT_TRUE(read(value));
    EXPECT_EQ(value, expected);
}

}  // namespace tarvik_test
