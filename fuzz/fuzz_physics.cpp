// SPDX-License-Identifier: Zlib
// fuzz_physics.cpp: libFuzzer target over the two ball passes.
//
// One game is set up once on the committed art, with its data folder in a
// fresh temporary folder and a virtual clock. Each input becomes a
// scenario of hostile balls (where they start, how fast, on which
// obstacle or on which other ball), drawn by the randomised tests' own
// scenario maker (tests/test_game_hostile.h) from the input's bytes
// instead of a seeded generator. The properties are theirs too: finite
// positions and velocities every frame, every ball gone within its bound.
// A broken property aborts with its description.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "game/TarvikGame.h"
#include "platform/OspGraphics.h"
#include "platform/OspHost.h"
#include "platform/OspSystem.h"
#include "spritelib/spritelib.h"
#include "tests/test_game_hostile.h"

namespace {

class Byte_Source {
public:
    Byte_Source(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

    // lo .. hi in 65 536 steps.
    float Uniform(float lo, float hi) {
        const float t = static_cast<float>(Take(2)) / 65535.0f;
        return lo + (hi - lo) * t;
    }
    int Below(int n) { return static_cast<int>(Take(1) % static_cast<unsigned>(n)); }

private:
    unsigned Take(std::size_t n) {
        unsigned v = 0;
        for (std::size_t i = 0; i < n && m_pos < m_size; ++i) v |= unsigned(m_data[m_pos++]) << (8 * i);
        return v;
    }

    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
};

TarvikGame* Game() {
    static TarvikGame* game = [] {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        char home[] = "/tmp/tarvik-fuzz-XXXXXX";
        if (!mkdtemp(home)) std::abort();
        Osp::Host::SetHomeFolder(home);
        Osp::Host::SetResourceFolder(TARVIK_FUZZ_RES);
        Osp::Host::UseVirtualClock(1000);
        auto* canvas = new Osp::Graphics::Canvas();  // lives as long as the process
        if (canvas->Construct(Osp::Graphics::Rectangle(0, 0, 400, 240)) != Osp::Base::E_SUCCESS) std::abort();
        pDestCanvas = canvas;
        auto* g = new TarvikGame();
        if (!g->Game_Init(1u)) std::abort();
        return g;
    }();
    return game;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TarvikGame& game = *Game();
    Byte_Source source(data, size);
    hostile::Scenario_Maker<Byte_Source> maker(source);
    const std::string fault = hostile::Run_Scenario(game, maker.Balls());
    if (!fault.empty()) {
        std::fprintf(stderr, "%s\n", fault.c_str());
        std::abort();
    }
    game.GoToGameMain();
    return 0;
}
