// SPDX-License-Identifier: Zlib
// OspIo.h: our stand-in for the phone framework's database area (Osp::Io):
// a small SQL database in one file, run on SQLite.
//
// Promises: one SQLite connection per Database object, closed (with any
// transaction still open rolled back) by its destructor; statements and
// enumerators finalize their SQLite statement when deleted, in any order
// relative to their Database. Paths are framework paths ("/Home/name"),
// resolved by Osp::Host::ResolvePath; a refused path fails. A file locked by
// another copy of the game is waited for up to kBusyTimeoutMs, long enough for
// any commit of this small store and short enough to cost a frame or so; past
// that the call fails and WasBusy says why, so that a writer can try again.
// The database file is never reached through a symbolic link: a link is
// refused and its target left alone; neither it nor a companion file of
// SQLite's beside it (journal, WAL, shared memory) may be anything but a
// regular file: a pipe or a device there would block every open for ever.
// SQLite's rollback journal and full syncing stay on, so a crash or a kill in
// the middle of a write leaves a valid file. Each distinct failure is said
// once on stderr with the prefix "db:"; repeats stay quiet, because some
// callers retry on every frame.
#pragma once

#include <memory>
#include <string>

#include "platform/OspBase.h"

namespace Osp {
namespace Io {

using Osp::Base::result;

namespace detail {
struct Connection;
struct StatementHandle;
}  // namespace detail

class Database;

// Rows of one query or statement run. It starts before the first row: the
// first MoveNext lands on it. Valid while its Database is alive; after that
// (or after its statement runs again) every call fails with E_INVALID_STATE.
class DbEnumerator : public Osp::Base::Object {
public:
    ~DbEnumerator() override;
    DbEnumerator(const DbEnumerator&) = delete;
    DbEnumerator& operator=(const DbEnumerator&) = delete;

    // E_SUCCESS while it moved to a row; E_OUT_OF_RANGE after the last one.
    result MoveNext();
    // Reads the integer in column columnIndex (from 0) of the current row.
    // value is written only on success; a NULL, a non-integer or a value
    // outside int fails (E_INVALID_ARG, E_INVALID_ARG, E_OUT_OF_RANGE).
    result GetIntAt(int columnIndex, int& value) const;
    // The same for a 64-bit integer: a NULL or a non-integer fails
    // (E_INVALID_ARG); sums of many rows need the width.
    result GetInt64At(int columnIndex, long long& value) const;

private:
    friend class Database;
    DbEnumerator(std::shared_ptr<detail::StatementHandle> handle, unsigned run);

    std::shared_ptr<detail::StatementHandle> m_pHandle;
    unsigned m_nRun;          // the statement run these rows belong to
    bool m_bFirstPending;     // the first row is fetched but not yet moved to
    bool m_bOnRow;
};

// One prepared SQL statement with "?" parameters, made by
// Database::CreateStatementN and run by Database::ExecuteStatementN.
// Bindings stay between runs.
class DbStatement : public Osp::Base::Object {
public:
    ~DbStatement() override;
    DbStatement(const DbStatement&) = delete;
    DbStatement& operator=(const DbStatement&) = delete;

    // Binds the parameter at index, counted from 0 (index 0 is the first
    // "?"). An unbound parameter is NULL. E_OUT_OF_RANGE for a bad index.
    result BindInt(int index, int value);

private:
    friend class Database;
    explicit DbStatement(std::shared_ptr<detail::StatementHandle> handle);

    std::shared_ptr<detail::StatementHandle> m_pHandle;
};

class Database : public Osp::Base::Object {
public:
    // How long a call waits for another connection's lock before it fails.
    static constexpr int kBusyTimeoutMs = 250;

