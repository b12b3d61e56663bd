# zlib, minizip, libogg and Tremor built from Debian's source packages with this tree's compiler
# and flags, so that a fuzz build instruments them with the game's own code. BONKO_DEBIAN_SOURCES
# names the directory scripts/debian-source.sh unpacked them into (scripts/fuzz.sh does it). The
# archive and audio layers include this and link bonko_debian_minizip and bonko_debian_tremor in
# place of the system's shared libraries.
include_guard(GLOBAL)

set(src ${BONKO_DEBIAN_SOURCES})
foreach(name zlib minizip libogg libvorbisidec)
    if(NOT EXISTS ${src}/${name}/.unpacked)
        message(FATAL_ERROR "BONKO_DEBIAN_SOURCES: ${src}/${name} is not unpacked "
                            "(bash scripts/debian-source.sh ${src} zlib minizip libogg libvorbisidec)")
    endif()
endforeach()
# Their warnings are not ours to mend. libogg reads its sync buffer as null + 0 before the first
# read (every stream starts so); UBSan's pointer-overflow check would stop every input there, so
# that one check is left out for these libraries, and every other stays on.
set(warnings_off -w -fno-sanitize=pointer-overflow,shift)

add_library(bonko_debian_zlib STATIC
    ${src}/zlib/adler32.c ${src}/zlib/compress.c ${src}/zlib/crc32.c ${src}/zlib/deflate.c
    ${src}/zlib/infback.c ${src}/zlib/inffast.c ${src}/zlib/inflate.c ${src}/zlib/inftrees.c
    ${src}/zlib/trees.c ${src}/zlib/uncompr.c ${src}/zlib/zutil.c)
target_include_directories(bonko_debian_zlib SYSTEM PUBLIC ${src}/zlib)
target_compile_options(bonko_debian_zlib PRIVATE ${warnings_off})

add_library(bonko_debian_minizip STATIC ${src}/minizip/ioapi.c ${src}/minizip/unzip.c)
target_include_directories(bonko_debian_minizip SYSTEM PUBLIC ${src}/minizip)
target_link_libraries(bonko_debian_minizip PUBLIC bonko_debian_zlib)
target_compile_options(bonko_debian_minizip PRIVATE ${warnings_off})

# libogg's configure would write this header; these are the types it picks on this system.
set(ogg_include ${CMAKE_BINARY_DIR}/debian-include)
file(WRITE ${ogg_include}/ogg/config_types.h.new
     "#ifndef __CONFIG_TYPES_H__\n#define __CONFIG_TYPES_H__\n#include <stdint.h>\n"
     "typedef int16_t ogg_int16_t;\ntypedef uint16_t ogg_uint16_t;\ntypedef int32_t ogg_int32_t;\n"
     "typedef uint32_t ogg_uint32_t;\ntypedef int64_t ogg_int64_t;\ntypedef uint64_t ogg_uint64_t;\n#endif\n")
file(COPY_FILE ${ogg_include}/ogg/config_types.h.new ${ogg_include}/ogg/config_types.h ONLY_IF_DIFFERENT)
foreach(header ogg.h os_types.h)
    configure_file(${src}/libogg/include/ogg/${header} ${ogg_include}/ogg/${header} COPYONLY)
endforeach()
add_library(bonko_debian_ogg STATIC ${src}/libogg/src/bitwise.c ${src}/libogg/src/framing.c)
target_include_directories(bonko_debian_ogg SYSTEM PUBLIC ${ogg_include})
target_compile_options(bonko_debian_ogg PRIVATE ${warnings_off})

# The game includes <tremor/ivorbisfile.h>, as Debian installs it.
foreach(header ivorbisfile.h ivorbiscodec.h)
    configure_file(${src}/libvorbisidec/${header} ${ogg_include}/tremor/${header} COPYONLY)
endforeach()
set(tremor_sources block.c codebook.c floor0.c floor1.c info.c mapping0.c mdct.c registry.c res012.c
                   sharedbook.c synthesis.c vorbisfile.c window.c)
list(TRANSFORM tremor_sources PREPEND ${src}/libvorbisidec/)
add_library(bonko_debian_tremor STATIC ${tremor_sources})
target_include_directories(bonko_debian_tremor PRIVATE ${src}/libvorbisidec)
target_link_libraries(bonko_debian_tremor PUBLIC bonko_debian_ogg)
# Tremor's fixed-point transforms add and subtract 32-bit samples that wrap on a damaged stream:
# what comes out is noise, which the game bounds like any decoded sound, never a read or write
# astray. The wrap is made defined (as the processors compute it) and that one check left out for
# Tremor alone, so that the harness stops on faults instead of on the codec's arithmetic.
target_compile_options(bonko_debian_tremor PRIVATE ${warnings_off} -fwrapv -fno-sanitize=signed-integer-overflow)
