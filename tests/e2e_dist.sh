#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# The files that describe the game to desktops, software centres, manual
# readers and new players: each passes its own validator, and they agree
# with the game and with each other.
#   - One application id; the version --version prints is the newest of the
#     metainfo, the manual page and CHANGELOG.md (Keep a Changelog form), and
#     the metainfo's release notes are the changelog's list, word for word.
#   - `tarvik --help` is the list: every option it names, and every key, file
#     and exit code of its Keys:, Files: and Exit status: sections (entries
#     "  NAME  description", continuation lines indented further), is in the
#     manual page's section of that kind and in a README table; and the
#     other way, every option, key and variable the manual page's entries or
#     a README table name is in --help.
# Usage: e2e_dist.sh PATH/TO/build/app/tarvik RES_DIR
set -euo pipefail

exe=$1
root=$(cd "$(dirname "$0")/.." && pwd)
dist="$root/dist"
id=org.tarvik.tarvik
source "$(dirname "$0")/e2e_common.bash"

version=$(game_version "$exe")
metainfo="$dist/$id.metainfo.xml"

desktop-file-validate "$dist/$id.desktop" || fail "the desktop file is not valid"
grep -qx "Icon=$id" "$dist/$id.desktop" || fail "the desktop file does not name the icon $id"

# Valid, and without a pedantic note (a note AppStream's version here cannot
# know, like <developer> before 1.0, is an info, not pedantic).
appstreamcli validate --pedantic --no-net "$metainfo" > "$tmp/appstream.log" 2>&1 ||
  fail "the metainfo is not valid: $(cat "$tmp/appstream.log")"
if grep -E '^(E|W|P):' "$tmp/appstream.log"; then fail "appstreamcli --pedantic: $(cat "$tmp/appstream.log")"; fi
grep -q "<id>$id</id>" "$metainfo" || fail "the metainfo has another id"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
  fail "the metainfo does not launch $id.desktop"
for tag in '<developer id=' '<url type="bugtracker">' '<control>keyboard</control>' '<control>pointing</control>' \
           '<control>gamepad</control>'; do
  grep -qF "$tag" "$metainfo" || fail "the metainfo lacks $tag"
done
# Screenshots: the integer 3x picture, 1200 x 720, as the metainfo says.
for shot in $(grep -o 'screenshots/[a-z]*\.png' "$metainfo"); do
  [ -s "$dist/$shot" ] || fail "the metainfo shows $shot, which dist/ lacks"
  [ "$(od -An -tu1 -j16 -N8 "$dist/$shot" | tr -s ' ')" = " 0 0 4 176 0 0 2 208" ] || fail "$shot is not 1200 x 720"
done
if grep -o '<image[^>]*>' "$metainfo" | grep -v 'width="1200" height="720"'; then
  fail "the metainfo gives a screenshot another size"
fi

# CHANGELOG.md in Keep a Changelog form: versions "## [X] - YYYY-MM-DD"
# (or "## [Unreleased]"), their changes under the six kinds of heading.
changelog="$root/CHANGELOG.md"
head -1 "$changelog" | grep -qx '# Changelog' || fail "CHANGELOG.md does not start with '# Changelog'"
grep -q 'keepachangelog.com' "$changelog" || fail "CHANGELOG.md does not say its form"
if grep -E '^##' "$changelog" | grep -vE '^## \[(Unreleased|[0-9]+(\.[0-9]+)+)\]( - [0-9]{4}-[0-9]{2}-[0-9]{2})?$' |
   grep -vE '^### (Added|Changed|Deprecated|Removed|Fixed|Security)$'; then
  fail "CHANGELOG.md has a heading of another form"
