// SPDX-License-Identifier: Zlib
// OspIoEnumerator.cpp: DbStatement (bindings) and DbEnumerator (rows) over a
// shared SQLite statement.
#include <sqlite3.h>

#include <climits>
#include <string>

#include "platform/OspIo.h"
#include "platform/OspIoInternal.h"

namespace Osp {
namespace Io {

using namespace Osp::Base;

DbStatement::DbStatement(std::shared_ptr<detail::StatementHandle> handle) : m_pHandle(std::move(handle)) {}

DbStatement::~DbStatement() = default;

result DbStatement::BindInt(int index, int value) {
    if (!m_pHandle->Usable()) return E_INVALID_STATE;
    sqlite3_stmt* stmt = m_pHandle->stmt;
    if (index < 0 || index >= sqlite3_bind_parameter_count(stmt)) return E_OUT_OF_RANGE;
    // SQLite refuses to bind while a run is in progress; ending it makes any
    // enumerator of that run stale.
    if (sqlite3_stmt_busy(stmt)) {
        sqlite3_reset(stmt);
        ++m_pHandle->run;
    }
    return detail::FromSqlite(sqlite3_bind_int(stmt, index + 1, value));
}

DbEnumerator::DbEnumerator(std::shared_ptr<detail::StatementHandle> handle, unsigned run)
    : m_pHandle(std::move(handle)), m_nRun(run), m_bFirstPending(true), m_bOnRow(false) {}

DbEnumerator::~DbEnumerator() {
    // Ends this run so the statement lets go of its read lock at once, even
    // when the statement itself lives on.
    if (m_pHandle->Usable() && m_pHandle->run == m_nRun) sqlite3_reset(m_pHandle->stmt);
}

result DbEnumerator::MoveNext() {
    if (!m_pHandle->Usable() || m_pHandle->run != m_nRun) {
        m_bOnRow = false;
        return E_INVALID_STATE;
    }
    if (m_bFirstPending) {
        // The run was stepped onto its first row before this object existed.
        m_bFirstPending = false;
        m_bOnRow = true;
        return E_SUCCESS;
    }
    if (!m_bOnRow) return E_OUT_OF_RANGE;
    const int rc = sqlite3_step(m_pHandle->stmt);
    if (rc == SQLITE_ROW) return E_SUCCESS;
    m_bOnRow = false;
    if (rc != SQLITE_DONE) {
        const detail::Connection& conn = *m_pHandle->connection;
        detail::SayFailure("cannot read the next row of \"" + std::string(sqlite3_sql(m_pHandle->stmt)) + "\" on " +
                           conn.hostPath + ": " + sqlite3_errmsg(conn.db));
    }
    sqlite3_reset(m_pHandle->stmt);
    return rc == SQLITE_DONE ? E_OUT_OF_RANGE : detail::FromSqlite(rc);
}

result DbEnumerator::GetInt64At(int columnIndex, long long& value) const {
    if (!m_pHandle->Usable() || m_pHandle->run != m_nRun || !m_bOnRow) return E_INVALID_STATE;
    sqlite3_stmt* stmt = m_pHandle->stmt;
    if (columnIndex < 0 || columnIndex >= sqlite3_column_count(stmt)) return E_OUT_OF_RANGE;
    if (sqlite3_column_type(stmt, columnIndex) != SQLITE_INTEGER) return E_INVALID_ARG;
    value = sqlite3_column_int64(stmt, columnIndex);
    return E_SUCCESS;
}

result DbEnumerator::GetIntAt(int columnIndex, int& value) const {
    long long v = 0;
    const result r = GetInt64At(columnIndex, v);
    if (r != E_SUCCESS) return r;
    if (v < INT_MIN || v > INT_MAX) return E_OUT_OF_RANGE;
    value = static_cast<int>(v);
    return E_SUCCESS;
}

}  // namespace Io
}  // namespace Osp
