// SPDX-License-Identifier: Zlib
// ScoreSql.h: the SQL texts of the score store. Everything the store runs is
// one of these constants, or an update joined from constant pieces and an
// int in decimal: no outside text ever reaches SQL.
#pragma once

#include "platform/OspBase.h"

// "/Home/Tarvik.Db"
extern const wchar_t* const m_strDBName;
// Creates the table Score (keyId, type, value) unless it exists.
extern const wchar_t* const table_DownLoaderItem;
// How many tables, indexes, views and triggers the file holds: 0 for an
// empty database.
extern const wchar_t* const count_SchemaObjects_sql;
// Rows of type 1 (best score) and type 2 (background index).
extern const wchar_t* const select_HighestScore_sql;
extern const wchar_t* const select_IndexOfBg_sql;
// Insert with parameters keyId, type, value; the store leaves keyId unbound.
extern const wchar_t* const add_HighestScore_sql;
extern const wchar_t* const add_IndexOfBg_sql;
// Removes the rows of type ? holding a whole number in int range but the
// row keyId ?, leaving one to update (damaged rows are not the store's to drop).
extern const wchar_t* const drop_OtherRowsOfType_sql;
// Sets value ? in the row keyId ?.
extern const wchar_t* const update_RowValue_sql;

// "UPDATE Score SET value = <score> WHERE type = 1"
Osp::Base::String BuildHighestScoreUpdateSql(int score);
// "UPDATE Score SET value = <index> WHERE type = 2"
Osp::Base::String BuildIndexOfBgUpdateSql(int index);
