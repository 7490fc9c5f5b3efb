// SPDX-License-Identifier: Zlib
// OspIoDatabase.cpp: Database over one SQLite connection, and the failure
// messages of the whole Osp::Io area.
#include <sqlite3.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>  // eaccess, unlink
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <cassert>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>

#include "platform/OspHost.h"
#include "platform/OspIo.h"
#include "platform/OspIoInternal.h"
#include "platform/OspLog.h"

namespace Osp {
namespace Io {

using namespace Osp::Base;

namespace detail {

result FromSqlite(int rc) {
    switch (rc & 0xFF) {
    case SQLITE_OK:
    case SQLITE_ROW:
    case SQLITE_DONE:
        return E_SUCCESS;
    case SQLITE_PERM:
    case SQLITE_READONLY:
    case SQLITE_AUTH:
        return E_ACCESS_DENIED;
    case SQLITE_NOMEM:
        return E_OUT_OF_MEMORY;
    case SQLITE_RANGE:
        return E_OUT_OF_RANGE;
    case SQLITE_MISUSE:
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return E_INVALID_STATE;
    case SQLITE_ERROR:
    case SQLITE_MISMATCH:
    case SQLITE_CONSTRAINT:
        return E_INVALID_ARG;
    default:
        return E_IO;
    }
}

std::string g_lastFailure;

void SayFailure(const std::string& what) {
    g_lastFailure = what;
    Osp::Log::SayOnce(what, "db", "%s", what.c_str());
}

}  // namespace detail

namespace {

using detail::Connection;
using detail::FromSqlite;
using detail::SayFailure;
using detail::StatementHandle;

std::string SqliteMessage(sqlite3* db, int rc) {
    return db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
}

// Steps a statement to its end, ignoring any rows.
int StepToEnd(sqlite3_stmt* stmt) {
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    }
    return rc;
}

// Runs text that must hold exactly one statement; trailing blanks and a
// semicolon are allowed, a second statement is not.
int RunOne(sqlite3* db, const std::string& sql, bool& extraText) {
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    int rc = sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()) + 1, &stmt, &tail);
    extraText = false;
    if (rc == SQLITE_OK && tail) {
        for (const char* p = tail; *p; ++p) {
            if (*p != ' ' && *p != '\t' && *p != '\n' && *p != '\r' && *p != ';') extraText = true;
        }
    }
    if (rc == SQLITE_OK && !extraText && stmt) rc = StepToEnd(stmt);
    sqlite3_finalize(stmt);
    return rc;
}

bool CanWriteFolderOf(const std::string& hostPath) {
    std::filesystem::path folder = std::filesystem::path(hostPath).parent_path();
    // Effective ids decide, as they do for the open itself. The browser's
    // file system has no eaccess (and no ids but one).
#ifdef __EMSCRIPTEN__
    return access(folder.c_str(), W_OK | X_OK) == 0;
#else
    return eaccess(folder.c_str(), W_OK | X_OK) == 0;
#endif
}

}  // namespace

namespace {
int g_defaultWaitMs = Database::kBusyTimeoutMs;
}  // namespace

void Database::SetDefaultWaitLimit(int ms) { g_defaultWaitMs = ms; }

Database::Database() : m_nLastResult(E_SUCCESS), m_nWaitMs(g_defaultWaitMs) {}

Database::~Database() { CloseConnection(); }

void Database::CloseConnection() {
    if (!m_pConnection) return;
    sqlite3* db = m_pConnection->db;
    // Rows still held by live enumerators would keep the file's lock; stop
    // them, then drop whatever the transaction had not committed.
    for (sqlite3_stmt* s = sqlite3_next_stmt(db, nullptr); s; s = sqlite3_next_stmt(db, s)) sqlite3_reset(s);
    if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    const bool wrote = sqlite3_total_changes(db) > 0;
    m_pConnection->open = false;
    m_pConnection.reset();
#ifdef __EMSCRIPTEN__
    // The browser keeps the data folder in memory until the page copies it
    // to its lasting store: every connection that wrote asks for that copy.
    if (wrote) EM_ASM({ if (Module.onStoreWritten) Module.onStoreWritten(); });
#else
    (void)wrote;
#endif
}

result Database::Failed(int rc) {
    m_bBusy = (rc & 0xFF) == SQLITE_BUSY || (rc & 0xFF) == SQLITE_LOCKED;
    return FromSqlite(rc);
}

namespace {

// A FIFO named like the journal would block SQLite's open of it for good,
// and a device would be written to; only regular files (or nothing) pass.
bool CompanionsAreFiles(const std::string& hostPath) {
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
        const std::string file = hostPath + suffix;
        struct stat st;
        if (lstat(file.c_str(), &st) != 0 || S_ISREG(st.st_mode)) continue;
        const char* kind = S_ISFIFO(st.st_mode)  ? "a named pipe"
                           : S_ISDIR(st.st_mode) ? "a folder"
                           : S_ISLNK(st.st_mode) ? "a symbolic link"
                           : S_ISSOCK(st.st_mode) ? "a socket"
                                                  : "a device";
        SayFailure(file + " is not a regular file but " + kind + ": refused, nothing waits on it");
        return false;
    }
    return true;
}

}  // namespace

