// SPDX-License-Identifier: Zlib
// ScoreSql.cpp: the SQL texts of the score store.
#include "store/ScoreSql.h"

// Fixed statements create, read and change Score rows, told apart by type (1 best score, 2
// background), while the two builders at the end write their int straight into the text.
const wchar_t* const m_strDBName = L"/Home/Tarvik.Db";
const wchar_t* const table_DownLoaderItem =
    L"CREATE TABLE IF NOT EXISTS Score ( keyId INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, type INTEGER, value INTEGER)";
// AUTOINCREMENT makes SQLite add its own sqlite_sequence table, so a file holding just Score
// counts 2, not 1.
const wchar_t* const count_SchemaObjects_sql = L"SELECT count(*) FROM sqlite_master";
// With select * the column positions follow the CREATE TABLE order: keyId 0, type 1, value 2.
const wchar_t* const select_HighestScore_sql = L"select * from Score where type = 1";
const wchar_t* const select_IndexOfBg_sql = L"select * from Score where type = 2";
const wchar_t* const add_HighestScore_sql = L"INSERT INTO Score(keyId, type, value) VALUES (?, ?, ?)";
const wchar_t* const add_IndexOfBg_sql = L"INSERT INTO Score(keyId, type, value) VALUES (?, ?, ?)";
// typeof keeps a row holding 2.5, text or NULL from being deleted.
const wchar_t* const drop_OtherRowsOfType_sql =
    L"DELETE FROM Score WHERE type = ? AND keyId <> ? AND typeof(value) = 'integer' "
    L"AND value BETWEEN -2147483648 AND 2147483647";
const wchar_t* const update_RowValue_sql = L"UPDATE Score SET value = ? WHERE keyId = ?";

namespace {

// The blanks belong to the pieces: the head ends with one, the tails begin
// with one.
const wchar_t* const kUpdateHead = L"UPDATE Score SET value = ";
const wchar_t* const kHighestScoreTail = L" WHERE type = 1";
const wchar_t* const kIndexOfBgTail = L" WHERE type = 2";

// Changes every row of the type and inserts none; -5 with kHighestScoreTail gives "UPDATE Score
// SET value = -5 WHERE type = 1".
Osp::Base::String JoinUpdate(int value, const wchar_t* tail) {
    Osp::Base::String sql(kUpdateHead);
    sql.Append(value);
    sql.Append(tail);
    return sql;
}

}  // namespace

Osp::Base::String BuildHighestScoreUpdateSql(int score) { return JoinUpdate(score, kHighestScoreTail); }
Osp::Base::String BuildIndexOfBgUpdateSql(int index) { return JoinUpdate(index, kIndexOfBgTail); }
