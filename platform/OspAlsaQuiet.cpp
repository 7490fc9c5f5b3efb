// SPDX-License-Identifier: Zlib
// OspAlsaQuiet.cpp: alsa-lib's error handler, set through dlopen so that the
// game neither links nor needs ALSA.
#include "platform/OspAlsaQuiet.h"

#include <dlfcn.h>

#include <mutex>

namespace Osp {
namespace Media {
#ifndef __EMSCRIPTEN__
namespace {

void IgnoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

void* AlsaLibrary() {
    static void* const alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
    return alsa;
}

}  // namespace
#endif

void QuietAlsaMessages() {
    // No ALSA in a browser, and no dlopen either: the call would stop the page.
#ifndef __EMSCRIPTEN__
    static std::once_flag once;
    std::call_once(once, [] {
        using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
        void* alsa = AlsaLibrary();
        if (!alsa) return;
        auto setHandler = reinterpret_cast<int (*)(Handler)>(dlsym(alsa, "snd_lib_error_set_handler"));
        if (setHandler) setHandler(&IgnoreAlsaMessage);
    });
#endif
}

void ReleaseAlsaConfiguration() {
#ifndef __EMSCRIPTEN__
    void* alsa = AlsaLibrary();
    if (!alsa) return;
    if (auto release = reinterpret_cast<int (*)()>(dlsym(alsa, "snd_config_update_free_global"))) release();
#endif
}

}  // namespace Media
}  // namespace Osp
