// SPDX-License-Identifier: Zlib
// Tarvik art generator: draws every image of the game from code and writes
// them as RGBA PNG files. Run by hand, not by the build:
//
//   make -C tools/art && tools/art/make_art --out res [--preview DIR] [--icons DIR]
//
// --icons also writes the application icon at every size the desktop's icon
// theme asks for, as DIR/<size>.png.
//
// --preview also writes a contact sheet and screen mock-ups (not part of
// the game) so the pieces can be checked together. The output is the same
// on every run: all noise comes from fixed seeds.
#include "tools/art/Art.h"
#include "tools/art/Preview.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

const char* const kDefaultFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

struct Output {
    const char* name;
    int w, h;  // fixed: the game's layout and hit areas depend on them
    art::Image (*make)();
};

// The labels are as tall as twice the way from their top to the centre line
// of the number the time-up screen writes after them.
art::Image Score() { return art::MakeLabel("SCORE", 72, 30); }
art::Image HighScore() { return art::MakeLabel("HIGH SCORE", 126, 30); }
art::Image X2() { return art::MakeBadge(2); }
art::Image X3() { return art::MakeBadge(3); }
art::Image Ticked() { return art::MakeCheck(true); }
art::Image Empty() { return art::MakeCheck(false); }

const Output kOutputs[] = {
    {"ball.png", 20, 20, art::MakeBall},
    {"ballStart.png", 24, 24, art::MakeBallStart},
    {"background1.png", 400, 240, art::MakeGym},
    {"background2.png", 400, 240, art::MakeOutdoorCourt},
    {"background3.png", 400, 240, art::MakeNightCourt},
    {"background4.png", 400, 240, art::MakeBeachCourt},
    {"basket.png", 24, 26, art::MakeBasket},
    {"board.png", 70, 28, art::MakeBoard},
    {"X2.png", 30, 22, X2},
    {"X3.png", 30, 22, X3},
    {"wow.png", 140, 40, art::MakeWow},
    {"yehaa.png", 172, 40, art::MakeYehaa},
    {"clean.png", 132, 36, art::MakeClean},
    {"settings.png", 28, 28, art::MakeSettings},
    {"back.png", 56, 22, art::MakeBack},
    {"timeup.png", 200, 56, art::MakeTimeUp},
    {"score.png", 72, 30, Score},
    {"HighScore.png", 126, 30, HighScore},
    {"playAgain.png", 112, 34, art::MakePlayAgain},
    {"target.png", 17, 17, art::MakeTarget},
    {"check_mark.png", 18, 18, Ticked},
    {"check_unmark.png", 18, 18, Empty},
    {"tarvik.png", 64, 64, art::MakeIcon},
};

// The hicolor theme's sizes that desktops and software centres look for.
const int kIconSizes[] = {16, 32, 48, 64, 128, 256, 512};

bool WriteIcons(const std::string& dir) {
    bool ok = true;
    for (int size : kIconSizes) ok = art::MakeAppIcon(size).SavePng(dir + "/" + std::to_string(size) + ".png") && ok;
    return ok;
}

int Usage() {
    std::fprintf(stderr, "usage: make_art [--out DIR] [--preview DIR] [--icons DIR] [--font FILE]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string out = "res", preview, icons, font = kDefaultFont;
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--out") == 0 && hasValue) {
            out = argv[++i];
        } else if (std::strcmp(argv[i], "--preview") == 0 && hasValue) {
            preview = argv[++i];
        } else if (std::strcmp(argv[i], "--icons") == 0 && hasValue) {
            icons = argv[++i];
        } else if (std::strcmp(argv[i], "--font") == 0 && hasValue) {
            font = argv[++i];
        } else {
            return Usage();
        }
    }
    if (!art::TextInit(font)) return 1;

    bool ok = true;
    std::vector<std::pair<std::string, art::Image>> made;
    for (const Output& o : kOutputs) {
        art::Image img = o.make();
        if (img.W() != o.w || img.H() != o.h) {
            std::fprintf(stderr, "res: %s came out %dx%d, expected %dx%d\n", o.name, img.W(), img.H(), o.w, o.h);
            ok = false;
            continue;
        }
        ok = img.SavePng(out + "/" + o.name) && ok;
        made.emplace_back(o.name, std::move(img));
    }
    if (ok && !preview.empty()) ok = art::WritePreviews(made, preview);
    if (ok && !icons.empty()) ok = WriteIcons(icons);
    art::TextQuit();
    std::printf("%s: %zu images in %s\n", ok ? "done" : "FAILED", made.size(), out.c_str());
    return ok ? 0 : 1;
}
