// Input.cpp: placeholder; the touch handlers land with aiming and shooting.
#include "TarvikGame.h"

void TarvikGame::TouchPressed(int, int) {}
void TarvikGame::TouchMoved(int, int) {}
void TarvikGame::TouchReleased(int, int) {}
