// Presentation of the back buffer on the display, in every orientation, pitch and size.
#include "graphics/presenter.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <utility>

#include "graphics/screen.h"
#include "platform/clock.h"

namespace bonko {

GraphicsProcess graphicsProcess;

void GraphicsProcess::Reset() {
    // Made again in place, so that nothing added later is forgotten.
    std::destroy_at(this);
    std::construct_at(this);
}

namespace {

TransferPlan& plan = graphicsProcess.plan;

// The frame shared by every routine: nothing at all while inactive or when the frame buffer
// cannot be locked; otherwise render, transfer, end the frame.
template <class Transfer>
int PresentFrame(const RenderHook& hook, Transfer&& transfer) {
    if (!DisplayActive) return 0;
    uint8_t* frame = platform::BeginDraw();
    if (!frame) return 0;
    if (hook.render) hook.render(hook.context, BackBuffer);
    transfer(frame);
    return platform::EndDraw();
}

// The shown part of the window must lie inside the back buffer and have the display's pixel size;
// a back buffer without pixels, of another depth, or under a stale origin transfers nothing rather
// than being read past its end.
bool BackBufferHoldsShownWindow() {
    return plan.columns > 0 && BackBuffer.pixels && IsPixelFormat(BackBuffer.format) &&
           BytesPerPixel(BackBuffer.format) == plan.bytes && ViewOrigin.x >= 0 && ViewOrigin.y >= 0 &&
           ViewOrigin.x + plan.columns <= BackBuffer.width && ViewOrigin.y + plan.rows <= BackBuffer.height;
}

// Moves the shown part of the window pixel by pixel: 2 bytes for the 16-bit formats, 3 for
// Rgb888, so that a 24-bit display gets whole pixels. `ColumnMajor` walks column by column (the
// memory order of a landscape frame buffer), and `Inverted` takes the window's rows bottom up,
// its top row landing on the display's last row.
template <int Bytes, bool ColumnMajor, bool Inverted>
void TransferPixels(uint8_t* frame) {
    const ptrdiff_t stride = BackBuffer.stride, xp = plan.xPitch, yp = plan.yPitch;
    const int columns = plan.columns, rows = plan.rows;
    const uint8_t* origin =
        BackBuffer.pixels + ptrdiff_t(ViewOrigin.y) * stride + ptrdiff_t(ViewOrigin.x) * Bytes;
    auto move = [&](int x, int y) {
        const int row = Inverted ? rows - 1 - y : y;
        std::memcpy(frame + y * yp + x * xp, origin + row * stride + x * Bytes, Bytes);
    };
    if constexpr (ColumnMajor) {
        for (int x = 0; x < columns; ++x)
            for (int y = 0; y < rows; ++y)
                move(x, y);
    } else {
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < columns; ++x)
                move(x, y);
    }
}

template <bool ColumnMajor, bool Inverted>
int PresentPerPixel(const RenderHook& hook) {
    return PresentFrame(hook, [](uint8_t* frame) {
        if (!BackBufferHoldsShownWindow()) return;
        if (plan.bytes == 3)
            TransferPixels<3, ColumnMajor, Inverted>(frame);
        else
            TransferPixels<2, ColumnMajor, Inverted>(frame);
    });
}

// True when the columns x rows pixels of `bytes` each that the pitches place lie apart: the
// shorter step clears a pixel and the longer one a whole line of the shorter. A layout that
// interleaves its lines more cleverly is refused with the overlapping ones; no display has one.
bool PixelsLieApart(int columns, int rows, int64_t xPitch, int64_t yPitch, int bytes) {
    struct Axis {
        int64_t step;
        int64_t count;
    };
    Axis a{xPitch < 0 ? -xPitch : xPitch, columns}, b{yPitch < 0 ? -yPitch : yPitch, rows};
    if (a.count == 1) std::swap(a, b);
    if (b.count == 1) return a.count == 1 || a.step >= bytes;
    if (a.step > b.step) std::swap(a, b);
    return a.step >= bytes && b.step >= (a.count - 1) * a.step + bytes;
}

}  // namespace

int PresentDirect(const RenderHook& hook) {
    return PresentFrame(hook, [](uint8_t* frame) {
        // The copy only ever moves whole back-buffer pixels, so the depth must match here too.
        if (plan.columns == 0 || !IsPixelFormat(BackBuffer.format) ||
            BytesPerPixel(BackBuffer.format) != plan.bytes)
            return;
        DisplaySurface.pixels = frame;
        // At most the window: a larger display keeps the rest of its frame buffer as it was.
        int32_t dx = 0, dy = 0, sx = ViewOrigin.x, sy = ViewOrigin.y;
        int32_t w = plan.columns, h = plan.rows;
        if (ClipBlit(BackBuffer, &DisplaySurface, dx, dy, sx, sy, w, h) && BackBuffer.ops &&
            BackBuffer.ops->Copy)
            BackBuffer.ops->Copy(BackBuffer, &DisplaySurface, dx, dy, sx, sy, w, h);
        DisplaySurface.pixels = nullptr;
    });
}

