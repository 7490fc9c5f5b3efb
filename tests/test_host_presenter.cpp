// SPDX-License-Identifier: Zlib
// The presenter sends only what changed: on a window of SDL's dummy video
// driver, the rectangles it sends for a picture against the one before, and
// the runs of changed rows it finds.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "host/HostPicture.h"
#include "host/HostPresenter.h"

namespace {

using Osp::Host::Presenter;
using Osp::Host::RowSpan;
using Osp::Host::ScaleMode;

constexpr int kW = Osp::Host::kPictureWidth;
constexpr int kH = Osp::Host::kPictureHeight;

// Opaque pixels from the index times an odd number, so below 2^24 pixels the low 24 bits never
// repeat. A row or column taken from the wrong place therefore cannot match by accident. The seed
// flips the same bits throughout.
std::vector<std::uint32_t> Picture(std::uint32_t seed) {
    std::vector<std::uint32_t> p(std::size_t(kW) * kH);
    for (std::size_t i = 0; i < p.size(); ++i) p[i] = 0xFF000000u | std::uint32_t((i * 2654435761u) ^ seed);
    return p;
}

TEST(ChangedRows, RunsOfChangedRowsAreFoundCopiedAndJoinedAcrossShortGaps) {
    struct Case {
        std::vector<int> rows;  // rows changed in the new picture
        // Two changed rows share a run when their numbers differ by at most joinGap: 10 and 14
        // join at 4, though 11 to 13 are unchanged, while 10 and 15 stay apart.
        int joinGap;
        // Half open, first row to one past the last, so the last row alone is {kH - 1, kH}.
        std::vector<std::pair<int, int>> runs;
    };
    const Case cases[] = {
        {{}, 4, {}},
        {{0}, 4, {{0, 1}}},
        {{kH - 1}, 4, {{kH - 1, kH}}},
        {{10, 11, 12}, 1, {{10, 13}}},
        {{10, 12}, 1, {{10, 11}, {12, 13}}},
        {{10, 12}, 2, {{10, 13}}},
        {{10, 14}, 4, {{10, 15}}},
        {{10, 15}, 4, {{10, 11}, {15, 16}}},
        {{0, 100, kH - 1}, 4, {{0, 1}, {100, 101}, {kH - 1, kH}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.rows) + " gap " + std::to_string(c.joinGap));
        const std::vector<std::uint32_t> before = Picture(1);
        std::vector<std::uint32_t> shown = before, next = before;
        // The changed pixel's column moves with the row, so a comparison that looks only at a
        // row's start would miss it.
        for (int y : c.rows) next[std::size_t(y) * kW + std::size_t(y % kW)] ^= 0x00010203u;
        std::vector<RowSpan> runs;
        // One call both compares and updates: shown must hold the earlier picture on entry and is
        // brought up to next.
        Osp::Host::TakeChangedRows(next.data(), shown.data(), c.joinGap, runs);
        std::vector<std::pair<int, int>> got;
        for (const RowSpan& r : runs) got.push_back({r.from, r.to});
        EXPECT_EQ(got, c.runs);
        EXPECT_EQ(shown, next) << "the copy follows the new picture";
    }
}

class PresenterTest : public ::testing::Test {
protected:
    void SetUp() override {
        // SDL's own window in memory, whatever display the machine has.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        // SDL picks its video driver here, so the variable has to be set before this call. A
        // failed assertion skips the test body, but TearDown still runs.
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        // Scale 3 takes 1200 x 720 of this window and leaves bars 50 wide and 40 high, the offsets
        // the tests below add.
        m_window = SDL_CreateWindow("t", 0, 0, 1300, 800, 0);
        ASSERT_NE(m_window, nullptr) << SDL_GetError();
        m_presenter.SetWindow(m_window);
    }
    // The presenter lets go of the window while the window and the video subsystem still exist;
    // its own destructor runs only after this. The window may be null if SetUp stopped early.
    void TearDown() override {
        m_presenter.SetWindow(nullptr);
        m_presenter.Release();
        if (m_window) SDL_DestroyWindow(m_window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    SDL_Window* m_window = nullptr;
    Presenter m_presenter;
};

TEST_F(PresenterTest, TheSamePictureSendsNothingAndAChangedRowSendsItsWindowRowsOnly) {
    m_presenter.SetScale(ScaleMode::Integer);  // scale 3 at (50, 40)
    std::vector<std::uint32_t> picture = Picture(7);
    m_presenter.Show(picture.data());
    ASSERT_EQ(m_presenter.Sent().size(), 1u);
    EXPECT_EQ(m_presenter.Sent()[0].w, 1300) << "the first picture goes whole, bars and all";
    m_presenter.Show(picture.data());
    EXPECT_TRUE(m_presenter.Sent().empty()) << "an unchanged picture sends nothing";
    // Here the source is the presenter's own copy, so the picture is compared with itself and must
    // count as unchanged.
    m_presenter.Show(m_presenter.Shown());
    EXPECT_TRUE(m_presenter.Sent().empty());

    // At a whole scale only the changed columns go, in groups of four
    // picture columns (the scaler's step).
    picture[std::size_t(100) * kW + 7] ^= 0xFFu;
    // Rows 200 and 201 adjoin and form one run, so their columns are joined too: 300 lies in the
    // group 300 to 303 and 399 in 396 to 399, which gives 100 columns in one rectangle.
    picture[std::size_t(200) * kW + 300] ^= 0xFFu;
    picture[std::size_t(201) * kW + 399] ^= 0xFFu;
    m_presenter.Show(picture.data());
    ASSERT_EQ(m_presenter.Sent().size(), 2u);
    const SDL_Rect a = m_presenter.Sent()[0], b = m_presenter.Sent()[1];
    // Column 7 lies in the group 4 to 7, so the rectangle starts at 50 + 12 = 62 and is 12 wide.
    EXPECT_EQ(a.x, 50 + 3 * 4);
    EXPECT_EQ(a.w, 3 * 4);
    EXPECT_EQ(a.y, 40 + 300);
    EXPECT_EQ(a.h, 3);
    EXPECT_EQ(b.x, 50 + 3 * 300);
    EXPECT_EQ(b.w, 3 * 100);
    EXPECT_EQ(b.y, 40 + 600);
    EXPECT_EQ(b.h, 6);

    // Exposed: the whole window again, though the picture is the same.
    m_presenter.BarsStale();
    m_presenter.Show(picture.data());
    ASSERT_EQ(m_presenter.Sent().size(), 1u);
    // The window's full height, not the picture's 720 rows, so the bars went too.
    EXPECT_EQ(m_presenter.Sent()[0].h, 800);
}

TEST_F(PresenterTest, SmoothedRowsThatBlendAChangedRowAreSentWithIt) {
    m_presenter.SetScale(ScaleMode::Fill);
    const std::vector<std::uint32_t> before = Picture(9);
    m_presenter.Show(before.data());
    const Osp::Host::Viewport v = m_presenter.Placed();
    std::vector<std::uint32_t> after = before;
    after[std::size_t(120) * kW + 5] ^= 0xFFu;
    m_presenter.Show(after.data());
    ASSERT_EQ(m_presenter.Sent().size(), 1u);
    const SDL_Rect r = m_presenter.Sent()[0];
    // The window rows a whole present of each picture gives differently
    // all lie in the rectangle sent.
    const int w = v.x + v.width, h = v.y + v.height;
    // The buffers start at the window's origin, not the viewport's, so x and y below compare
    // directly with the rectangle sent.
    std::vector<std::uint32_t> a(std::size_t(w) * h), b(a.size());
    Osp::Host::PictureScaler scaler;
    scaler.Draw(ScaleMode::Fill, before.data(), a.data(), w, v);
    scaler.Draw(ScaleMode::Fill, after.data(), b.data(), w, v);
    int differing = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (a[std::size_t(y) * w + x] == b[std::size_t(y) * w + x]) continue;
            ++differing;
            EXPECT_TRUE(y >= r.y && y < r.y + r.h && x >= r.x && x < r.x + r.w) << x << ", " << y;
        }
    // Without a differing pixel the loop above would check nothing.
    EXPECT_GT(differing, 0);
    EXPECT_EQ(r.x, v.x);
    EXPECT_EQ(r.w, v.width);
    // Fill makes this picture 1300 x 780, 3.25 window rows to a picture row. The bound is 2340 /
    // 240 + 3 = 12, so at most 11 rows may go.
    EXPECT_LT(r.h, 3 * v.height / kH + 3) << "a changed row sends a few window rows, not the picture";
}

// Something drawn over a few rows (the on-screen buttons): the window shows
// the picture with it drawn over, whatever changed where, and the bare
// picture again once it goes; Shown() stays the bare picture.
TEST_F(PresenterTest, ADecorationOverFixedRowsIsDrawnAgainOnlyWhenItsRowsChange) {
    m_presenter.SetScale(ScaleMode::Integer);  // scale 3 at (50, 40)
    const Osp::Host::RowSpan rows{5, 29};
    auto decorate = [rows](std::uint32_t colour) {
        return [rows, colour](std::uint32_t* p) {
            for (int y = rows.from; y < rows.to; ++y)
                for (int x = 50; x < 102; ++x) {
                    std::uint32_t& px = p[std::size_t(y) * kW + std::size_t(x)];
                    // Clearing each channel's low bit keeps the shift from leaking into the
                    // channel below. The blend shows repeats: white over black gives 0x7F, a
                    // second pass over that 0xBE, so decorating an already decorated row is
                    // noticed.
                    px = 0xFF000000u | (((px & 0xFEFEFEu) >> 1) + ((colour & 0xFEFEFEu) >> 1));  // half over
                }
        };
    };
    // Same rows, different number and colour: going from white to red changes the look while the
    // picture stays the same.
    const Presenter::Decoration white{rows, 1, decorate(0xFFFFFFu)}, red{rows, 2, decorate(0xFF0000u)};
    // Builds the expected window from nothing, with the decoration on a copy of the picture, and
    // counts the window pixels that differ. Zero means the partial sends added up to a whole
    // present.
    auto windowShows = [&](const std::vector<std::uint32_t>& picture, const Presenter::Decoration* d) {
        std::vector<std::uint32_t> want = picture;
        if (d) d->draw(want.data());
        SDL_Surface* surface = SDL_GetWindowSurface(m_window);
        const Osp::Host::Viewport v = m_presenter.Placed();
        std::vector<std::uint32_t> whole(std::size_t(surface->w) * std::size_t(surface->h));
        Osp::Host::ClearOutside(whole.data(), surface->w, surface->h, surface->w, v);
        Osp::Host::PictureScaler().Draw(ScaleMode::Integer, want.data(), whole.data(), surface->w, v);
        int differing = 0;
        for (int y = 0; y < surface->h; ++y) {
            // The pitch is in bytes and may exceed the row's pixels, so rows are found by byte
            // offset.
            const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(surface->pixels) +
                                                                     std::size_t(y) * std::size_t(surface->pitch));
            // The top byte is forced on because the expected pixels are opaque and the surface's
            // format need not keep it.
            for (int x = 0; x < surface->w; ++x)
                differing += (row[x] | 0xFF000000u) != whole[std::size_t(y) * std::size_t(surface->w) + std::size_t(x)];
        }
        return differing;
    };
    std::vector<std::uint32_t> picture = Picture(3);
    m_presenter.Show(picture.data(), &white);
    EXPECT_EQ(windowShows(picture, &white), 0);
    EXPECT_TRUE(std::equal(picture.begin(), picture.end(), m_presenter.Shown())) << "the copy is the bare picture";

