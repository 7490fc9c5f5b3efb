// SPDX-License-Identifier: Zlib
// OspFont.cpp: Font requests and the TrueType faces behind them (SDL2_ttf).
//
// Relies on: a bold, legible scalable face on the system: the file the font
// variable names (OspHost.h) when set, else what fontconfig matches for DejaVu Sans Bold (package
// fonts-dejavu-core), then for any bold sans (OspFontFind.cpp). Promises: a face is
// opened once per (file, size) and kept for the process, so the game's
// Font-per-frame habit costs a map look-up; each text a face measured or drew
// lately is kept, shaped and rendered once while it is in use.
#include "platform/OspFontFind.h"
#include "platform/OspGraphics.h"
#include "platform/OspHost.h"
#include "platform/OspIoFile.h"
#include "platform/OspLog.h"
#include "platform/SdlHandles.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <list>
#include <map>
#include <set>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Osp {
namespace Graphics {

namespace {

std::string g_fontVariable;  // empty: no variable names a font

// Framework sizes beyond this are refused rather than rasterised: the game
// asks for 12 and 16, and a face of thousands of pixels would only eat memory.
constexpr int kMaxFontSize = 512;

// How many texts a face keeps measured and rendered, the least recently used
// going first. A frame draws about ten; the clock, the score and the popups
// bring a few new ones a second, and the fixed ones (hints, labels) must
// not be pushed out by them.
constexpr std::size_t kTextCacheSize = 256;

bool StartTtf() {
    static bool started = false;
    if (started) return true;
    if (TTF_WasInit() == 0 && TTF_Init() != 0) {
        Osp::Log::Say("font", "cannot start the font engine: %s", TTF_GetError());
        return false;
    }
    started = true;
    return true;
}

// The horizontal advance of the digit '0', in pixels, at the font's current size.
int DigitAdvance(TTF_Font* font) {
    int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
    if (TTF_GlyphMetrics32(font, '0', &minx, &maxx, &miny, &maxy, &advance) != 0) return 0;
    return advance;
}

// The size mapping. The game lays its texts out for characters about
// size / 2 pixels wide (at size 12 it centres a text of length L at
// x = 284 - 3 * L), so the point size is the one whose hinted digit advance
// comes closest to size / 2. It is measured on the face itself: first at a
// large size for the ratio, then at the neighbours of the estimate, where
// hinting rounds advances to whole pixels. For DejaVu Sans Bold (digit
// advance 0.696 em) this gives 8 pt for size 12 and 11 pt for size 16.
int ChoosePointSize(TTF_Font* font, int size) {
    const int kProbe = 100;
    if (TTF_SetFontSize(font, kProbe) != 0) return 0;
    const int probeAdvance = DigitAdvance(font);
    if (probeAdvance <= 0) return 0;
    const double target = size / 2.0;
    const int estimate = std::max(1, int(std::lround(target * kProbe / probeAdvance)));
    int best = 0;
    double bestError = 0.0;
    for (int pt = std::max(1, estimate - 1); pt <= estimate + 1; ++pt) {
        if (TTF_SetFontSize(font, pt) != 0) continue;
        const double error = std::fabs(DigitAdvance(font) - target);
        if (best == 0 || error < bestError) {
            best = pt;
            bestError = error;
        }
    }
    return best;
}

// Full hinting snaps each dot of a colon to whole pixels, and at some sizes
// (DejaVu Sans Bold at 8 pt, the game's size 12) the two dots land on
// adjacent rows: the colon reads as a dotless i, in every text. Light
// hinting fits the outlines to the vertical grid only and keeps the gap, but
// at other sizes it lifts the dot of an i onto its stem; so the face keeps
// full hinting unless its own colon, rendered, has no row between the dots
// that is less than half covered. Advances are the same in both modes.
bool ColonDotsTouch(TTF_Font* font) {
    const SDL_Color white = {0xFF, 0xFF, 0xFF, 0xFF};
    Osp::Sdl::Surface colon{TTF_RenderUTF8_Blended(font, ":", white)};
    if (!colon) return false;
    Osp::Sdl::Surface argb{SDL_ConvertSurfaceFormat(colon.get(), SDL_PIXELFORMAT_ARGB8888, 0)};
    if (!argb) return false;
    constexpr std::uint32_t kHalf = 0x80;
    int first = -1, last = -1;
    std::vector<std::uint32_t> rowCover(std::size_t(argb->h), 0);
    SDL_LockSurface(argb.get());
    for (int y = 0; y < argb->h; ++y) {
        const std::uint32_t* row =
            reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(argb->pixels) + y * argb->pitch);
        for (int x = 0; x < argb->w; ++x) rowCover[std::size_t(y)] = std::max(rowCover[std::size_t(y)], row[x] >> 24);
        if (rowCover[std::size_t(y)] >= kHalf) {
            if (first < 0) first = y;
            last = y;
        }
    }
    SDL_UnlockSurface(argb.get());
    if (first < 0) return false;
    for (int y = first; y <= last; ++y)
        if (rowCover[std::size_t(y)] < kHalf) return false;
    return true;
}

// Whether the face draws every figure the game shows (score, best, clock):
// a cut or damaged file may open, and even size itself from its metrics,
// yet have no outline for a digit, which then draws as nothing.
bool DrawsFigures(TTF_Font* font, std::string& missing) {
    const SDL_Color white = {0xFF, 0xFF, 0xFF, 0xFF};
    for (const char ch : std::string("0123456789:")) {
        missing = std::string("'") + ch + "'";
        if (!TTF_GlyphIsProvided32(font, Uint32(ch))) return false;
        Osp::Sdl::Surface glyph{TTF_RenderGlyph32_Blended(font, Uint32(ch), white)};
        if (!glyph) return false;
        Osp::Sdl::Surface argb{SDL_ConvertSurfaceFormat(glyph.get(), SDL_PIXELFORMAT_ARGB8888, 0)};
        if (!argb) return false;
        bool ink = false;
        SDL_LockSurface(argb.get());
        for (int y = 0; y < argb->h && !ink; ++y) {
            const std::uint32_t* row = reinterpret_cast<const std::uint32_t*>(
                static_cast<const std::uint8_t*>(argb->pixels) + y * argb->pitch);
            for (int x = 0; x < argb->w && !ink; ++x) ink = (row[x] >> 24) != 0;
        }
        SDL_UnlockSurface(argb.get());
        if (!ink) return false;
    }
    return true;
}

// A face file, opened only if it is a regular file: a named pipe would
// block the first text for ever.
TTF_Font* OpenFace(const std::string& file, std::string& reason) {
    std::FILE* f = Osp::Io::OpenRegularFileN(file, reason);
    if (!f) return nullptr;
    SDL_RWops* stream = SDL_RWFromFP(f, SDL_TRUE);
    if (!stream) {
        reason = SDL_GetError();
        std::fclose(f);
        return nullptr;
    }
    TTF_Font* font = TTF_OpenFontRW(stream, 1, 12);
    if (!font) reason = TTF_GetError();
    return font;
}

bool HasBoldStyleName(TTF_Font* font) {
    const char* name = TTF_FontFaceStyleName(font);
    return name && std::string(name).find("Bold") != std::string::npos;
}

}  // namespace

