#!/usr/bin/env bash
# Installs the build into a fresh DESTDIR (prefix /usr) and checks the tree:
# the program and its ephemeris file in one folder with bin/tellavor linking
# to it, a valid desktop entry and AppStream metainfo under the application
# identifier, and the icon in the hicolor theme at every size.
#   check_install.sh <build-dir> <destdir> <source-dir> <version> <png sizes...>
set -euo pipefail
build=$1 dest=$2 src=$3 version=$4
shift 4
sizes=("$@")
id=com.tellavor.desktop
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

rm -rf "$dest"
DESTDIR=$dest cmake --install "$build" --prefix /usr >/dev/null
usr=$dest/usr

# The link is relative, so the tree works wherever it is unpacked.
link=$(readlink "$usr/bin/tellavor" || true)
[ "$link" = ../lib/tellavor/tellavor ] || fail "bin/tellavor links to '$link'"
[ "$(readlink -f "$usr/bin/tellavor")" = "$(readlink -f "$usr/lib/tellavor/tellavor")" ] || fail "bin/tellavor does not resolve"
[ -x "$usr/lib/tellavor/tellavor" ] || fail "lib/tellavor/tellavor is not executable"
cmp -s "$src/resources/de441-1800-2200.ephem" "$usr/lib/tellavor/de441-1800-2200.ephem" \
  || fail "the ephemeris file beside the executable differs from resources/"

entry=$usr/share/applications/$id.desktop
desktop-file-validate "$entry" || fail "desktop-file-validate $entry"
key() { sed -n "s/^$1=//p" "$entry"; }
[ "$(key Exec)" = tellavor ] || fail "Exec is '$(key Exec)'"
[ -e "$usr/bin/$(key Exec)" ] || fail "Exec names no program in bin/"
[ "$(key Icon)" = $id ] || fail "Icon is '$(key Icon)'"
[ "$(key Name)" = Tellavor ] || fail "Name is '$(key Name)'"
[ "$(key StartupWMClass)" = tellavor-desktop ] || fail "StartupWMClass is '$(key StartupWMClass)'"
# Cyrillic letters are U+0400 to U+04FF: UTF-8 lead byte D0 or D1.
key Comment | LC_ALL=C grep -q $'[\xd0\xd1][\x80-\xbf]' || fail "Comment is not in Russian"

meta=$usr/share/metainfo/$id.metainfo.xml
appstreamcli validate --no-net "$meta" || fail "appstreamcli validate $meta"
grep -q "<id>$id</id>" "$meta" || fail "metainfo id"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$meta" || fail "metainfo launchable"
grep -q "<release version=\"$version\"" "$meta" || fail "metainfo release $version"
for notice in GeoNames 'CC BY 4.0' iso3166-2-db 'MIT License' 'IANA time-zone database' Unicode JPL; do
  grep -q "$notice" "$meta" || fail "metainfo lacks the attribution '$notice'"
done

icons=$usr/share/icons/hicolor
cmp -s <(tr -d '\n' < "$icons/scalable/apps/$id.svg") \
  <(sed -n 's/^ *R"(\(.*\))"\(;\)\{0,1\}$/\1/p' "$src/src/icon.hpp" | tr -d '\n') \
  || fail "the scalable icon is not the program's own icon"
for size in "${sizes[@]}"; do
  png=$icons/${size}x${size}/apps/$id.png
  if [ ! -f "$png" ]; then
    fail "no $png"
    continue
  fi
  # PNG signature, then the IHDR chunk's width and height (big-endian).
  got=$(od -An -tx1 -j0 -N24 "$png" | tr -d ' \n')
  [ "${got:0:16}" = 89504e470d0a1a0a ] || fail "$png is not a PNG"
  [ $((16#${got:32:8})) = "$size" ] && [ $((16#${got:40:8})) = "$size" ] \
    || fail "$png is $((16#${got:32:8}))x$((16#${got:40:8})), not ${size}x${size}"
done

[ -f "$usr/share/doc/tellavor-desktop/copyright" ] || fail "no copyright file"

if [ "$failures" -gt 0 ]; then
  echo "$failures check(s) failed in $dest" >&2
  exit 1
fi
echo "installed tree in $dest checked"