    picture[std::size_t(150) * kW + 9] ^= 0xFFu;  // far from the decoration
    m_presenter.Show(picture.data(), &white);
    ASSERT_EQ(m_presenter.Sent().size(), 1u);
    // Picture row 150 lands at 40 + 3 * 150 = 490, well below the decoration's window rows 55 to
    // 126.
    EXPECT_EQ(m_presenter.Sent()[0].y, 40 + 450) << "the decoration's rows are not sent again";
    EXPECT_EQ(windowShows(picture, &white), 0);

    picture[std::size_t(10) * kW + 60] ^= 0xFFu;  // under the decoration
    m_presenter.Show(picture.data(), &white);
    EXPECT_EQ(windowShows(picture, &white), 0) << "drawn again over the changed picture, once";
    // In the decoration's rows but beside what it draws: only that goes.
    picture[std::size_t(20) * kW + 300] ^= 0xFFu;
    m_presenter.Show(picture.data(), &white);
    EXPECT_EQ(windowShows(picture, &white), 0);
    ASSERT_FALSE(m_presenter.Sent().empty());
    // The decoration ends at column 101, so only the group 300 to 303 may go, however many
    // rectangles carry it.
    for (const SDL_Rect& r : m_presenter.Sent()) {
        EXPECT_EQ(r.x, 50 + 3 * 300);
        EXPECT_EQ(r.w, 3 * 4);
    }

    m_presenter.Show(picture.data(), &red);  // another look (the sound switch)
    EXPECT_EQ(windowShows(picture, &red), 0);
    m_presenter.Show(picture.data(), &red);
    EXPECT_TRUE(m_presenter.Sent().empty()) << "the same picture and decoration send nothing";

    // The bare picture equals Shown() here, so the decoration's going must itself count as a
    // change, or its rows would stay on the window.
    m_presenter.Show(picture.data());  // gone
    EXPECT_EQ(windowShows(picture, nullptr), 0);
}

}  // namespace