struct FontFace::Impl {
    TTF_Font* font = nullptr;
    std::string file;
    int pointSize = 0;
    struct Text {
        std::string utf8;
        int width = -1;  // -1: not measured yet
        std::shared_ptr<const Coverage> coverage;  // null: not rendered yet
    };
    // Most recently used first, and found by their text.
    std::list<Text> texts;
    std::unordered_map<std::string, std::list<Text>::iterator> byText;

    // The text's entry, made when missing, now the most recent.
    Text& Find(const std::string& utf8) {
        auto it = byText.find(utf8);
        if (it != byText.end()) {
            texts.splice(texts.begin(), texts, it->second);
            return texts.front();
        }
        texts.push_front(Text{utf8, -1, nullptr});
        byText.emplace(utf8, texts.begin());
        if (texts.size() > kTextCacheSize) {
            byText.erase(texts.back().utf8);
            texts.pop_back();
        }
        return texts.front();
    }
};

FontFace::FontFace(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}

FontFace::~FontFace() {
    // After somebody's TTF_Quit the engine has already let the face go.
    if (m_impl->font && TTF_WasInit() > 0) TTF_CloseFont(m_impl->font);
}

const std::string& FontFace::GetFile() const { return m_impl->file; }
int FontFace::GetPointSize() const { return m_impl->pointSize; }
int FontFace::GetLineHeight() const { return TTF_FontHeight(m_impl->font); }

int FontFace::GetTextWidth(const Osp::Base::String& text) const {
    if (text.GetLength() == 0) return 0;
    Impl::Text& entry = m_impl->Find(text.ToUtf8());
    if (entry.width < 0) {
        int w = 0, h = 0;
        entry.width = TTF_SizeUTF8(m_impl->font, entry.utf8.c_str(), &w, &h) != 0 ? 0 : w;
    }
    return entry.width;
}

std::shared_ptr<const FontFace::Coverage> FontFace::Render(const Osp::Base::String& text) {
    if (text.GetLength() == 0) return nullptr;
    Impl::Text& entry = m_impl->Find(text.ToUtf8());
    if (entry.coverage) return entry.coverage;
    const std::string& utf8 = entry.utf8;

    // Rendered in opaque white, so the alpha channel is the coverage.
    const SDL_Color white = {0xFF, 0xFF, 0xFF, 0xFF};
    Osp::Sdl::Surface argb{TTF_RenderUTF8_Blended(m_impl->font, utf8.c_str(), white)};
    if (!argb) {
        Osp::Log::Say("font", "cannot render text with %s: %s", m_impl->file.c_str(), TTF_GetError());
        return nullptr;
    }
    if (argb->format->format != SDL_PIXELFORMAT_ARGB8888) {
        argb.reset(SDL_ConvertSurfaceFormat(argb.get(), SDL_PIXELFORMAT_ARGB8888, 0));
        if (!argb) {
            Osp::Log::Say("font", "cannot convert rendered text: %s", SDL_GetError());
            return nullptr;
        }
    }

    auto coverage = std::make_shared<Coverage>();
    coverage->width = argb->w;
    coverage->height = argb->h;
    coverage->alpha.resize(std::size_t(argb->w) * std::size_t(argb->h));
    SDL_LockSurface(argb.get());
    for (int y = 0; y < argb->h; ++y) {
        const std::uint32_t* row =
            reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(argb->pixels) + y * argb->pitch);
        for (int x = 0; x < argb->w; ++x)
            coverage->alpha[std::size_t(y) * argb->w + x] = std::uint8_t(row[x] >> 24);
    }
    SDL_UnlockSurface(argb.get());

    entry.coverage = std::move(coverage);
    return entry.coverage;
}

}  // namespace Graphics