fi
newest=$(grep -oE '^## \[[0-9][^]]*\] - [0-9-]+' "$changelog" | head -1)
[ "$newest" != "" ] || fail "CHANGELOG.md names no version"
[[ $newest == "## [$version] - "* ]] || fail "CHANGELOG.md's newest version is '$newest', the game is $version"
date=${newest##* - }
# Releases are listed newest first, with the changelog's date.
release=$(grep -o '<release version="[^"]*" date="[^"]*"' "$metainfo" | head -1)
[ "$release" = "<release version=\"$version\" date=\"$date\"" ] ||
  fail "the metainfo's newest release is '$release', the changelog's $version of $date"

# The release notes are the changelog's list for the version, item by item.
awk -v v="## [$version]" 'index($0, v) == 1 { on = 1; next } on && /^## / { exit } on && /^- / { print substr($0, 3) }' \
  "$changelog" > "$tmp/changelog.items"
[ "$(wc -l < "$tmp/changelog.items")" -gt 5 ] || fail "CHANGELOG.md lists almost nothing for $version"
awk -v v="<release version=\"$version\"" 'index($0, v) { on = 1 } on && /<\/release>/ { exit } on' "$metainfo" |
  tr '\n' ' ' | grep -oE '<li>[^<]*</li>' | sed 's/^<li>//; s/<\/li>$//; s/&amp;/\&/g; s/&lt;/</g; s/&gt;/>/g' \
  > "$tmp/release.items"
diff "$tmp/changelog.items" "$tmp/release.items" > "$tmp/items.diff" ||
  fail "the metainfo's release notes are not CHANGELOG.md's list (< changelog, > metainfo): $(cat "$tmp/items.diff")"

# The manual page renders without a single warning.
man="$dist/tarvik.6"
groff -ww -man -z "$man" 2> "$tmp/groff.log" || fail "groff failed: $(cat "$tmp/groff.log")"
[ ! -s "$tmp/groff.log" ] || fail "the manual page has warnings: $(cat "$tmp/groff.log")"
grep -q "^\.TH TARVIK 6 .*\"Tarvik $version\"" "$man" || fail "the manual page is not for version $version"

# The manual page's section NAME as plain text (fonts, escapes and requests
# gone), one line per source line.
man_section() {
  awk -v s="$1" '/^\.SH / { name = $0; sub(/^\.SH +"?/, "", name); sub(/"$/, "", name); on = (name == s); next } on' "$man" |
    sed -E 's/\\f[BIRP]//g; s/\\-/-/g; s/\\\(em/-/g; s/^\.(TP|PP|RS|RE|EX|EE)$//; s/^\.[A-Z]+ ?//; s/"//g'
}
# The README's table rows, first column, backticks gone.
grep -E '^\| ' "$root/README.md" | grep -vE '^\| ?-' | cut -d'|' -f2 | tr -d '`' > "$tmp/readme.first"
grep -E '^\| ' "$root/README.md" | tr -d '`' > "$tmp/readme.rows"
# has_word FILE WORD: WORD in FILE, not as part of a longer word.
has_word() {
  local escaped
  escaped=$(sed 's/[][\.*^$+?(){}|/]/\\&/g' <<< "$2")
  grep -qE "(^|[^A-Za-z0-9-])$escaped([^A-Za-z0-9]|$)" "$1"
}

"$exe" --help > "$tmp/help" || fail "tarvik --help failed"
# entries SECTION: the names of a section's entries, one per line.
entries() {
  awk -v s="$1:" '
    /^[^ ]/ { on = ($0 == s); next }
    on && /^  [^ ]/ { line = substr($0, 3); sub(/  +[^ ].*$/, "", line); sub(/ +$/, "", line); print line }
  ' "$tmp/help"
}

# Options: every "--name" of an entry anywhere in --help (some sections of
# options have titles of their own), and the Options: section's.
{ grep -oE '^  (-[a-z], )?--[a-z][a-z-]*' "$tmp/help"; entries Options; } | grep -oE -- '--[a-z][a-z-]*' | sort -u \
  > "$tmp/options"
[ "$(wc -l < "$tmp/options")" -gt 10 ] || fail "hardly any options read from --help: $(cat "$tmp/options")"
man_section OPTIONS > "$tmp/man.options"
while read -r option; do
  has_word "$tmp/man.options" "$option" || fail "the manual page's OPTIONS lack $option"
  has_word "$tmp/readme.first" "$option" || fail "no README table lists $option"
done < "$tmp/options"

# Keys, files and exit codes, once --help has those sections.
check_section() {
  local section=$1 man_name=$2 what=$3 entry item
  entries "$section" > "$tmp/entries"
  if ! grep -qx "$section:" "$tmp/help"; then return 0; fi
  [ -s "$tmp/entries" ] || fail "--help's $section: section has no entries"
  man_section "$man_name" > "$tmp/man.section"
  while IFS= read -r entry; do
    # "P, space" is two keys; "~/x or $Y/x" two names of a file.
    while IFS= read -r item; do
      [ -n "$item" ] || continue
      has_word "$tmp/man.section" "$item" || fail "the manual page's $man_name lacks the $what '$item' ($entry)"
      has_word "$tmp/readme.rows" "$item" || fail "no README table lists the $what '$item' ($entry)"
    done < <(sed 's/, /\n/g; s/ or /\n/g' <<< "$entry")
  done < "$tmp/entries"
}
check_section Keys KEYS key
check_section Files FILES file
check_section "Exit status" "EXIT STATUS" "exit code"

check_section Environment ENVIRONMENT variable
for variable in TARVIK_RES TARVIK_HOME TARVIK_SILENT TARVIK_FONT XDG_DATA_HOME; do
  grep -q "^\.B $variable$" "$man" || fail "the manual page's environment lacks $variable"
done

# And the other way: every option, key and variable the manual page or a
# README table names is in --help, so neither document promises what the
# program does not say of itself.
# man_terms SECTION: the bold words of each entry's term (the line after a
# .TP), one per line: ".BR P \", \" space" gives P and space.
man_terms() {
  perl -ne '
    BEGIN { $s = shift @ARGV }
    chomp;
    if (/^\.SH\s+"?([^"]*?)"?\s*$/) { $on = ($1 eq $s); $prev = ""; next }
    if ($on && $prev eq ".TP" && /^\.(B|BR|BI)\s+(.*)$/) {
      my ($macro, $rest) = ($1, $2);
      my @args;
      push @args, defined $1 ? $1 : $2 while $rest =~ /"([^"]*)"|(\S+)/g;
      my @bold = $macro eq "B" ? (join " ", @args) : @args[grep { $_ % 2 == 0 } 0 .. $#args];
      for (@bold) { s/\\-/-/g; s/\\f[BIRP]//g; print "$_\n" if length }
    }
    $prev = $_;
  ' "$1" "$man"
}
# readme_table HEADER: the backticked names of a README table's first column.
readme_table() {
  awk -v h="$1" '$0 == h { on = 1; next } on && !/^\|/ { on = 0 } on' "$root/README.md" | grep -vE '^\| ?-' |
    sed 's/\\|/ /g' | cut -d'|' -f2 | grep -oE '`[^`]+`' | tr -d '`'
}
# Options: the words that look like one ("--stats --json" is two).
{ man_terms OPTIONS; readme_table '| option | does |'; } | tr ' ,' '\n\n' | grep -E '^(--?[a-z][a-z-]*|--)$' |
  sort -u > "$tmp/named.options"
