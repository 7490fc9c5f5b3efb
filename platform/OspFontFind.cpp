// SPDX-License-Identifier: Zlib
// OspFontFind.cpp: the font files, as fontconfig matches them.
//
// fontconfig is asked once, for both weights, and then let go: its
// configuration, its caches of every font on the system and the library
// itself (with expat, which parses its configuration) take about a
// megabyte, for a few file names the game keeps. So it is opened with
// dlopen, and FcFini and dlclose hand everything back before the first
// frame is drawn. Asking fontconfig rather than fixed paths finds the face
// wherever a distribution or a sandbox puts its fonts.
#include "platform/OspFontFind.h"

#include <algorithm>
#include <future>
#include <string>
#include <type_traits>
#include <vector>

#ifndef __EMSCRIPTEN__
#include <dlfcn.h>
#include <fontconfig/fontconfig.h>

#include "platform/OspLog.h"
#endif

namespace Osp {
namespace Graphics {
namespace detail {

#ifndef __EMSCRIPTEN__
namespace {

// The face the game's layout was made with.
const char* const kPreferredFamily = "DejaVu Sans";

// The calls made of fontconfig, looked up in the library opened.
struct Fontconfig {
    void* library = nullptr;
#define TARVIK_FC(name) decltype(&::name) name = nullptr
    TARVIK_FC(FcInit);
    TARVIK_FC(FcFini);
    TARVIK_FC(FcPatternCreate);
    TARVIK_FC(FcPatternDestroy);
    TARVIK_FC(FcPatternAddString);
    TARVIK_FC(FcPatternAddInteger);
    TARVIK_FC(FcPatternAddBool);
    TARVIK_FC(FcPatternGetString);
    TARVIK_FC(FcPatternGetInteger);
    TARVIK_FC(FcPatternGetBool);
    TARVIK_FC(FcConfigSubstitute);
    TARVIK_FC(FcDefaultSubstitute);
    TARVIK_FC(FcFontMatch);
    TARVIK_FC(FcStrCmpIgnoreCase);
#undef TARVIK_FC

    // False, with the reason, when the library or a call is missing.
    bool Open(std::string& why) {
        library = dlopen("libfontconfig.so.1", RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            why = dlerror();
            return false;
        }
        bool all = true;
        auto find = [&](auto& call, const char* name) {
            call = reinterpret_cast<std::remove_reference_t<decltype(call)>>(dlsym(library, name));
            if (!call) {
                why = std::string("no ") + name + " in libfontconfig.so.1";
                all = false;
            }
        };
        find(FcInit, "FcInit");
        find(FcFini, "FcFini");
        find(FcPatternCreate, "FcPatternCreate");
        find(FcPatternDestroy, "FcPatternDestroy");
        find(FcPatternAddString, "FcPatternAddString");
        find(FcPatternAddInteger, "FcPatternAddInteger");
        find(FcPatternAddBool, "FcPatternAddBool");
        find(FcPatternGetString, "FcPatternGetString");
        find(FcPatternGetInteger, "FcPatternGetInteger");
        find(FcPatternGetBool, "FcPatternGetBool");
        find(FcConfigSubstitute, "FcConfigSubstitute");
        find(FcDefaultSubstitute, "FcDefaultSubstitute");
        find(FcFontMatch, "FcFontMatch");
        find(FcStrCmpIgnoreCase, "FcStrCmpIgnoreCase");
        return all;
    }
    ~Fontconfig() {
        if (library) dlclose(library);
    }
};

bool HasFamily(const Fontconfig& fc, FcPattern* font, const char* family) {
    FcChar8* name = nullptr;
    for (int i = 0; fc.FcPatternGetString(font, FC_FAMILY, i, &name) == FcResultMatch; ++i)
        if (fc.FcStrCmpIgnoreCase(name, reinterpret_cast<const FcChar8*>(family)) == 0) return true;
    return false;
}

// The file fontconfig matches for a family (or generic name) and weight, or
// "" when nothing fits. fontconfig always answers with its nearest face, so
// the answer is checked: of the family when `exactFamily`, at least bold when
// `bold`, and scalable (the text is rasterised at the game's sizes).
std::string MatchFontFile(const Fontconfig& fc, const char* family, bool bold, bool exactFamily) {
    FcPattern* pattern = fc.FcPatternCreate();
    if (!pattern) return "";
    fc.FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    fc.FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    fc.FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
    fc.FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    std::string file;
    if (fc.FcConfigSubstitute(nullptr, pattern, FcMatchPattern)) {
        fc.FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        if (FcPattern* font = fc.FcFontMatch(nullptr, pattern, &result)) {
            FcChar8* path = nullptr;
            int weight = 0;
            FcBool scalable = FcFalse;
            const bool fits = fc.FcPatternGetString(font, FC_FILE, 0, &path) == FcResultMatch &&
                              fc.FcPatternGetBool(font, FC_SCALABLE, 0, &scalable) == FcResultMatch && scalable &&
                              (!bold || (fc.FcPatternGetInteger(font, FC_WEIGHT, 0, &weight) == FcResultMatch &&
                                         weight >= FC_WEIGHT_BOLD)) &&
                              (!exactFamily || HasFamily(fc, font, family));
            if (fits) file = reinterpret_cast<const char*>(path);
            fc.FcPatternDestroy(font);
        }
    }
    fc.FcPatternDestroy(pattern);
    return file;
}

struct Lists {
    std::vector<std::string> bold, regular;
    std::string unloadable;  // why fontconfig could not be loaded
};

// Touches nothing but fontconfig, so that it can run on a thread of its own.
Lists Resolve() {
    Lists lists;
    Fontconfig fc;
    if (!fc.Open(lists.unloadable)) return lists;
    if (fc.FcInit() != FcTrue) return lists;
    for (const bool wanted : {true, false}) {
        std::vector<std::string>& files = wanted ? lists.bold : lists.regular;
        for (const bool weight : {wanted, !wanted}) {
            for (const bool exact : {true, false}) {
                const std::string file = MatchFontFile(fc, exact ? kPreferredFamily : "sans-serif", weight, exact);
                if (!file.empty() && std::find(files.begin(), files.end(), file) == files.end())
                    files.push_back(file);
            }
        }
    }
    // Only the names are kept; fontconfig's state goes back now, not at exit.
    fc.FcFini();
    return lists;
}

// A look-up started ahead (FindFontsInBackground); invalid when none was.
std::future<Lists>& Ahead() {
    static std::future<Lists> ahead;
    return ahead;
}

Lists Settle() {
    Lists lists = Ahead().valid() ? Ahead().get() : Resolve();
    if (!lists.unloadable.empty())
        Osp::Log::Say("font", "cannot load fontconfig (%s); only a face the font variable names can be used",
                      lists.unloadable.c_str());
    return lists;
}

}  // namespace

std::vector<std::string> SystemFontFiles(bool bold) {
    static const Lists lists = Settle();
    return bold ? lists.bold : lists.regular;
}

void StartFontLookup() {
    // fontconfig reads its configuration and its caches of every font on
    // the system (5 to 20 ms here): while the window opens, not in the
    // first frame.
    static bool started = false;
    if (started) return;
    started = true;
    Ahead() = std::async(std::launch::async, Resolve);
}
#else
// The browser has no fontconfig: its build carries one face and names it in
// the font variable.
std::vector<std::string> SystemFontFiles(bool) { return {}; }
void StartFontLookup() {}
#endif

}  // namespace detail
}  // namespace Graphics
}  // namespace Osp
