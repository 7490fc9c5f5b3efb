// Badges.cpp: placeholder; the multiplier badges and popups land with them.
#include "TarvikGame.h"

void TarvikGame::CheckX2(BOB*) {}
void TarvikGame::CheckX3(BOB*) {}
void TarvikGame::DrawShowLittleBp(int, int, Osp::Graphics::Bitmap*, bool&, int&) {}
