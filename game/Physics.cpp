// Physics.cpp: placeholder; segment geometry and collisions land with the flight.
#include "TarvikGame.h"

float TarvikGame::Compute_PointToLine(float, float, float, float, float, float, float&, float&,
                                      float&) { return 0.0f; }
int TarvikGame::Compute_LineToLine(float, float, float, float, float, float, float, float, float&,
                                   float&) { return 0; }
int TarvikGame::Compute_Collisions3(BOB*, float, float, float, float) { return 0; }
int TarvikGame::Compute_Collisions22(BOB*, float, float, float, float) { return 0; }
int TarvikGame::Compute_Collisions(BOB*, float, float, float, float) { return 0; }
int TarvikGame::Compute_Collisions(BOB*, BOB*) { return 0; }
