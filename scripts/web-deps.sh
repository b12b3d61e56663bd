#!/usr/bin/env bash
# Builds the libraries the browser build links (zlib, minizip, libogg, Tremor, libmd's SHA-2) for WebAssembly with
# emcc, from Debian's source packages, into a private prefix with pkg-config files:
#   bash scripts/web-deps.sh PREFIX        (default build-web/deps)
# Nothing comes from anywhere but Debian's archive (scripts/debian-source.sh) and emscripten's own
# system libraries; its downloading "ports" are not used. A library already built for the same
# source version is kept.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
prefix=$(mkdir -p "${1:-$root/build-web/deps}" && cd "${1:-$root/build-web/deps}" && pwd)
src=$prefix/src
# Debian's emscripten finds its JavaScript helpers through Debian's node modules; a Node.js from
# elsewhere on PATH does not look there by itself.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

bash "$root/scripts/debian-source.sh" "$src" zlib minizip libogg libvorbisidec libmd

mkdir -p "$prefix/lib/pkgconfig" "$prefix/include/minizip" "$prefix/include/ogg" "$prefix/include/tremor" \
    "$prefix/obj"
# A library is built again when these change (its stamp holds them with the source's version).
cflags=(-O2 -w)

# build NAME SOURCE_DIR FLAGS... -- FILES...: compiles the files and archives them as libNAME.a,
# unless the archive was made from the version unpacked now.
build() {
    local name=$1 dir=$2
    shift 2
    local flags=()
    while [[ $1 != -- ]]; do flags+=("$1"); shift; done
    shift
    local stamp=$prefix/lib/lib$name.a.version version
    version="$(cat "$src/$(basename "$dir")/.unpacked") ${cflags[*]}"
    if [[ -f $prefix/lib/lib$name.a && -f $stamp && "$(cat "$stamp")" == "$version" ]]; then return; fi
    echo "web-deps: $name $version" >&2
    local objs=() f obj
    rm -rf "$prefix/obj/$name"
    mkdir -p "$prefix/obj/$name"
    for f in "$@"; do
        obj=$prefix/obj/$name/$(basename "${f%.c}").o
        emcc "${cflags[@]}" "${flags[@]}" -c "$dir/$f" -o "$obj"
        objs+=("$obj")
    done
    rm -f "$prefix/lib/lib$name.a"
    emar rcs "$prefix/lib/lib$name.a" "${objs[@]}"
    echo "$version" >"$stamp"
}

pc() {  # pc NAME VERSION CFLAGS LIBS [REQUIRES]
    cat >"$prefix/lib/pkgconfig/$1.pc" <<EOF
prefix=$prefix
Name: $1
Description: $1 for WebAssembly, built from Debian's source package
Version: $2
Requires: ${5:-}
Cflags: $3
Libs: $4
EOF
}

cp "$src/zlib/zlib.h" "$src/zlib/zconf.h" "$prefix/include/"
build z "$src/zlib" -- adler32.c compress.c crc32.c deflate.c infback.c inffast.c inflate.c inftrees.c trees.c \
    uncompr.c zutil.c
pc zlib 1.2.13 "-I$prefix/include" "-L$prefix/lib -lz"

cp "$src/minizip/unzip.h" "$src/minizip/ioapi.h" "$src/minizip/crypt.h" "$prefix/include/minizip/"
# The 32-bit file interface: the archives are small, and musl has no separate *64 calls.
build minizip "$src/minizip" -I"$prefix/include" -DUSE_FILE32API -DNOCRYPT -- unzip.c ioapi.c
pc minizip 1.1 "-I$prefix/include/minizip -DUSE_FILE32API -DNOCRYPT" "-L$prefix/lib -lminizip" zlib

# What libogg's configure would find on any platform with <stdint.h>.
cat >"$prefix/include/ogg/config_types.h" <<'EOF'
#ifndef __CONFIG_TYPES_H__
#define __CONFIG_TYPES_H__
#include <stdint.h>
typedef int16_t ogg_int16_t;
typedef uint16_t ogg_uint16_t;
typedef int32_t ogg_int32_t;
typedef uint32_t ogg_uint32_t;
typedef int64_t ogg_int64_t;
typedef uint64_t ogg_uint64_t;
#endif
EOF
cp "$src/libogg/include/ogg/ogg.h" "$src/libogg/include/ogg/os_types.h" "$prefix/include/ogg/"
build ogg "$src/libogg" -I"$prefix/include" -- src/framing.c src/bitwise.c
pc ogg 1.3.5 "-I$prefix/include" "-L$prefix/lib -logg"

cp "$src/libvorbisidec/ivorbiscodec.h" "$src/libvorbisidec/ivorbisfile.h" "$src/libvorbisidec/config_types.h" \
    "$prefix/include/tremor/"
build vorbisidec "$src/libvorbisidec" -I"$prefix/include" -- block.c codebook.c floor0.c floor1.c info.c \
    mapping0.c mdct.c registry.c res012.c sharedbook.c synthesis.c vorbisfile.c window.c
pc vorbisidec 1.2.1 "-I$prefix/include" "-L$prefix/lib -lvorbisidec" ogg
# libmd's SHA-2 alone (a recording names its game files' SHA-256); its configure's config.h holds
# nothing sha2.c needs on a little-endian machine with <stdint.h>.
mkdir -p "$prefix/obj/md-config"
: >"$prefix/obj/md-config/config.h"
cp "$src/libmd/include/sha2.h" "$prefix/include/"
build md "$src/libmd" -I"$prefix/obj/md-config" -I"$src/libmd/include" -- src/sha2.c
pc libmd 1.0.4 "-I$prefix/include" "-L$prefix/lib -lmd"
echo "web-deps: libraries in $prefix" >&2
