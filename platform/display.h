// The game display stand-in: full-screen frame-buffer access and the default hardware keys.
#pragma once

#include <cstdint>

#include "platform/screen.h"

namespace bonko::platform {

// Opaque window handle of the window layer; the display is opened for one window.
struct Window;
using WindowHandle = Window*;

// Format flags of DisplayProperties::formatFlags.
inline constexpr uint32_t kDisplayLandscape = 0x0008;
inline constexpr uint32_t kDisplayRgb555 = 0x0040;
inline constexpr uint32_t kDisplayRgb565 = 0x0080;
inline constexpr uint32_t kDisplayRgb888 = 0x0100;
inline constexpr uint32_t kDisplayRgb444 = 0x0200;
inline constexpr uint32_t kDisplayInverted = 0x0400;

// width and height are those of the portrait image the pitches address, also on a landscape
// frame buffer (whose pitches turn that image).
struct DisplayProperties {
    uint32_t width = 0;
    uint32_t height = 0;
    int32_t xPitch = 0;  // bytes between horizontally adjacent pixels of the portrait image
    int32_t yPitch = 0;  // bytes between vertically adjacent pixels
    int32_t bitsPerPixel = 0;
    uint32_t formatFlags = 0;
};

// One hardware button: its key code and the screen point the platform associates with it.
struct KeyEntry {
    int16_t keyCode = 0;
    int32_t x = 0;
    int32_t y = 0;
};

// The default keys, in this order: Up, Down, Left, Right, A, B, C, Start.
struct KeyList {
    KeyEntry up, down, left, right, a, b, c, start;
};

inline constexpr int kPortraitKeys = 2;  // GetDefaultKeys orientation for normal portrait use
inline constexpr int kFullScreen = 1;    // OpenDisplay flag

bool OpenDisplay(WindowHandle window, int flags);
bool CloseDisplay();
DisplayProperties GetDisplayProperties();
bool SetViewport(uint32_t top, uint32_t height, uint32_t reserved1, uint32_t reserved2);
bool OpenInput();
bool CloseInput();
KeyList GetDefaultKeys(int orientation);
bool Suspend();
bool Resume();

// Locks the frame buffer: the address of pixel (0, 0) of the portrait image, or null when the
// frame cannot be drawn now. Pixel (x, y) lies at address + y * yPitch + x * xPitch.
uint8_t* BeginDraw();
// Releases the frame buffer and makes the frame visible; the status is passed back to callers.
int EndDraw();

}  // namespace bonko::platform
