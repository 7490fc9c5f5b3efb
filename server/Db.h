// SPDX-License-Identifier: Zlib
// Db.h: the one seam between the board's logic and its database.
//
// Every query is a named, prepared statement whose SQL lives in the backend's
// own file (DbSqlite.cpp, DbPostgres.cpp); parameters go as text and are never
// spliced into SQL. A session holds one connection for a run of statements
// (a transaction among them) and is used by one thread at a time.
#pragma once

#include <memory>
#include <string>
#include <vector>

enum class DbStatus {
    Ok,
    Unique,  // a unique or primary key refused the row
    Lost,    // the connection failed; the statement may or may not have run
    Failed,  // any other error
};

struct DbResult {
    DbStatus status = DbStatus::Ok;
    std::vector<std::vector<std::string>> rows;
    long long changes = 0;  // rows written by an INSERT, UPDATE or DELETE
    std::string error;
    bool Ok() const { return status == DbStatus::Ok; }
};

class DbSession {
public:
    virtual ~DbSession() = default;
    // Runs the statement called name (see the backend's table) with params.
    virtual DbResult Run(const std::string& name, const std::vector<std::string>& params = {}) = 0;
};

class Db {
public:
    virtual ~Db() = default;
    // Brings the schema to the newest version, forward only; safe to call from
    // several servers at once.
    virtual bool Migrate(std::string& error) = 0;
    // A session on a connection of the backend's own; null when none can be
    // had now (the message says why). Blocks while every connection is in use.
    virtual std::unique_ptr<DbSession> Open(std::string& error) = 0;
    virtual const char* Name() const = 0;
};

// A SQLite file in WAL mode with full synchronous writes, with up to
// connections connections.
std::unique_ptr<Db> OpenSqliteDb(const std::string& path, int connections, std::string& error);
// A PostgreSQL database by its URI (postgresql://...), with up to pool connections.
std::unique_ptr<Db> OpenPostgresDb(const std::string& uri, int pool, std::string& error);
