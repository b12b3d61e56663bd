#!/usr/bin/env bash
# Fetches Debian 12 source packages and unpacks each, with Debian's patches applied, into DEST/NAME:
#   bash scripts/debian-source.sh DEST NAME...        (e.g. zlib minizip libogg libvorbisidec)
# It uses a private apt configuration with its own deb-src entry and lists under DEST/.apt, so the
# machine's own sources and lists are left alone. The release's own sources (bookworm main) are
# the ones taken: the mirrors here have been seen to serve them and not the security pocket's. apt checks every file it fetches against the
# signed Sources index; a source already unpacked (DEST/NAME/.unpacked names its version) is kept.
# Nothing is fetched from anywhere but Debian's archive.
set -euo pipefail
[[ $# -ge 2 ]] || { echo "usage: $0 DEST NAME..." >&2; exit 64; }
dest=$(mkdir -p "$1" && cd "$1" && pwd)
shift

apt_dir=$dest/.apt
mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/files"
cat >"$apt_dir/sources.list" <<'EOF'
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm main
EOF
opts=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o Dir::Etc::SourceParts=- -o "Dir::State::Lists=$apt_dir/lists"
      -o "Dir::Cache=$apt_dir/cache" -o APT::Sandbox::User=root -qq)

updated=0
for name in "$@"; do
    [[ "$name" =~ ^[a-z0-9][a-z0-9.+-]*$ ]] || { echo "debian-source: not a package name: $name" >&2; exit 64; }
    if [[ $updated -eq 0 && ! -s "$apt_dir/lists/.updated" ]]; then
        apt-get "${opts[@]}" update
        date >"$apt_dir/lists/.updated"
    fi
    updated=1
    version=$(apt-cache "${opts[@]}" showsrc "$name" | sed -n 's/^Version: //p' | sort -V | tail -1)
    [[ -n "$version" ]] || { echo "debian-source: no source package $name" >&2; exit 1; }
    if [[ -f "$dest/$name/.unpacked" && "$(cat "$dest/$name/.unpacked")" == "$version" ]]; then
        continue
    fi
    echo "debian-source: $name $version" >&2
    (cd "$apt_dir/files" && apt-get "${opts[@]}" source --download-only "$name=$version" 2>"$apt_dir/$name.log") || true
    upstream=${version#*:}
    upstream=${upstream%-*}
    dsc=$(ls "$apt_dir/files/${name}_${upstream}"*.dsc 2>/dev/null | head -1 || true)
    orig=$(ls "$apt_dir/files/${name}_${upstream}".orig.tar.* 2>/dev/null | head -1 || true)
    [[ -n "$dsc" && -n "$orig" ]] || { cat "$apt_dir/$name.log" >&2; echo "debian-source: could not fetch $name" >&2; exit 1; }
    # Every file that arrived must be the one the signed index names (apt checked it already; this
    # also holds a file left over from an earlier, interrupted run to it).
    while read -r sum size file; do
        [[ -f "$apt_dir/files/$file" ]] || continue
        echo "$sum  $apt_dir/files/$file" | sha256sum -c --quiet - ||
            { echo "debian-source: $file does not match its .dsc" >&2; exit 1; }
    done < <(sed -n '/^Checksums-Sha256:/,/^[^ ]/p' "$dsc" | sed -n 's/^ //p')
    rm -rf "$dest/$name"
    mkdir -p "$dest/$name"
    tar -xf "$orig" -C "$dest/$name" --strip-components=1
    debian_tar=$(ls "$apt_dir/files/${name}_${version#*:}".debian.tar.* 2>/dev/null | head -1 || true)
    if [[ -n "$debian_tar" ]]; then
        tar -xf "$debian_tar" -C "$dest/$name"
        if [[ -f "$dest/$name/debian/patches/series" ]]; then
            while read -r patch _; do
                [[ -z "$patch" || "$patch" == \#* ]] && continue
                patch -d "$dest/$name" -p1 -s <"$dest/$name/debian/patches/$patch"
            done <"$dest/$name/debian/patches/series"
        fi
    else
        # The archive has been seen to lack a package's .debian.tar (404) while its upstream
        # tarball is there: the upstream source, checked above, is what gets built then.
        echo "debian-source: $name: Debian's patches are not in the archive; using the upstream source" >&2
    fi
    echo "$version" >"$dest/$name/.unpacked"
done
