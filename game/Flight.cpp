// Flight.cpp: placeholder; the two ball passes land with the flight.
#include "TarvikGame.h"

void TarvikGame::MotionPass(int&) {}
void TarvikGame::DrawingPass(int) {}
