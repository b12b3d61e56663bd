// memcpy, memmove and memset as WebAssembly's memory.copy and memory.fill (bulk memory), in
// place of this C library's loops: the game's frame is some thousand short row copies and fills,
// which the loops made the largest part of a frame in a page.
#include <cstddef>

extern "C" {

void* memcpy(void* __restrict destination, const void* __restrict source, size_t size) {
    __builtin_memcpy(destination, source, size);
    return destination;
}

void* memmove(void* destination, const void* source, size_t size) {
    __builtin_memmove(destination, source, size);
    return destination;
}

void* memset(void* destination, int value, size_t size) {
    __builtin_memset(destination, value, size);
    return destination;
}

}  // extern "C"
