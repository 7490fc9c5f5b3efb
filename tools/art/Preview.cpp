// SPDX-License-Identifier: Zlib
// Tarvik art generator: contact sheet and mock-ups of the three screens,
// laid out at the positions the game draws each image.
#include "tools/art/Preview.h"

#include "tools/art/Shapes.h"
#include "tools/art/Text.h"

#include <cmath>
#include <cstdio>
#include <map>

namespace art {

namespace {

using Library = std::map<std::string, const Image*>;

// Integer division maps each k x k block of the result to one source pixel, so edges stay hard:
// with k = 3, columns 3 to 5 all read source column 1.
Image Upscale(const Image& src, int k) {
    Image out(src.W() * k, src.H() * k);
    for (int y = 0; y < out.H(); ++y)
        for (int x = 0; x < out.W(); ++x) out.At(x, y) = src.At(x / k, y / k);
    return out;
}

// The squares are 6 pixels wide and counted from (x0, y0), so the pattern looks the same wherever
// the image lands. At offset (7, 0) the sum is 1 + 0, which is odd and gives the lighter grey.
void Checker(Image& img, int x0, int y0, int w, int h) {
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x)
            img.Blend(x, y, ((x - x0) / 6 + (y - y0) / 6) % 2 ? Hex(0x9a9a9a) : Hex(0x6a6a6a), 1.0f);
}

// Text placed as the game's canvas places it (top-left of the line box);
// 8 pt and 11 pt are what the game's sizes 12 and 16 come to.
void GameText(Image& img, const std::string& s, int x, int y, int pt, Rgba colour) {
    DrawMask(img, RenderLine(s, pt), x, y, Solid(colour));
}

// Both halvings drop the fraction: a sprite 15 wide at cx 58 starts at 58 - 7 = 51.
void Centred(Image& img, const Image& sprite, float cx, float cy) {
    // Sprites are drawn centred on their position, truncated like the game.
    img.Draw(sprite, static_cast<int>(cx) - sprite.W() / 2, static_cast<int>(cy) - sprite.H() / 2);
}

// Later draws cover earlier ones, so the order of calls is the stacking order. Library::at throws
// when a name is missing, so every image named here must be in the list.
Image PlayScreen(const Library& lib, int background, bool timeUp) {
    Image s(400, 240, Hex(0x000000));
    s.Draw(*lib.at("background" + std::to_string(background) + ".png"), 0, 0);
    s.Draw(*lib.at("board.png"), 249, 3);
    s.Draw(*lib.at("board.png"), 325, 3);
    s.Draw(*lib.at("settings.png"), 16, 3);
    const std::string clock = timeUp ? "0.00" : "07.25", score = "1275";
    // Each character moves the start 3 pixels left, which keeps the text about x 284 for glyphs
    // some 6 pixels wide: "07.25" starts at 269, "0.00" at 272.
    GameText(s, clock, 284 - 3 * static_cast<int>(clock.size()), 11, 8, timeUp ? Hex(0xff0000) : Hex(0xff0000));
    GameText(s, score, 360 - 3 * static_cast<int>(score.size()), 11, 8, Hex(0xffffff));
    s.Draw(*lib.at("X2.png"), 105, 6);
    s.Draw(*lib.at("X3.png"), 137, 6);
    // Odd backgrounds show one message and even ones the other, so the four mock-ups cover both.
    s.Draw(*lib.at(background % 2 ? "clean.png" : "yehaa.png"), 27, background % 2 ? 45 : 90);
    const Image& ball = *lib.at("ball.png");
    for (const Pt p : {Pt{58, 104}, Pt{62, 150}, Pt{160, 70}, Pt{240, 120}, Pt{20, 191}}) Centred(s, ball, p.x, p.y);
    Centred(s, *lib.at("ballStart.png"), 290, 159);
    s.Draw(*lib.at("basket.png"), 47, 93);
    if (timeUp) {
        GameText(s, "1275", 186, 111, 11, Hex(0xffffff));
        GameText(s, "2350", 186, 138, 11, Hex(0xffffff));
        s.Draw(*lib.at("timeup.png"), 100, 35);
        s.Draw(*lib.at("score.png"), 109, 103);
        s.Draw(*lib.at("HighScore.png"), 55, 130);
        s.Draw(*lib.at("playAgain.png"), 219, 155);
    } else {
        // Aim curve of a press on the ball: a lob up and to the left.
        const float bx = 290, by = 159, vx = -4.5f, vy = -9.3f;
        // After t steps the ball is at start + v * t + t * t / 2, a downward pull of 1 pixel per
        // step squared. The longest step is the first, 4.5 across and 8.8 up, so eight divisions
        // put the dots about a pixel apart.
        for (int t = 1; t <= 9; ++t) {
            const float x0 = bx + vx * (t - 1), y0 = by + vy * (t - 1) + (t - 1) * (t - 1) / 2.0f;
            const float x1 = bx + vx * t, y1 = by + vy * t + t * t / 2.0f;
            for (int k = 0; k <= 8; ++k)
                s.Blend(static_cast<int>(x0 + (x1 - x0) * k / 8), static_cast<int>(y0 + (y1 - y0) * k / 8),
                        Hex(0xffffff), 1.0f);
        }
        // 40.5 is t * t / 2 at t = 9 and must change with the loop's end. The target lands at
        // (249.5, 115.8), where the curve stops.
        Centred(s, *lib.at("target.png"), bx + vx * 9, by + vy * 9 + 40.5f);
    }
    return s;
}

// chosen counts from 1; a value outside 1 to 4 leaves all four boxes unchecked.
Image SettingsScreen(const Library& lib, int chosen) {
    Image s(400, 240, Hex(0x000000));
    const int corners[4][2] = {{8, 4}, {204, 4}, {8, 122}, {204, 122}};
    const int marks[4][2] = {{94, 102}, {290, 102}, {124, 220}, {290, 220}};
    for (int i = 0; i < 4; ++i) {
        s.DrawScaled(*lib.at("background" + std::to_string(i + 1) + ".png"), corners[i][0], corners[i][1], 188, 94);
        s.Draw(*lib.at(i + 1 == chosen ? "check_mark.png" : "check_unmark.png"), marks[i][0], marks[i][1]);
    }
    s.Draw(*lib.at("back.png"), 15, 214);
    return s;
}

Image Sheet(const std::vector<std::pair<std::string, Image>>& images) {
    Image sheet(820, 1100, Hex(0x202020));
    // Backgrounds fill two columns from the top. Two rows end at 10 + 245 + 240 = 495, so the
    // sprites start at 500; a fifth background would overlap them.
    int bg = 0, x = 10, y = 500, rowH = 0;
    for (const auto& [name, img] : images) {
        if (img.W() == 400) {
            sheet.Draw(img, 10 + (bg % 2) * 405, 10 + (bg / 2) * 245);
            ++bg;
            continue;
        }
        // Small sprites are enlarged more: 32 wide becomes 128, 70 becomes 210, and anything wider
        // is doubled.
        const int k = img.W() <= 32 ? 4 : (img.W() <= 70 ? 3 : 2);
        const Image big = Upscale(img, k);
        if (x + big.W() > 810) {
            x = 10;
            y += rowH + 22;
            rowH = 0;
        }
        Checker(sheet, x, y, big.W(), big.H());
        sheet.Draw(big, x, y);
        DrawMask(sheet, RenderLine(name, 9), x, y + big.H() + 3, Solid(Hex(0xdddddd)));
        // Narrow images still take 90 pixels, to leave room for the name below them.
        x += std::max(big.W(), 90) + 12;
        rowH = std::max(rowH, big.H());
    }
    return sheet;
}

}  // namespace

bool WritePreviews(const std::vector<std::pair<std::string, Image>>& images, const std::string& dir) {
    Library lib;
    // The map holds pointers into images, which must stay unchanged while lib is in use. If a name
    // repeats, the mock-ups use its last image.
    for (const auto& [name, img] : images) lib[name] = &img;
    bool ok = Sheet(images).SavePng(dir + "/sheet.png");
    for (int b = 1; b <= 4; ++b) {
        // The save stands before "&& ok" so that it still runs after an earlier failure; the other
        // order would skip the remaining pictures.
        ok = Upscale(PlayScreen(lib, b, false), 2).SavePng(dir + "/play" + std::to_string(b) + ".png") && ok;
        ok = Upscale(PlayScreen(lib, b, true), 2).SavePng(dir + "/timeup" + std::to_string(b) + ".png") && ok;
    }
    ok = Upscale(SettingsScreen(lib, 3), 2).SavePng(dir + "/settings.png") && ok;
    return ok;
}

}  // namespace art
