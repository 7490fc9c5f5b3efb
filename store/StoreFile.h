// SPDX-License-Identifier: Zlib
// StoreFile.h: how the tables kept beside Score open the game's file
// "/Home/Tarvik.Db". Internal to the store.
#pragma once

#include <initializer_list>

#include "platform/OspIo.h"

// Opens the file for work on tables of our own: a missing file is made as
// the score store makes it, and the Score table and each of createTables
// (CREATE TABLE IF NOT EXISTS statements) are added when missing. So a file
// of an older version gains our tables on first use, and one that a table of
// ours reached first still takes the Score table (the score store itself
// adds it only to a file that holds no table at all). False when the file
// cannot be opened or set up.
bool OpenStoreFile(Osp::Io::Database& db, std::initializer_list<const wchar_t*> createTables);

// Opens the file for reading only, as it is (no table added): for a store
// that cannot be written, whose values must still show.
bool OpenStoreFileToRead(Osp::Io::Database& db);

// Opens the file with the history tables and their totals, as every history
// operation does (a file of an older version is brought up to date first).
bool OpenHistoryFile(Osp::Io::Database& db);
