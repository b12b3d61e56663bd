// Presentation of the back buffer on the display, in every orientation and pitch.
#include "graphics/presenter.h"

#include <cstring>

#include "platform/clock.h"

namespace bonko {

Surface BackBuffer;
Surface DisplaySurface;
platform::DisplayProperties displayProperties;
ViewOriginPoint ViewOrigin;
bool DisplayActive = true;
PresentRoutine Presenter = PresentPortrait;

namespace {

constexpr int kScreenWidth = 240;
constexpr int kScreenHeight = 320;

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

// The per-pixel routines read 240 x 320 pixels from the view origin on; a back buffer that does
// not hold them all (not created, or shrunk) transfers nothing rather than reading past its end.
bool BackBufferHoldsWindow() {
    return BackBuffer.pixels && ViewOrigin.x >= 0 && ViewOrigin.y >= 0 &&
           ViewOrigin.x + kScreenWidth <= BackBuffer.width &&
           ViewOrigin.y + kScreenHeight <= BackBuffer.height;
}

// Moves the 240 x 320 window pixel by pixel. `Bytes` is the back buffer's pixel size: 2 for the
// 16-bit formats; 3 for an Rgb888 back buffer, so that a 24-bit display gets whole pixels.
// `ColumnMajor` walks column by column (the memory order of a landscape frame buffer), and
// `Inverted` takes the rows of the window bottom up.
template <int Bytes, bool ColumnMajor, bool Inverted>
void TransferPixels(uint8_t* frame) {
    const uint8_t* origin =
        BackBuffer.pixels + ptrdiff_t(ViewOrigin.y) * BackBuffer.stride + ptrdiff_t(ViewOrigin.x) * Bytes;
    const ptrdiff_t stride = BackBuffer.stride, xp = displayProperties.xPitch, yp = displayProperties.yPitch;
    auto move = [&](int x, int y) {
        const int row = Inverted ? kScreenHeight - 1 - y : y;
        std::memcpy(frame + y * yp + x * xp, origin + row * stride + x * Bytes, Bytes);
    };
    if constexpr (ColumnMajor) {
        for (int x = 0; x < kScreenWidth; ++x)
            for (int y = 0; y < kScreenHeight; ++y)
                move(x, y);
    } else {
        for (int y = 0; y < kScreenHeight; ++y)
            for (int x = 0; x < kScreenWidth; ++x)
                move(x, y);
    }
}

template <bool ColumnMajor, bool Inverted>
int PresentPerPixel(const RenderHook& hook) {
    return PresentFrame(hook, [](uint8_t* frame) {
        if (!BackBufferHoldsWindow()) return;
        if (BytesPerPixel(BackBuffer.format) == 3)
            TransferPixels<3, ColumnMajor, Inverted>(frame);
        else
            TransferPixels<2, ColumnMajor, Inverted>(frame);
    });
}

}  // namespace

int PresentDirect(const RenderHook& hook) {
    return PresentFrame(hook, [](uint8_t* frame) {
        DisplaySurface.pixels = frame;
        int32_t dx = 0, dy = 0, sx = ViewOrigin.x, sy = ViewOrigin.y;
        int32_t w = int32_t(displayProperties.width), h = int32_t(displayProperties.height);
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

namespace {

PixelFormat SetUpSurfacesIn(PixelFormat current) {
    displayProperties = platform::GetDisplayProperties();
    const uint32_t flags = displayProperties.formatFlags;
    PixelFormat format = current;
    if (flags & platform::kDisplayRgb888)
        format = PixelFormat::Rgb888;
    else if (flags & platform::kDisplayRgb444)
        format = PixelFormat::Rgb444;
    else if (flags & platform::kDisplayRgb565)
        format = PixelFormat::Rgb565;
    else if (flags & platform::kDisplayRgb555)
        format = PixelFormat::Rgb555;
    SetFormat(DisplaySurface, format);
    DisplaySurface.width = int32_t(displayProperties.width);
    DisplaySurface.height = int32_t(displayProperties.height);
    DisplaySurface.stride = displayProperties.yPitch;
    return format;
}

}  // namespace

bool SetUpDisplaySurfaces(PixelFormat& format) {
    format = SetUpSurfacesIn(format);
    return true;
}

bool CreateBackBuffer(PixelFormat format) {
    return Create(BackBuffer, kScreenWidth, kScreenHeight, format);
}

void SetViewOrigin(uint32_t packedXY) {
    int32_t x = int16_t(packedXY & 0xFFFF);
    int32_t y = int16_t(packedXY >> 16);
    if (x < 0) x = 0;
    if (y < 0) y = 0;
    const int64_t maxX = int64_t(BackBuffer.width) - int64_t(displayProperties.width);
    const int64_t maxY = int64_t(BackBuffer.height) - int64_t(displayProperties.height);
    if (x > maxX) x = int32_t(maxX);
    if (y > maxY) y = int32_t(maxY);
    ViewOrigin = {int16_t(x), int16_t(y)};
}

bool ResizeBackBuffer(uint32_t width, uint32_t height) {
    if (width < displayProperties.width || height < displayProperties.height) return false;
    Release(BackBuffer);
    Create(BackBuffer, int32_t(width), int32_t(height), BackBuffer.format);
    return true;
}

}  // namespace bonko