    Database();
    ~Database() override;
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens the database file at the framework path. With create false the
    // file must exist and is never created; with create true a missing file
    // (and its folder) is created, exclusively, so that of several copies
    // starting at once exactly one makes it (CreatedFile) and the others open
    // that one. Either way the database must be readable and writable: a
    // read-only file or folder, a file that is not a database, a symbolic
    // link, or one locked by another connection past the timeout fails.
    // Call once.
    result Construct(const Osp::Base::String& path, bool create);
    // Opens an existing database file for reading only, as Construct would
    // otherwise: for a store that is read-only (file or folder), whose
    // values must still show. Every write fails with E_ACCESS_DENIED, said
    // once naming the file. Call once, instead of Construct.
    result ConstructForReading(const Osp::Base::String& path);
    // How long this object's calls wait for another connection's lock, in
    // ms; set before Construct. A caller inside a frame waits less, and
    // tries again on a later frame.
    void SetWaitLimit(int ms) { m_nWaitMs = ms; }
    // The wait of every Database made from now on, until changed: a command
    // run outside any game (--stats) waits for another copy's long write,
    // where a frame must not. kBusyTimeoutMs until set.
    static void SetDefaultWaitLimit(int ms);
    // Whether Construct made the file.
    bool CreatedFile() const { return m_bCreatedFile; }
    // Closes the connection and removes the file, but only when Construct
    // made it and it is still that same file with not a byte written: a file
    // anyone has written to (another copy of the game may have set it up in
    // the meantime) is kept. E_INVALID_STATE when the file is kept.
    result Discard();

    // Whether anything exists at the framework path, a symbolic link
    // included, dangling or not (false when refused).
    static bool Exists(const Osp::Base::String& path);
    // Removes the file and any journal SQLite left beside it, so that a new
    // file of the same name never inherits a stale journal.
    // E_FILE_NOT_FOUND when there was no file, E_INVALID_ARG when refused.
    static result Delete(const Osp::Base::String& path);

    // Runs one SQL statement (more than one is refused). With autoCommit
    // true it commits on its own unless a transaction is open, which it then
    // joins; with false it opens a transaction when none is open and leaves
    // it for CommitTransaction.
    result ExecuteSql(const Osp::Base::String& sql, bool autoCommit);
    // Runs a query and returns its rows, owned by the caller, or null when
    // it matches no row or fails; GetLastResult tells the two apart.
    DbEnumerator* QueryN(const Osp::Base::String& sql);

    // An immediate transaction: it takes the file's write lock at once, so
    // that what it reads no other connection can change before it commits.
    result BeginTransaction();
    result CommitTransaction();
    result RollbackTransaction();

    // A new statement owned by the caller, or null when sql does not compile.
    DbStatement* CreateStatementN(const Osp::Base::String& sql);
    // Runs the statement (made by this Database) with its current bindings.
    // Returns its rows, owned by the caller, or null when it gave none or
    // failed; GetLastResult tells the two apart.
    DbEnumerator* ExecuteStatementN(const DbStatement& statement);

    // Result of the last QueryN, CreateStatementN or ExecuteStatementN.
    result GetLastResult() const { return m_nLastResult; }
    // Whether the last failure of this object was another connection
    // holding the file's lock past the timeout: worth trying again.
    bool WasBusy() const { return m_bBusy; }
    // The text of the last failure any Database of the process said (the
    // "db:" line without its prefix), for a caller that must say why a
    // value of the player's could not be kept; empty before any failure.
    static std::string LastFailure();

private:
    result Open(const Osp::Base::String& path, bool create, bool readOnly);
    result Prepare(const Osp::Base::String& sql, std::shared_ptr<detail::StatementHandle>& handle);
    DbEnumerator* Run(const std::shared_ptr<detail::StatementHandle>& handle);
    result ExecuteTransactionSql(const char* sql, bool begins);
    // The platform result of an SQLite failure, noting whether it was busy.
    result Failed(int rc);
    // Ends the connection: live rows stop, an open transaction rolls back.
    void CloseConnection();

    std::shared_ptr<detail::Connection> m_pConnection;
    result m_nLastResult;
    bool m_bBusy = false;
    int m_nWaitMs;
    bool m_bCreatedFile = false;
    std::string m_createdHostPath;  // the file Construct made
    unsigned long long m_nCreatedDevice = 0;
    unsigned long long m_nCreatedInode = 0;
};

}  // namespace Io

}  // namespace Osp