std::string Database::LastFailure() { return detail::g_lastFailure; }

result Database::Construct(const String& path, bool create) { return Open(path, create, false); }

result Database::ConstructForReading(const String& path) { return Open(path, false, true); }

result Database::Open(const String& path, bool create, bool readOnly) {
    assert(!m_pConnection && "Database::Construct called twice");
    if (m_pConnection) return E_INVALID_STATE;

    std::string hostPath;
    if (!Osp::Host::ResolvePath(path, hostPath)) {
        SayFailure("refused path " + path.ToUtf8());
        return E_INVALID_ARG;
    }
    if (create) {
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(hostPath).parent_path(), ec);
        if (ec) {
            SayFailure("cannot make the folder of " + hostPath + ": " + ec.message());
            return E_IO;
        }
    }

    // A link could put the player's data anywhere, or let a write land on
    // some other file; SQLite refuses one too, but without saying so.
    struct stat st;
    if (lstat(hostPath.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        SayFailure(hostPath + " is a symbolic link: refused, its target is left alone");
        return E_ACCESS_DENIED;
    }
    if (!CompanionsAreFiles(hostPath)) return E_ACCESS_DENIED;
    if (create) {
        // Exclusive, so that a file someone else has just made is never
        // taken for this call's own (and never deleted by Discard). An empty
        // file is a valid empty database.
        const int fd = open(hostPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0) {
            struct stat made;
            if (fstat(fd, &made) == 0) {
                m_bCreatedFile = true;
                m_createdHostPath = hostPath;
                m_nCreatedDevice = made.st_dev;
                m_nCreatedInode = made.st_ino;
            }
            close(fd);
        } else if (errno != EEXIST) {
            const int err = errno;
            SayFailure("cannot create " + hostPath + ": " + std::strerror(err));
            return err == EACCES || err == EPERM || err == EROFS ? E_ACCESS_DENIED : E_IO;
        }
    }

    auto conn = std::make_shared<Connection>();
    conn->hostPath = hostPath;
    conn->readOnly = readOnly;
    const int mode = readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    int rc = sqlite3_open_v2(hostPath.c_str(), &conn->db, mode | SQLITE_OPEN_NOFOLLOW, nullptr);
    if (rc != SQLITE_OK) {
        SayFailure("cannot open " + hostPath + ": " + SqliteMessage(conn->db, rc));
        return (!create && lstat(hostPath.c_str(), &st) != 0) ? E_FILE_NOT_FOUND : Failed(rc);
    }
    sqlite3_busy_timeout(conn->db, m_nWaitMs);
    // SQLite quietly falls back to read-only; a store that cannot keep what
    // it is given is refused up front instead. The journal needs the folder.
    if (!readOnly && (sqlite3_db_readonly(conn->db, "main") == 1 || !CanWriteFolderOf(hostPath))) {
        SayFailure("cannot write " + hostPath);
        return E_ACCESS_DENIED;
    }
    sqlite3_extended_result_codes(conn->db, 1);
    // Defensive mode keeps SQL from editing the schema or pages directly;
    // full syncing makes each commit durable before it reports success.
    sqlite3_db_config(conn->db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    bool extra = false;
    // This pragma needs the schema, so it reads the file: garbage bytes or
    // another connection's exclusive lock show here, not in the first query.
    rc = RunOne(conn->db, "PRAGMA synchronous = FULL", extra);
    if (rc != SQLITE_DONE) {
        SayFailure("cannot read " + hostPath + ": " + SqliteMessage(conn->db, rc));
        return Failed(rc);
    }
    conn->open = true;
    m_pConnection = std::move(conn);
    return E_SUCCESS;
}

result Database::Discard() {
    CloseConnection();
    if (!m_bCreatedFile) return E_INVALID_STATE;
    m_bCreatedFile = false;
    struct stat st;
    const std::string journal = m_createdHostPath + "-journal";
    struct stat js;
    // A journal with bytes in it belongs to a write in progress, maybe
    // someone else's: the file it goes with must stay.
    const bool journalEmpty = lstat(journal.c_str(), &js) != 0 || (S_ISREG(js.st_mode) && js.st_size == 0);
    if (lstat(m_createdHostPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size != 0 ||
        st.st_dev != m_nCreatedDevice || st.st_ino != m_nCreatedInode || !journalEmpty)
        return E_INVALID_STATE;
    unlink(m_createdHostPath.c_str());
    unlink(journal.c_str());
    return E_SUCCESS;
}

bool Database::Exists(const String& path) {
    std::string hostPath;
    if (!Osp::Host::ResolvePath(path, hostPath)) return false;
    struct stat st;
    return lstat(hostPath.c_str(), &st) == 0;
}

result Database::Delete(const String& path) {
    std::string hostPath;
    if (!Osp::Host::ResolvePath(path, hostPath)) {
        SayFailure("refused path " + path.ToUtf8());
        return E_INVALID_ARG;
    }
    if (unlink(hostPath.c_str()) != 0) {
        const int err = errno;
        if (err == ENOENT) return E_FILE_NOT_FOUND;
        SayFailure("cannot delete " + hostPath + ": " + std::strerror(err));
        return err == EACCES || err == EPERM ? E_ACCESS_DENIED : E_IO;
    }
    for (const char* suffix : {"-journal", "-wal", "-shm"}) unlink((hostPath + suffix).c_str());
    return E_SUCCESS;
}

result Database::ExecuteSql(const String& sql, bool autoCommit) {
    if (!m_pConnection || !m_pConnection->open) return E_INVALID_STATE;
    sqlite3* db = m_pConnection->db;
    if (!autoCommit && sqlite3_get_autocommit(db)) {
        const result r = BeginTransaction();
        if (IsFailed(r)) return r;
    }
    bool extraText = false;
    const int rc = RunOne(db, sql.ToUtf8(), extraText);
    if (extraText) {
        SayFailure("more than one statement refused: " + sql.ToUtf8());
        return E_INVALID_ARG;
    }
    if (rc != SQLITE_DONE) {
        SayFailure("cannot run \"" + sql.ToUtf8() + "\" on " + m_pConnection->hostPath + ": " +
                   SqliteMessage(db, rc));
        return Failed(rc);
    }
    return E_SUCCESS;
}

result Database::ExecuteTransactionSql(const char* sql, bool begins) {
    if (!m_pConnection || !m_pConnection->open) return E_INVALID_STATE;
    sqlite3* db = m_pConnection->db;
    const bool inTransaction = !sqlite3_get_autocommit(db);
    if (begins == inTransaction) return E_INVALID_STATE;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        SayFailure(std::string(sql) + " failed on " + m_pConnection->hostPath + ": " + SqliteMessage(db, rc));
        return Failed(rc);
    }
    return E_SUCCESS;
}

// A deferred transaction would read under a shared lock and ask for the
// write lock only at its first write; two copies doing that at once cannot
// both get it, and one of them fails without waiting.
result Database::BeginTransaction() { return ExecuteTransactionSql("BEGIN IMMEDIATE", true); }
result Database::CommitTransaction() { return ExecuteTransactionSql("COMMIT", false); }
result Database::RollbackTransaction() { return ExecuteTransactionSql("ROLLBACK", false); }

result Database::Prepare(const String& sql, std::shared_ptr<StatementHandle>& handle) {
    if (!m_pConnection || !m_pConnection->open) return E_INVALID_STATE;
    const std::string text = sql.ToUtf8();
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v2(m_pConnection->db, text.c_str(), static_cast<int>(text.size()) + 1, &stmt, &tail);
    if (rc != SQLITE_OK || !stmt) {
        SayFailure("cannot prepare \"" + text + "\" on " + m_pConnection->hostPath + ": " +
                   SqliteMessage(m_pConnection->db, rc));
        sqlite3_finalize(stmt);
        return rc != SQLITE_OK ? Failed(rc) : E_INVALID_ARG;  // no statement in the text
    }
    handle = std::make_shared<StatementHandle>(m_pConnection, stmt);
    return E_SUCCESS;
}

DbEnumerator* Database::Run(const std::shared_ptr<StatementHandle>& handle) {
    sqlite3_reset(handle->stmt);
    ++handle->run;
    const int rc = sqlite3_step(handle->stmt);
    if (rc == SQLITE_ROW) {
        m_nLastResult = E_SUCCESS;
        return new DbEnumerator(handle, handle->run);
    }
    // Reset at once so that a finished or failed run holds no lock.
    sqlite3_reset(handle->stmt);
    if (rc == SQLITE_DONE) {
        m_nLastResult = E_SUCCESS;
    } else {
        SayFailure("cannot run \"" + std::string(sqlite3_sql(handle->stmt)) + "\" on " + m_pConnection->hostPath +
                   ": " + SqliteMessage(m_pConnection->db, rc));
        m_nLastResult = Failed(rc);
    }
    return nullptr;
}

DbEnumerator* Database::QueryN(const String& sql) {
    std::shared_ptr<StatementHandle> handle;
    m_nLastResult = Prepare(sql, handle);
    if (IsFailed(m_nLastResult)) return nullptr;
    return Run(handle);
}

DbStatement* Database::CreateStatementN(const String& sql) {
    std::shared_ptr<StatementHandle> handle;
    m_nLastResult = Prepare(sql, handle);
    if (IsFailed(m_nLastResult)) return nullptr;
    return new DbStatement(std::move(handle));
}

DbEnumerator* Database::ExecuteStatementN(const DbStatement& statement) {
    assert(statement.m_pHandle->connection == m_pConnection && "statement of another database");
    if (!m_pConnection || !m_pConnection->open || statement.m_pHandle->connection != m_pConnection) {
        m_nLastResult = E_INVALID_STATE;
        return nullptr;
    }
    return Run(statement.m_pHandle);
}

}  // namespace Io
}  // namespace Osp
