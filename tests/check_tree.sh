#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# The include rule of the tree: the game, its store, its sound and the sprite
# library never reach the desktop host, neither its folder nor the hooks
# header through which it drives the framework; and no framework header but
# the hooks header carries host-side declarations.
set -u
top=${1:?usage: check_tree.sh SOURCE_DIR}
cd "$top" || exit 2
status=0
up=$(grep -rnE '#include[[:space:]]*[<"]([^">]*/)?(Host[A-Za-z]*|OspHost)\.h[">]' game store sound spritelib)
if [ -n "$up" ]; then
  echo "These lines include the host or its hooks header from below:"
  echo "$up"
  status=1
fi
# The sprite library names the framework through its graphics header alone
# (whatever that header brings with it), so that it stands alone with the
# two classes it needs.
osp=$(grep -rnE '#include[[:space:]]*"Osp[A-Za-z]*\.h"' spritelib | grep -v '"OspGraphics\.h"')
if [ -n "$osp" ]; then
  echo "These lines of spritelib/ include a framework header other than OspGraphics.h:"
  echo "$osp"
  status=1
fi
tails=$(grep -lE 'namespace[[:space:]]+Host\b' platform/*.h | grep -v '^platform/OspHost\.h$')
if [ -n "$tails" ]; then
  echo "These framework headers declare host-side hooks outside OspHost.h:"
  echo "$tails"
  status=1
fi

# What hosts share stays free of SDL, so that a host without SDL's video
# (the browser's) builds it as it is: the shared sources named in
# host/CMakeLists.txt, their headers, and every host header they include,
# followed to the end. A shared file reaching a device reader or the window
# shell would pull SDL in with it, so this also keeps those includes from
# running back up.
shared=$(sed -n '/^set(TARVIK_HOST_SHARED_SOURCES$/,/)/p' host/CMakeLists.txt | tr ' ()' '\n\n\n' | grep '\.cpp$')
if [ -z "$shared" ]; then
  echo "host/CMakeLists.txt names no shared sources (TARVIK_HOST_SHARED_SOURCES)"
  status=1
fi
todo=""
for f in $shared; do
  todo="$todo host/$f"
  [ -f "host/${f%.cpp}.h" ] && todo="$todo host/${f%.cpp}.h"
done
seen=" "
while [ -n "${todo// /}" ]; do
  set -- $todo
  f=$1
  shift
  todo="$*"
  case "$seen" in *" $f "*) continue ;; esac
  seen="$seen$f "
  if [ ! -f "$f" ]; then
    echo "A shared host file is missing: $f"
    status=1
    continue
  fi
  sdl=$(grep -nE '#include[[:space:]]*<SDL[A-Za-z0-9_]*\.h>' "$f")
  if [ -n "$sdl" ]; then
    echo "$f is shared by every host but includes SDL:"
    echo "$sdl"
    status=1
  fi
  for h in $(sed -nE 's/^#include[[:space:]]*"([A-Za-z0-9_]+\.h)".*/\1/p' "$f"); do
    [ -f "host/$h" ] && todo="$todo host/$h"
    # A header free of SDL can still stand for a source that is not: what a
    # shared file calls through it is linked in with it.
    [ -f "host/${h%.h}.cpp" ] && todo="$todo host/${h%.h}.cpp"
  done
done

# The game's core runs with no window and no device: of the host it
# includes only what every host shares (the files just followed).
for f in core/*.h core/*.cpp; do
  [ -f "$f" ] || continue
  for h in $(sed -nE 's/^#include[[:space:]]*"([A-Za-z0-9_]+\.h)".*/\1/p' "$f"); do
    [ -f "host/$h" ] || continue
    case "$seen" in *" host/$h "*) ;; *)
      echo "$f includes host/$h, which is not part of what every host shares"
      status=1 ;;
    esac
  done
done

# No include loop: a unit (X.h with X.cpp) reaches others through what
# either file includes; none may reach back to itself. Such a loop is how a
# global sneaks in (the form, its statistics screen, the history recorder
# and back to the form through pForm1). game/ is one class split along its
# seams, whose parts read its layout and the layout its fields; it is left
# out, and it includes nothing of the folders checked here.
declare -A deps
for f in app/*.h app/*.cpp app/*/*.h app/*/*.cpp core/*.h core/*.cpp host/*.h host/*.cpp store/*.h store/*.cpp \
  sound/*.h sound/*.cpp bot/*.h bot/*.cpp; do
  [ -f "$f" ] || continue
  unit=$(basename "${f%.*}")
  for h in $(sed -nE 's/^#include[[:space:]]*"([A-Za-z0-9_]+)\.h".*/\1/p' "$f"); do
    [ "$h" = "$unit" ] && continue
    deps[$unit]="${deps[$unit]:-} $h"
  done
