#!/usr/bin/env bash
# The release: from a clean checkout of HEAD (git archive, so only tracked and committed files),
# the source tarball bonko-VERSION.tar.gz, the Debian package built through debian/ with
# dpkg-buildpackage from that tarball, and the web release bonko-web-VERSION.zip, all three in
# build-release/ with SHA256SUMS; each build's time is printed. JOBS sets the parallel jobs.
#   bash scripts/release.sh
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
out=$root/build-release
say() { echo "release.sh: $*" >&2; }

git rev-parse --verify -q HEAD >/dev/null || { say "not a git checkout with a commit"; exit 1; }
[[ -z "$(git status --porcelain --untracked-files=no)" ]] ||
    say "the working tree has changes that are not committed; the release is made from HEAD without them"
command -v dpkg-buildpackage >/dev/null || bash scripts/install-deps.sh
# The Debian version is the project's (tests/build/version_test.py holds debian/changelog to it).
version=$(dpkg-parsechangelog -l debian/changelog -S Version)
[[ "$version" =~ ^[0-9][0-9A-Za-z.+~]*$ ]] || { say "debian/changelog names no usable version: $version"; exit 1; }

rm -rf "$out"
mkdir -p "$out/work"
timed() {  # timed WHAT LOG COMMAND...: runs it with its output in LOG, says how long it took
    local what=$1 log=$2 start=$SECONDS
    shift 2
    "$@" >"$log" 2>&1 || { tail -40 "$log" >&2; say "$what failed (all of it in $log)"; exit 1; }
    say "$what took $((SECONDS - start)) s"
}

# The source tarball: the tracked files of HEAD under bonko-VERSION/ (gzip without name or time).
timed "the source tarball" "$out/work/tarball.log" sh -c 'git archive --format=tar --prefix="bonko-$1/" HEAD | gzip -9n >"$2"' \
    sh "$version" "$out/bonko-$version.tar.gz"

# The Debian package, as a packager builds it: the tarball unpacked, dpkg-buildpackage in it.
tar -xzf "$out/bonko-$version.tar.gz" -C "$out/work"
timed "the Debian package" "$out/work/dpkg-buildpackage.log" \
    env -C "$out/work/bonko-$version" DEB_BUILD_OPTIONS="parallel=$jobs" dpkg-buildpackage -us -uc -b
cp "$out/work/bonko_${version}_amd64.deb" "$out/"

# The web release, from a second unpacked copy (its desktop tree makes the game's files).
mkdir -p "$out/work/web"
tar -xzf "$out/bonko-$version.tar.gz" -C "$out/work/web"
timed "the web release" "$out/work/web.log" \
    env -C "$out/work/web/bonko-$version" JOBS="$jobs" bash scripts/web.sh --release
cp "$out/work/web/bonko-$version/build-web/bonko-web-$version.zip" "$out/"

(cd "$out" && sha256sum "bonko-$version.tar.gz" "bonko_${version}_amd64.deb" "bonko-web-$version.zip" >SHA256SUMS)
rm -rf "$out/work"
say "in $out:"
(cd "$out" && ls -l "bonko-$version.tar.gz" "bonko_${version}_amd64.deb" "bonko-web-$version.zip" SHA256SUMS >&2)
