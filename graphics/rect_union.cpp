// The rectangles are cut into horizontal bands at every top and bottom edge; within a band the
// rectangles crossing it merge into disjoint runs, and each of the band's rows copies its runs.
// A sweep keeps the rectangles crossing the current band, sorted by their left edge, so a frame's
// few dozen rectangles cost a few comparisons per band; nothing is allocated.
#include "graphics/rect_union.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "graphics/plain_ops.h"

namespace bonko {
namespace {

// Rectangles handled in one sweep. Longer lists are swept in parts: copying a pixel twice from
// the same source gives the same result.
constexpr size_t kSweep = 64;

struct Box {
    int32_t left, top, right, bottom;
};
struct Run {
    int32_t left, right;
};

// Sorts a few dozen values in place.
template <class T, class Less>
void InsertionSort(T* items, size_t n, Less less) {
    for (size_t i = 1; i < n; ++i) {
        const T item = items[i];
        size_t j = i;
        for (; j > 0 && less(item, items[j - 1]); --j)
            items[j] = items[j - 1];
        items[j] = item;
    }
}

class Sweep {
  public:
    Sweep(const Surface& source, Surface& target)
        : source_(source),
          target_(target),
          bytes_(BytesPerPixel(source.format)),
          width_(std::min(source.width, target.width)),
          height_(std::min(source.height, target.height)) {}

    void Copy(const ScreenRect* rects, size_t count) {
        size_t n = 0;
        for (size_t i = 0; i < count; ++i) {
            const ScreenRect& r = rects[i];
            const Box box{std::max<int32_t>(r.left, 0), std::max<int32_t>(r.top, 0),
                          std::min<int32_t>(r.right, width_), std::min<int32_t>(r.bottom, height_)};
            if (box.left < box.right && box.top < box.bottom) byTop_[n++] = box;
        }
        if (n == 0) return;
        InsertionSort(byTop_, n, [](const Box& a, const Box& b) { return a.top < b.top; });

        // The band edges: every top and bottom, in order, each once.
        size_t edges = 0;
        for (size_t i = 0; i < n; ++i) {
            edges_[edges++] = byTop_[i].top;
            edges_[edges++] = byTop_[i].bottom;
        }
        InsertionSort(edges_, edges, [](int32_t a, int32_t b) { return a < b; });
        edges = size_t(std::unique(edges_, edges_ + edges) - edges_);

        size_t added = 0, active = 0;
        for (size_t e = 0; e + 1 < edges; ++e) {
            const int32_t top = edges_[e], bottom = edges_[e + 1];
            size_t kept = 0;
            for (size_t i = 0; i < active; ++i)
                if (active_[i].bottom > top) active_[kept++] = active_[i];
            active = kept;
            for (; added < n && byTop_[added].top == top; ++added) {
                size_t j = active++;
                for (; j > 0 && byTop_[added].left < active_[j - 1].left; --j)
                    active_[j] = active_[j - 1];
                active_[j] = byTop_[added];
            }
            if (active > 0) CopyBand(top, bottom, MergeActive(active));
        }
    }

  private:
    // The active boxes' columns as disjoint runs, left to right; runs that touch are one.
    size_t MergeActive(size_t active) {
        size_t runs = 0;
        for (size_t i = 0; i < active; ++i) {
            const Box& box = active_[i];
            if (runs > 0 && box.left <= runs_[runs - 1].right)
                runs_[runs - 1].right = std::max(runs_[runs - 1].right, box.right);
            else
                runs_[runs++] = {box.left, box.right};
        }
        return runs;
    }

    void CopyBand(int32_t top, int32_t bottom, size_t runs) {
        const uint8_t* from = source_.pixels + ptrdiff_t(top) * source_.stride;
        uint8_t* to = target_.pixels + ptrdiff_t(top) * target_.stride;
        for (int32_t y = top; y < bottom; ++y, from += source_.stride, to += target_.stride)
            for (size_t i = 0; i < runs; ++i) {
                const ptrdiff_t at = ptrdiff_t(runs_[i].left) * bytes_;
                std::memcpy(to + at, from + at, size_t(runs_[i].right - runs_[i].left) * size_t(bytes_));
            }
    }

    const Surface& source_;
    Surface& target_;
    const int bytes_;
    const int32_t width_, height_;
    Box byTop_[kSweep];
    Box active_[kSweep];
    int32_t edges_[2 * kSweep];
    Run runs_[kSweep];
};

bool ShareMemory(const Surface& a, const Surface& b) {
    auto rows = [](const Surface& s) {
        return plain::RowsSpan(s.pixels, s.stride, s.height,
                               size_t(s.width) * size_t(BytesPerPixel(s.format)));
    };
    return plain::Overlap(rows(a), rows(b));
}

}  // namespace

void CopyRectUnion(const Surface& source, Surface& target, const ScreenRect* rects, size_t count) {
    if (!source.pixels || !target.pixels || source.format != target.format || !IsPixelFormat(source.format))
        return;
    if (source.width <= 0 || source.height <= 0 || target.width <= 0 || target.height <= 0) return;
    if (ShareMemory(source, target)) {
        // Surfaces that overlap copy rectangle by rectangle in the order given, through the
        // format's copy, which walks overlapping rows in the order that keeps them right.
        for (size_t i = 0; i < count; ++i) {
            const ScreenRect& r = rects[i];
            int32_t dx = r.left, dy = r.top, sx = r.left, sy = r.top;
            int32_t w = int32_t(r.right) - r.left, h = int32_t(r.bottom) - r.top;
            if (ClipBlit(source, &target, dx, dy, sx, sy, w, h) && source.ops && source.ops->Copy)
                source.ops->Copy(source, &target, dx, dy, sx, sy, w, h);
        }
        return;
    }
    Sweep sweep(source, target);
    for (size_t done = 0; done < count; done += kSweep)
        sweep.Copy(rects + done, std::min(kSweep, count - done));
}

}  // namespace bonko
