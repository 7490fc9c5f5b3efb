// Curve.cpp: placeholder; the aim curve lands with aiming.
#include "TarvikGame.h"

void TarvikGame::DrawCurve() {}
