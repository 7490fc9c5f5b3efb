// SPDX-License-Identifier: Zlib
// StoreMerge.h: takes into the game's file "/Home/Tarvik.Db" what another
// copy of it holds, so that two writers of one store (two browser tabs) lose
// nothing of each other's: the best score is the higher of the two, and
// every game the other copy kept and this one lacks is added, with its spots
// and its replay (the totals follow through their triggers). This file's own
// settings stay as they are: the writer's latest choice wins.
#pragma once

#include <string>

// otherFile is a path of the host's file system. False, with this file
// untouched, when either file cannot be read or the write fails; message
// then says why.
bool MergeStoreFrom(const std::string& otherFile, std::string& message);
