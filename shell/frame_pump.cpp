// One frame per paint: elapsed time, update, present.
#include "shell/frame_pump.h"

#include "graphics/presenter.h"
#include "platform/clock.h"
#include "shell/application.h"

namespace bonko {

namespace {

bool RenderApplication(void* context, Surface& backBuffer) {
    return static_cast<Application*>(context)->render(backBuffer);
}

}  // namespace

bool FramePump::OnPaint(Application* app) {
    if (!app) return frameLoopRunning;
    const uint32_t now = platform::TickCount();
    const uint32_t elapsed = now - lastFrameTick;  // unsigned, so a wrapped counter still works
    lastFrameTick = now;
    app->update(int32_t(elapsed), float(elapsed) * 0.001f);
    Presenter(RenderHook{RenderApplication, app});
    return frameLoopRunning;
}

}  // namespace bonko
