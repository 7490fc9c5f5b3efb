// SPDX-License-Identifier: Zlib
// OspAlsaQuiet.h: keeps alsa-lib's own messages off stderr (internal to the
// mixer).
#pragma once

namespace Osp {
namespace Media {

// alsa-lib prints lines of its own on stderr for every failed open (eight on
// a machine without a sound card), while the mixer already says in one line,
// with the reason, that the game plays silently. Sets a handler that drops
// them, if the library is there; SDL loads the same library later and finds
// the handler set, so the library stays loaded. Safe on any thread, and
// more than once.
void QuietAlsaMessages();

// alsa-lib keeps the configuration it parsed for an open (about 100 KB and
// more of heap) for the process's life. Once no real device could be
// opened and SDL has let ALSA go, this hands it back; a later ALSA open
// reads it again. Call it only while nothing in the process uses ALSA.
void ReleaseAlsaConfiguration();

}  // namespace Media
}  // namespace Osp
