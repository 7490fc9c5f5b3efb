// SPDX-License-Identifier: Zlib
// RewardCues.cpp: the "+points" floats and the "NEW BEST!" cue. The floats
// rise from just above the hoop and fade; several at once stack upward. The
// best-score cue sits under the time-up banner, clear of the labels and of
// PLAY AGAIN.
#include "app/screens/RewardCues.h"

#include <algorithm>

#include "game/GameView.h"
#include "game/Layout.h"
#include "store/ScoreDbManager.h"

using Osp::Graphics::Canvas;
using Osp::Graphics::Color;
using Osp::Graphics::Point;
using Osp::Graphics::Rectangle;

namespace {

constexpr int kFontStyle = 3;  // plain | bold, as the game's own texts
constexpr int kFloatFontSize = 16;
constexpr int kBestFontSize = 16;
// The hoop's image is drawn at (47, 93): the float starts above its rim.
constexpr int kFloatX = 50, kFloatY = 72;
constexpr int kFloatStack = 14;
// On the score's row of the time-up screen, after the score itself (drawn at
// the label's width + 114, 111 in the same font), and above PLAY AGAIN.
constexpr int kBestGap = 10, kBestY = 111;
const Color kFloatInk(0xFF, 0xE0, 0x40);
const Color kBestInk(0xFF, 0xE0, 0x40);

bool SetFont(Canvas& canvas, int size) {
    Osp::Graphics::Font font;
    if (font.Construct(kFontStyle, size) != Osp::Base::E_SUCCESS || !font.GetFace()) return false;
    canvas.SetFont(font);
    return true;
}

void Outlined(Canvas& canvas, int x, int y, const Osp::Base::String& text, const Color& ink) {
    canvas.SetForegroundColor(Color(0, 0, 0, ink.GetAlpha()));
    canvas.DrawText(Point(x + 1, y + 1), text);
    canvas.SetForegroundColor(ink);
    canvas.DrawText(Point(x, y), text);
}

}  // namespace

void RewardCues::OnGameStarted(unsigned, int) {
    m_floats.clear();
    m_newBest = false;
    int best = 0;
    ScoreDbManager::GetHighestScore(best);
    m_bestAtStart = best;
}

void RewardCues::OnBasket(const GameBasket& basket) {
    if (!basket.inPlay || basket.awarded <= 0) return;
    std::string text = "+" + std::to_string(basket.awarded);
    if (basket.multiplier > 1) text += " x" + std::to_string(basket.multiplier);
    m_floats.push_back(Float{text, 0});
}

void RewardCues::OnTimeUp(int score) { m_newBest = score > m_bestAtStart && score > 0; }

std::vector<std::string> RewardCues::FloatTexts() const {
    std::vector<std::string> texts;
    for (const Float& f : m_floats) texts.push_back(f.text);
    return texts;
}

Rectangle RewardCues::NewBestBox(Canvas& canvas, const TarvikGame& game) {
    const GameView view(game);
    const Osp::Graphics::Bitmap* label = view.ScoreImage();
    Osp::Graphics::Font font;
    if (font.Construct(kFontStyle, kBestFontSize) != Osp::Base::E_SUCCESS || !font.GetFace() || !label)
        return Rectangle(0, 0, 0, 0);
    canvas.SetFont(font);
    const int scoreRight = label->GetWidth() + 114 +
                           canvas.GetTextWidth(Osp::Base::String(std::to_string(view.Score()).c_str()));
    // One pixel more each way for the dark copy under the words.
    return Rectangle(scoreRight + kBestGap, kBestY, canvas.GetTextWidth(Osp::Base::String(L"NEW BEST!")) + 1,
                     font.GetFace()->GetLineHeight() + 1);
}

void RewardCues::Draw(Canvas& canvas, const TarvikGame& game) {
    const Color before = canvas.GetForegroundColor();
    const int state = GameView(game).State();
    const bool field = state == GAME_STATE_PLAY || state == GAME_STATE_TIME_UP;
    if (field && !m_floats.empty() && SetFont(canvas, kFloatFontSize)) {
        int stack = 0;
        for (auto it = m_floats.rbegin(); it != m_floats.rend(); ++it, ++stack) {
            const int rise = it->age * kFloatRise / kFloatFrames;
            // Full strength for the first half, then a fade to nothing.
            const int fade = std::clamp(255 - std::max(0, it->age - kFloatFrames / 2) * 255 / (kFloatFrames / 2), 0, 255);
            const Color ink(kFloatInk.GetRed(), kFloatInk.GetGreen(), kFloatInk.GetBlue(), std::uint8_t(fade));
            Outlined(canvas, kFloatX, kFloatY - rise - stack * kFloatStack, Osp::Base::String(it->text.c_str()), ink);
        }
    }
    for (Float& f : m_floats) ++f.age;
    m_floats.erase(std::remove_if(m_floats.begin(), m_floats.end(), [](const Float& f) { return f.age >= kFloatFrames; }),
                   m_floats.end());

    if (state == GAME_STATE_TIME_UP && m_newBest) {
        const Rectangle box = NewBestBox(canvas, game);
        if (box.width > 0) Outlined(canvas, box.x, box.y, Osp::Base::String(L"NEW BEST!"), kBestInk);
    }
    canvas.SetForegroundColor(before);
}
