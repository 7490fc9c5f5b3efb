// ScoreDbManager.cpp: placeholder until the SQLite store lands: nothing is
// stored, every reader reports "no value".
#include "ScoreDbManager.h"

bool ScoreDbManager::CreateDataBase() { return false; }
bool ScoreDbManager::GetHighestScore(int&) { return false; }
bool ScoreDbManager::GetIndexOfBg(int&) { return false; }
bool ScoreDbManager::UpdateHighestScore(int) { return false; }
bool ScoreDbManager::UpdateIndexOfBg(int) { return false; }
