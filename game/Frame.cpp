// Frame.cpp: placeholder; the screens land with the frame driver.
#include "TarvikGame.h"

bool TarvikGame::Game_Main() { return true; }
void TarvikGame::DrawGameMain() {}
