// How the game lets go of its audio when it ends.
#pragma once

namespace bonko {

class VoicePool;
class WavePlayer;

// The game's shutdown, before the desktop window quits SDL (or any other backend's output goes):
//   1. the music is silenced (volume 0) and stopped: its queued blocks play out unheard and the
//      feeder ends; the volume is then put back as the game does after every stop;
//   2. the sound bank is released once no voice plays from it any more;
//   3. the voices are closed.
// Only then does the window close the output (sdl::CloseAudio) and quit SDL. Every wait on the way
// gives up after audio::kWaitLimitMs, and the SDL backend treats a device that has stopped asking
// for sound as gone, so even an output shut down first holds the exit up for moments, not for ever.
// Either pointer may be null.
void ShutDownAudio(WavePlayer* music, VoicePool* pool);

}  // namespace bonko
