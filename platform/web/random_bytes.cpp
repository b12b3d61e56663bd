// getrandom, which this C library declares but the browser runtime lacks: the page's
// crypto.getRandomValues through getentropy (the names of the private files come from it).
#include <unistd.h>

#include <cerrno>
#include <cstddef>

extern "C" ssize_t getrandom(void* buffer, size_t size, unsigned) {
    auto* out = static_cast<unsigned char*>(buffer);
    size_t done = 0;
    while (done < size) {
        const size_t chunk = size - done < 256 ? size - done : 256;  // getentropy's limit
        if (getentropy(out + done, chunk) != 0) {
            errno = EIO;
            return done > 0 ? ssize_t(done) : -1;
        }
        done += chunk;
    }
    return ssize_t(done);
}
