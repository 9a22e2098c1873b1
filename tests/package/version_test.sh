#!/usr/bin/env bash
# The version that cmake/release.cmake gives a build, from CHANGELOG.md and the commit, on small source
# trees of its own (a git repository each): a release, a commit after it with an "Unreleased" section,
# and the CHANGELOG.md files that must stop the configure. Each version must sort as Debian and
# Windows sort them, and the Debian changelog made of each must read as dpkg reads one.
#
#   bash tests/package/version_test.sh
set -euo pipefail
cd "$(dirname "$0")/../.."
source_dir=$PWD

fail() { echo "FAIL: $*" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# tree NAME CHANGELOG: a git repository with that CHANGELOG.md, committed on 2026-12-18 12:00 UTC.
tree() {
  local dir=$work/$1
  mkdir -p "$dir"
  printf '%s\n' "$2" > "$dir/CHANGELOG.md"
  git -C "$dir" init -q
  git -C "$dir" add CHANGELOG.md
  GIT_COMMITTER_DATE='2026-12-18T12:00:00Z' GIT_AUTHOR_DATE='2026-12-18T12:00:00Z' \
    git -C "$dir" -c user.name=test -c user.email=test@example.org commit -q -m test
  echo "$dir"
}
# configure DIR: what release.cmake sets for project version 1.1.0 there, one "NAME=VALUE" a line.
configure() {
  cat > "$work/probe.cmake" <<EOF
set(PROJECT_SOURCE_DIR "$1")
set(PROJECT_BINARY_DIR "$1")
set(PROJECT_VERSION 1.1.0)
set(PROJECT_VERSION_MAJOR 1)
set(PROJECT_VERSION_MINOR 1)
set(PROJECT_VERSION_PATCH 0)
include("$source_dir/cmake/release.cmake")
foreach(name ZUV_VERSION ZUV_VERSION_NUMERIC ZUV_RELEASE_DATE ZUV_VERSION_EPOCH)
  message(NOTICE "\${name}=\${\${name}}")
endforeach()
EOF
  cmake -P "$work/probe.cmake" 2>&1
}
# debian_changelog DIR VERSION EPOCH: the Debian changelog of DIR's CHANGELOG.md, checked by dpkg.
debian_changelog() {
  awk -v package=zuv -v snapshot="$2" -v snapshot_epoch="$3" -v maintainer='Test <test@example.org>' \
    -f packaging/debian/changelog.awk "$1/CHANGELOG.md" "$1/CHANGELOG.md" > "$1/changelog"
  entries "$1" Version
}
# entries DIR FIELD: that field of each entry of DIR's Debian changelog, as dpkg reads them.
entries() {
  dpkg-parsechangelog -l "$1/changelog" --format rfc822 --all | sed -n "s/^$2: //p" | tr '\n' ' '
}

older='## [1.0.0] - 2026-12-17

### Added

- The first release, with a line long enough to be wrapped by the changelog of the Debian packages
  where it reaches past the seventy-ninth column.'

echo "== a release"
dir=$(tree release "# Changelog

## [1.1.0] - 2026-12-17

### Fixed

- A fault.

$older")
out=$(configure "$dir")
grep -qx 'ZUV_VERSION=1.1.0' <<<"$out" || fail "a release: $out"
grep -qx 'ZUV_VERSION_NUMERIC=1,1,0,0' <<<"$out" || fail "a release's numbers: $out"
grep -qx 'ZUV_RELEASE_DATE=2026-12-17' <<<"$out" || fail "a release's date: $out"
versions=$(debian_changelog "$dir" 1.1.0 0)
[ "$versions" = "1.1.0 1.0.0 " ] || fail "a release's Debian changelog has the versions: $versions"
# Two releases of one day: the newer entry is later, as lintian asks.
dates=$(entries "$dir" Timestamp)
read -r newer earlier <<<"$dates"
[ "$newer" -gt "$earlier" ] || fail "the entries of one day are timed $dates"
awk 'length > 80' "$dir/changelog" | grep -q . && fail "lines past 80 columns: $(awk 'length > 80' "$dir/changelog")"

echo "== a commit after the release"
dir=$(tree snapshot "# Changelog

## [Unreleased]

### Added

- Something new.

## [1.1.0] - 2026-12-17

### Fixed

- A fault.

$older")
out=$(configure "$dir")
hash=$(git -C "$dir" rev-parse HEAD | cut -c1-7)
snapshot=1.1.0+git20261218.$hash
grep -qx "ZUV_VERSION=$snapshot" <<<"$out" || fail "a commit after the release: $out"
# 2026-12-18 is day 9848 since 2000-01-01.
grep -qx 'ZUV_VERSION_NUMERIC=1,1,0,9848' <<<"$out" || fail "a commit after the release, its numbers: $out"
grep -qx 'ZUV_RELEASE_DATE=2026-12-17' <<<"$out" || fail "a commit after the release, the release's date: $out"
dpkg --compare-versions "$snapshot" gt 1.1.0 || fail "$snapshot does not sort after 1.1.0"
dpkg --compare-versions "$snapshot" lt 1.1.1 || fail "$snapshot does not sort before 1.1.1"
epoch=$(sed -n 's/^ZUV_VERSION_EPOCH=//p' <<<"$out")
[ "$epoch" = "$(date -u -d 2026-12-18T12:00:00Z +%s)" ] || fail "the snapshot's time: $epoch"
versions=$(debian_changelog "$dir" "$snapshot" "$epoch")
[ "$versions" = "$snapshot 1.1.0 1.0.0 " ] || fail "a snapshot's Debian changelog has the versions: $versions"

echo "== CHANGELOG.md files that stop the configure"
for case in "no-heading|## [1.0.0] - 2026-12-17" "other-version|## [1.2.0] - 2026-12-18

$older" "no-date|## [1.1.0]"; do
  name=${case%%|*}
  dir=$(tree "$name" "${case#*|}")
  if out=$(configure "$dir"); then
    fail "$name: the configure went on: $out"
  fi
  grep -q "CHANGELOG.md" <<<"$out" || fail "$name: the failure does not name CHANGELOG.md: $out"
done
echo "versions: a release, a later commit and three faulty changelogs decided as they should be"
