#!/bin/sh
# Fetches Debian's source of the given packages into DIR/PACKAGE (once each) through a private apt
# configuration: a deb-src line for the machine's own Debian mirror, package lists kept under DIR. The
# system's apt setup is left as it is.
# usage: fetch-sources.sh DIR PACKAGE...
set -eu
dir=$1
shift
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
wanted=
for p in "$@"; do
  [ -f "$dir/$p/.fetched" ] || wanted="$wanted $p"
done
[ -n "$wanted" ] || exit 0

# The mirror and release the machine already uses, from its deb822 or one-line sources, where apt itself
# looks for them (APT_CONFIG and Dir::Etc respected). No mirror of our own: without one, nothing is fetched.
eval "$(apt-config shell list Dir::Etc::sourcelist/f parts Dir::Etc::sourceparts/d)"
list=${list:-/etc/apt/sources.list}; parts=${parts:-/etc/apt/sources.list.d/}
mirror=; suite=
for f in "$parts"*.sources; do
  [ -f "$f" ] || continue
  mirror=$(awk '/^URIs:/ && $2 ~ /\/debian\/?$/ {print $2; exit}' "$f")
  suite=$(awk '/^Suites:/ {print $2; exit}' "$f")
  [ -n "$mirror" ] && break
done
if [ -z "$mirror" ]; then
  for f in "$list" "$parts"*.list; do
    [ -f "$f" ] || continue
    set -- $(awk '$1 == "deb" && $2 !~ /^\[/ && $2 ~ /\/debian\/?$/ {print $2, $3; exit}
                  $1 == "deb" && $2 ~ /^\[/ {for (i = 2; i <= NF; i++) if ($i ~ /\]$/) break
                                             if ($(i+1) ~ /\/debian\/?$/) {print $(i+1), $(i+2); exit}}' \
                 "$f")
    mirror=${1:-}; suite=${2:-}
    [ -n "$mirror" ] && break
  done
fi
if [ -z "$mirror" ] || [ -z "$suite" ]; then
  echo "fetch-sources.sh: no Debian mirror in apt's sources ($list, $parts*.sources): add the machine's 'deb' line for its Debian release" >&2
  exit 1
fi

apt_dir=$dir/apt
mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
# Signed by Debian's archive key, as the machine's own lists are: apt checks every file against it.
keyring=/usr/share/keyrings/debian-archive-keyring.gpg
options=
[ -f "$keyring" ] && options="[signed-by=$keyring] "
echo "deb-src $options$mirror $suite main" > "$apt_dir/sources.list"
set -- -o Dir::Etc::SourceList="$apt_dir/sources.list" -o Dir::Etc::SourceParts=/dev/null \
       -o Dir::State::Lists="$apt_dir/lists" -o Dir::Cache="$apt_dir/cache" \
       -o APT::Get::AllowUnauthenticated=false
apt-get "$@" -q update
for p in $wanted; do
  rm -rf "$dir/$p" && mkdir -p "$dir/$p"
  (cd "$dir/$p" && apt-get "$@" -q source "$p")
  # The unpacked tree under a name that does not change with the version.
  tree=$(find "$dir/$p" -mindepth 1 -maxdepth 1 -type d | head -n 1)
  mv "$tree" "$dir/$p/src"
  touch "$dir/$p/.fetched"
done
