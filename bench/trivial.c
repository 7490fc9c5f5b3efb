// SPDX-License-Identifier: Zlib
/* trivial.c: the yardstick of the start-up benchmark. It starts and exits,
   so that what the game costs beyond it is the game's own. */
int main(void) { return 0; }
