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
timed() {  # timed WHAT COMMAND...: runs it, says how long it took
    local what=$1 start=$SECONDS
    shift
    "$@"
    say "$what took $((SECONDS - start)) s"
}

# The source tarball: the tracked files of HEAD under bonko-VERSION/ (gzip without name or time).
timed "the source tarball" sh -c 'git archive --format=tar --prefix="bonko-$1/" HEAD | gzip -9n >"$2"' \
    sh "$version" "$out/bonko-$version.tar.gz"

# The Debian package, as a packager builds it: the tarball unpacked, dpkg-buildpackage in it.
tar -xzf "$out/bonko-$version.tar.gz" -C "$out/work"
(cd "$out/work/bonko-$version" &&
    timed "the Debian package" env DEB_BUILD_OPTIONS="parallel=$jobs" dpkg-buildpackage -us -uc -b \
        >"$out/work/dpkg-buildpackage.log" 2>&1) ||
    { tail -40 "$out/work/dpkg-buildpackage.log" >&2; say "dpkg-buildpackage failed ($out/work/dpkg-buildpackage.log)"; exit 1; }
cp "$out/work/bonko_${version}_amd64.deb" "$out/"

# The web release, from a second unpacked copy (its desktop tree makes the game's files).
mkdir -p "$out/work/web"
tar -xzf "$out/bonko-$version.tar.gz" -C "$out/work/web"
(cd "$out/work/web/bonko-$version" && timed "the web release" env JOBS="$jobs" bash scripts/web.sh --release \
    >"$out/work/web.log" 2>&1) || { tail -40 "$out/work/web.log" >&2; say "the web build failed ($out/work/web.log)"; exit 1; }
cp "$out/work/web/bonko-$version/build-web/bonko-web-$version.zip" "$out/"

(cd "$out" && sha256sum "bonko-$version.tar.gz" "bonko_${version}_amd64.deb" "bonko-web-$version.zip" >SHA256SUMS)
rm -rf "$out/work"
say "in $out:"
(cd "$out" && ls -l "bonko-$version.tar.gz" "bonko_${version}_amd64.deb" "bonko-web-$version.zip" SHA256SUMS >&2)
