// SPDX-License-Identifier: Zlib
// StoreFile.cpp: opening the game's file for the tables beside Score.
#include "store/StoreFile.h"

#include "store/ScoreDbManager.h"
#include "store/ScoreSql.h"

using Osp::Base::IsFailed;
using Osp::Io::Database;

bool OpenStoreFile(Database& db, std::initializer_list<const wchar_t*> createTables) {
    // Another copy may make the file between the test and the call; the
    // open below then finds it.
    if (!Database::Exists(m_strDBName)) FileScoreStore().CreateDataBase();
    if (IsFailed(db.Construct(m_strDBName, false))) return false;
    if (IsFailed(db.ExecuteSql(table_DownLoaderItem, true))) return false;
    for (const wchar_t* sql : createTables)
        if (IsFailed(db.ExecuteSql(sql, true))) return false;
    return true;
}

bool OpenStoreFileToRead(Database& db) {
    return Database::Exists(m_strDBName) && !IsFailed(db.ConstructForReading(m_strDBName));
}