[ -s "$tmp/named.options" ] || fail "no option read from the manual page or the README"
while read -r option; do
  has_word "$tmp/help" "$option" || fail "the manual page or the README names $option, --help does not"
done < "$tmp/named.options"
# Keys: in the help's Keys: and Gamepad: sections.
awk '/^[^ ]/ { on = ($0 == "Keys:" || $0 == "Gamepad:") } on' "$tmp/help" > "$tmp/help.keys"
{ man_terms KEYS; readme_table '| key or button | does |'; } | sort -u > "$tmp/named.keys"
[ -s "$tmp/named.keys" ] || fail "no key read from the manual page or the README"
while IFS= read -r key; do
  has_word "$tmp/help.keys" "$key" || fail "the manual page or the README names the key '$key', --help's keys do not"
done < "$tmp/named.keys"
# Variables: in the help's Environment: section.
entries Environment | sed 's/, /\n/g' > "$tmp/help.environment"
{ man_terms ENVIRONMENT; readme_table '| variable | does |'; } | sort -u > "$tmp/named.environment"
[ -s "$tmp/named.environment" ] || fail "no variable read from the manual page or the README"
while IFS= read -r variable; do
  grep -qx -- "$variable" "$tmp/help.environment" ||
    fail "the manual page or the README names $variable, --help's Environment: does not"
done < "$tmp/named.environment"
# The manual and the README say the same of the keys that changed meaning.
man_section KEYS | grep -A1 -x 'Esc' | grep -q 'pause menu' || fail "the manual page's Esc is not the pause menu"
echo "dist: ok"
