// SPDX-License-Identifier: Zlib
// bob_anim.cpp: sprite frame animation: plain frame cycling, sequences,
// one-shot sequences, and the loading of sequences.
//
// A sequence is a malloc'ed array of frame indices ended by -1; Destroy_BOB
// frees it with free.
#include <cassert>
#include <cstddef>

#include "spritelib.h"
#include "spritelib_internal.h"

namespace {

// Counts one animation call; true when this call is a step.
bool Tick(BOB* bob) {
    if (++bob->animTick < bob->animTicksPerStep) return false;
    bob->animTick = 0;
    return true;
}

void Step_Sequence(BOB* bob) {
    assert(bob->animIndex >= 0 && bob->animIndex < BOB_MAX_ANIMATIONS);
    const int* sequence = bob->animSequences[bob->animIndex];
    assert(sequence && "BOB_FLAG_MULTI_ANIM plays a loaded sequence");
    // The step moves before the entry is read, so entry 0 shows only when
    // the sequence starts again.
    bob->frameIndex = sequence[++bob->animStep];
    if (bob->frameIndex != -1) return;
    if (bob->flags & BOB_FLAG_ONE_SHOT) {
        bob->animState = 1;
        bob->frameIndex = sequence[--bob->animStep];
    } else {
        bob->animStep = 0;
        bob->frameIndex = sequence[0];
    }
}

}  // namespace

int Animate_BOB(BOB* bob) {
    if (!bob) return 0;
    if (bob->flags & BOB_FLAG_SINGLE_FRAME) {
        bob->frameIndex = 0;
    } else if (bob->flags & BOB_FLAG_MULTI_FRAME) {
        if (Tick(bob) && ++bob->frameIndex >= bob->frameCount) bob->frameIndex = 0;
    } else if (bob->flags & BOB_FLAG_MULTI_ANIM) {
        if (Tick(bob)) Step_Sequence(bob);
    }
    return 1;
}

int Set_Anim_Speed_BOB(BOB* bob, int speed) {
    if (!bob) return 0;
    bob->animTicksPerStep = speed;
    return 1;
}

int Set_Animation_BOB(BOB* bob, int index) {
    if (!bob) return 0;
    assert(index >= 0 && index < BOB_MAX_ANIMATIONS);
    bob->animIndex = index;
    bob->animStep = 0;
    return 1;
}

int Load_Animation_BOB(BOB* bob, int index, int count, int* sequence) {
    if (!bob) return 0;
    assert(index >= 0 && index < BOB_MAX_ANIMATIONS);
    // An empty sequence would send the first step past its end marker.
    if (count < 1) return 0;
    const std::size_t entries = static_cast<std::size_t>(count) + 1;
    int* stored = static_cast<int*>(spritelib_detail::Lib_Malloc(entries * sizeof(int)));
    bob->animSequences[index] = stored;
    if (!stored) return 0;
    for (int i = 0; i < count; ++i) stored[i] = sequence[i];
    stored[count] = -1;
    return 1;
}