namespace Host {
void SetFontVariable(const std::string& name) { Osp::Graphics::g_fontVariable = name; }
void FindFontsInBackground() { Osp::Graphics::detail::StartFontLookup(); }
}  // namespace Host

namespace Graphics {

std::shared_ptr<FontFace> FontFace::Acquire(int style, int size) {
    if (size <= 0 || size > kMaxFontSize) return nullptr;
    const bool bold = (style & FONT_STYLE_BOLD) != 0;
    const char* env = g_fontVariable.empty() ? nullptr : std::getenv(g_fontVariable.c_str());
    const std::string chosen = env && *env ? env : "";

    // Every request is answered once, failures included, so that a missing
    // font costs one message and not one per frame (nor, as the game asks
    // for its font every frame, any text built before the answer is found).
    using Request = std::tuple<std::string, bool, int>;
    static std::map<Request, std::shared_ptr<FontFace>> requests;
    const Request request(chosen, bold, size);
    if (auto it = requests.find(request); it != requests.end()) return it->second;
    const std::string orName = g_fontVariable.empty() ? "" : " or set " + g_fontVariable + " to a TrueType file";

    // A named face that cannot serve gives way to the system's, so that the
    // figures are drawn whatever the variable holds.
    std::vector<std::string> files;
    if (!chosen.empty()) files.push_back(chosen);
    for (const std::string& file : detail::SystemFontFiles(bold))
        if (file != chosen) files.push_back(file);

    std::shared_ptr<FontFace> face;
    std::string tried;
    if (StartTtf()) {
        // Faces by (file, point size, synthetic bold): two requests that map
        // to the same face share it.
        using Key = std::tuple<std::string, int, bool>;
        static std::map<Key, std::shared_ptr<FontFace>> faces;
        for (const std::string& file : files) {
            std::string reason;
            TTF_Font* font = OpenFace(file, reason);
            if (!font) {
                tried += (tried.empty() ? "" : "; ") + file + " (" + reason + ")";
                continue;
            }
            const int pt = ChoosePointSize(font, size);
            if (pt <= 0 || TTF_SetFontSize(font, pt) != 0) {
                tried += (tried.empty() ? "" : "; ") + file + " (cannot be sized)";
                TTF_CloseFont(font);
                continue;
            }
            std::string figure;
            if (!DrawsFigures(font, figure)) {
                tried += (tried.empty() ? "" : "; ") + file + " (draws no " + figure + ")";
                TTF_CloseFont(font);
                continue;
            }
            // Said once, not once for each size asked for.
            static std::set<std::string> said;
            if (!chosen.empty() && file != chosen && said.insert(chosen + file).second)
                Osp::Log::Say("font", "%s=%s cannot be used: %s; drawing with the system's font %s instead",
                              g_fontVariable.c_str(), chosen.c_str(), tried.c_str(), file.c_str());
            const bool synthetic = bold && !HasBoldStyleName(font);
            const Key key(file, pt, synthetic);
            if (auto it = faces.find(key); it != faces.end()) {
                TTF_CloseFont(font);
                face = it->second;
                break;
            }
            if (synthetic) TTF_SetFontStyle(font, TTF_STYLE_BOLD);
            if (ColonDotsTouch(font)) TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
            auto impl = std::make_unique<Impl>();
            impl->font = font;
            impl->file = file;
            impl->pointSize = pt;
            face.reset(new FontFace(std::move(impl)));
            faces.emplace(key, face);
            break;
        }
        if (!face && files.empty())
            Osp::Log::Say("font",
                          "no usable font face for size %d: fontconfig knows no scalable sans face; "
                          "install fonts-dejavu-core%s",
                          size, orName.c_str());
        else if (!face)
            Osp::Log::Say("font", "no usable font face for size %d, tried %s%s; install fonts-dejavu-core%s", size,
                          chosen.empty() ? "" : (g_fontVariable + "=").c_str(), tried.c_str(), orName.c_str());
    }
    requests.emplace(request, face);
    return face;
}

result Font::Construct(int style, int size) {
    if (size <= 0 || size > kMaxFontSize) return Osp::Base::E_OUT_OF_RANGE;
    std::shared_ptr<FontFace> face = FontFace::Acquire(style, size);
    if (!face) return Osp::Base::E_FAILURE;
    m_style = style;
    m_size = size;
    m_face = std::move(face);
    return Osp::Base::E_SUCCESS;
}

}  // namespace Graphics
}  // namespace Osp