int PresentPortrait(const RenderHook& hook) {
    return PresentPerPixel<false, false>(hook);
}
int PresentPortraitInverted(const RenderHook& hook) {
    return PresentPerPixel<false, true>(hook);
}
int PresentLandscape(const RenderHook& hook) {
    return PresentPerPixel<true, false>(hook);
}
int PresentLandscapeInverted(const RenderHook& hook) {
    return PresentPerPixel<true, true>(hook);
}

uint32_t ChoosePresenter() {
    displayProperties = platform::GetDisplayProperties();
    plan = {};  // these properties still have to pass SetUpDisplaySurfaces
    ViewOrigin = {0, 0};
    const uint32_t now = platform::TickCount();
    const uint32_t flags = displayProperties.formatFlags;
    if (flags & platform::kDisplayInverted)
        Presenter =
            (flags & platform::kDisplayLandscape) ? PresentLandscapeInverted : PresentPortraitInverted;
    else if (flags & platform::kDisplayLandscape)
        Presenter = PresentLandscape;
    else if (displayProperties.bitsPerPixel == 16 && displayProperties.xPitch == 2)
        Presenter = PresentDirect;
    else
        Presenter = PresentPortrait;
    return now;
}

bool SetUpDisplaySurfaces(PixelFormat& format) {
    displayProperties = platform::GetDisplayProperties();
    plan = {};
    const platform::DisplayProperties& p = displayProperties;
    const uint32_t flags = p.formatFlags;
    PixelFormat chosen = format;
    if (flags & platform::kDisplayRgb888)
        chosen = PixelFormat::Rgb888;
    else if (flags & platform::kDisplayRgb444)
        chosen = PixelFormat::Rgb444;
    else if (flags & platform::kDisplayRgb565)
        chosen = PixelFormat::Rgb565;
    else if (flags & platform::kDisplayRgb555)
        chosen = PixelFormat::Rgb555;

    // Every routine moves pixels of the back buffer's size, so the display must take exactly that.
    if (!IsPixelFormat(chosen)) return false;
    const int bytes = BytesPerPixel(chosen);
    if (p.bitsPerPixel != bytes * 8) return false;
    if (p.width == 0 || p.height == 0) return false;
    const int columns = int(std::min<uint32_t>(p.width, kScreenWidth));
    const int rows = int(std::min<uint32_t>(p.height, kScreenHeight));
    if (!PixelsLieApart(columns, rows, p.xPitch, p.yPitch, bytes)) return false;

    format = chosen;
    SetFormat(DisplaySurface, chosen);
    DisplaySurface.width = int32_t(std::min<uint32_t>(p.width, INT32_MAX));
    DisplaySurface.height = int32_t(std::min<uint32_t>(p.height, INT32_MAX));
    DisplaySurface.stride = p.yPitch;
    plan = {columns, rows, bytes, p.xPitch, p.yPitch};
    return true;
}

bool CreateBackBuffer(PixelFormat format) {
    return Create(BackBuffer, kScreenWidth, kScreenHeight, format);
}

void SetViewOrigin(uint32_t packedXY) {
    int64_t x = int16_t(packedXY & 0xFFFF);
    int64_t y = int16_t(packedXY >> 16);
    // The window is 240 x 320 whatever the display's size; the clamp at 0 comes last, so that a
    // back buffer no larger than the window pins the origin at 0.
    x = std::min<int64_t>(x, int64_t(BackBuffer.width) - kScreenWidth);
    y = std::min<int64_t>(y, int64_t(BackBuffer.height) - kScreenHeight);
    ViewOrigin = {int16_t(std::max<int64_t>(x, 0)), int16_t(std::max<int64_t>(y, 0))};
}

bool ResizeBackBuffer(uint32_t width, uint32_t height) {
    if (width < uint32_t(kScreenWidth) || height < uint32_t(kScreenHeight)) return false;
    // Sizes no surface can have are refused before the old buffer goes.
    if (width > uint32_t(INT32_MAX) || height > uint32_t(INT32_MAX)) return false;
    Release(BackBuffer);
    Create(BackBuffer, int32_t(width), int32_t(height), BackBuffer.format);
    return true;
}

}  // namespace bonko
