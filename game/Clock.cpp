// Clock.cpp: placeholder; the countdown and score display land with the clock.
#include "TarvikGame.h"

void TarvikGame::DrawTime() {}
void TarvikGame::DrawScore() {}