done
for unit in "${!deps[@]}"; do
  seen=" "
  todo="${deps[$unit]}"
  while [ -n "${todo// /}" ]; do
    set -- $todo
    u=$1
    shift
    todo="$*"
    case "$seen" in *" $u "*) continue ;; esac
    seen="$seen$u "
    if [ "$u" = "$unit" ]; then
      echo "$unit reaches itself through its includes (an include loop)"
      status=1
      break
    fi
    todo="$todo ${deps[$u]:-}"
  done
done
# The game is read from above only through its view (game/GameView.h) or
# told through its events: no file of app/, bot/ or host/ reads a public
# field of TarvikGame (as game.m_x, game->m_x, through the courts' member
# pointers, or through a member pointer of its own), but the form and the application object, which are the
# framework's own wiring of the form and its game (the program's, and the
# core's in core/GameRun.cpp). The fields are the
# members declared in TarvikGame.h's public part. A write that cannot be
# made otherwise is allowed here by its file and line, with its reason
# beside it in the code. Nor does any of them reach the form, and its game,
# through the form's global pForm1.
fields=$(sed -n '/^class TarvikGame {/,/^private:/p' game/TarvikGame.h |
  sed -nE 's/^[[:space:]]+[A-Za-z0-9_:<>*&[:space:]]+[[:space:]*&](m_[A-Za-z0-9_]+)([[:space:]]*(=[^;]*)?|\[[^]]*\])[[:space:]]*;.*/\1/p' | sort -u)
if [ -z "$fields" ]; then
  echo "No public fields of TarvikGame found in game/TarvikGame.h: the field check has nothing to look for"
  status=1
fi
allowed=(
  # ScreenDress leaves the waiting ball out of the time-up picture and puts it back.
  '^app/screens/ScreenDress\.cpp:[0-9]+:[[:space:]]*if \(m_hidWaitingBall\) game\.m_ballStart\.flags (&= ~|\|= )BOB_FLAG_VISIBLE;$'
)
readers=$(ls app/*.h app/*.cpp app/*/*.h app/*/*.cpp core/*.h core/*.cpp bot/*.h bot/*.cpp host/*.h host/*.cpp 2>/dev/null |
  grep -vE '^(app/(Form1|Tarvik2)|core/GameRun)\.(h|cpp)$')
names=$(echo $fields | tr ' ' '|')
reads=$( { [ -n "$names" ] && grep -nE "(\.|->)[[:space:]]*($names)\b" $readers
  grep -nE '(\.|->)\*[^;]*\.(bitmap|pressed)\b' $readers
  # A pointer to a field reads it as surely as its name does (&TarvikGame::m_nScore, then game.*p).
  grep -nE 'TarvikGame[[:space:]]*::[[:space:]]*(\*|m_[A-Za-z0-9_]+)' $readers; } | sort -u)
for a in "${allowed[@]}"; do reads=$(echo "$reads" | grep -vE "$a"); done
reads=$(printf '%s\n%s\n' "$reads" "$(grep -nE '\bpForm1\b' $readers)" | grep -v '^[[:space:]]*$')
if [ -n "$reads" ]; then
  echo "These lines read the game's fields directly or reach it through pForm1 (read it through GameView.h or its events):"
  echo "$reads"
  status=1
fi

# The board server links the core and its own libraries: no header of the
# program (app/) or of the hosts' window and devices (host/) reaches it.
if [ -d server ]; then
  outside=$(ls app/*.h app/*/*.h host/*.h 2>/dev/null | xargs -n1 basename | sort -u)
  shared=$(ls core/*.h | xargs -n1 basename)
  for h in $(sed -nE 's/^#include[[:space:]]*"([A-Za-z0-9_]+\.h)".*/\1/p' server/*.h server/*.cpp | sort -u); do
    echo "$shared" | grep -qx "$h" && continue
    [ -f "server/$h" ] && continue
    if echo "$outside" | grep -qx "$h"; then
      echo "server/ includes $h, a header of app/ or host/ (the server links the core alone)"
      status=1
    fi
  done
fi
exit $status
