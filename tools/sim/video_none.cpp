// The video writer of a tree built without FFmpeg's libraries: it only says so.
#include "tools/sim/video.h"

namespace bonko::sim {

// Keeps the VideoWriter interface linkable without an encoder. Open fills in the error and returns
// null, so a caller has no writer to feed, and Present, Mix and Finish answer false.
struct VideoWriter::Impl {
    std::string failure;
};

VideoWriter::VideoWriter(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defaulted here, where Impl is complete, because unique_ptr needs the full type to delete it.
VideoWriter::~VideoWriter() = default;

std::unique_ptr<VideoWriter> VideoWriter::Open(const VideoOptions&, std::string& error) {
    error =
        "this bonko-sim was built without FFmpeg's libraries (libavformat, libavcodec, libswresample, "
        "libswscale): no video";
    return nullptr;
}

const std::string& VideoWriter::failure() const {
    return impl_->failure;
}
bool VideoWriter::Present(const Picture&, int64_t) {
    return false;
}
bool VideoWriter::Mix(const int16_t*, size_t) {
    return false;
}
bool VideoWriter::Finish(int64_t, std::string& error) {
    error = impl_->failure;
    return false;
}

}  // namespace bonko::sim
