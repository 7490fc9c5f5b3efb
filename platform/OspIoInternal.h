// SPDX-License-Identifier: Zlib
// OspIoInternal.h: the SQLite handles behind Osp::Io, shared by its sources
// only. Database, its statements and its enumerators share one Connection, so
// that deleting them in any order is safe: the SQLite connection closes when
// the last of them goes, but it stops serving (open false) when the Database
// goes.
#pragma once

#include <sqlite3.h>

#include <memory>
#include <string>

#include "platform/OspIo.h"

namespace Osp {
namespace Io {
namespace detail {

struct Connection {
    sqlite3* db = nullptr;
    bool open = false;
    bool readOnly = false;  // opened for reading: every write is refused
    std::string hostPath;  // for messages

    Connection() = default;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() { sqlite3_close(db); }  // every statement is finalized by now
};

struct StatementHandle {
    std::shared_ptr<Connection> connection;
    sqlite3_stmt* stmt = nullptr;
    unsigned run = 0;  // counts runs, so rows of an earlier run go stale

    StatementHandle(std::shared_ptr<Connection> conn, sqlite3_stmt* s) : connection(std::move(conn)), stmt(s) {}
    StatementHandle(const StatementHandle&) = delete;
    StatementHandle& operator=(const StatementHandle&) = delete;
    ~StatementHandle() { sqlite3_finalize(stmt); }

    bool Usable() const { return connection && connection->open && stmt; }
};

// Maps an SQLite result to the nearest platform result.
Osp::Base::result FromSqlite(int rc);

// One line "db: <what>" on stderr, the first time this text comes up only.
void SayFailure(const std::string& what);

}  // namespace detail
}  // namespace Io
}  // namespace Osp
