// Perceived loudness of a clip: ITU-R BS.1770 integrated loudness through libebur128, and levelling
// to a loudness under a peak ceiling.
#pragma once

#include "tools/synth/wav.h"

namespace bonko::synth {

// Below this a clip counts as silent (libebur128's absolute gate is -70 LUFS).
constexpr double kSilentLufs = -70;

// Integrated loudness in LUFS. Channels are taken as left and right (mono as one channel, so a
// mono clip played on both speakers sounds 3 LU louder than this figure). A clip shorter than one
// 400 ms gating block is measured as that block, the clip followed by silence: a short sound is
// heard as quieter than a long one of the same level. Silence gives kSilentLufs or less.
double IntegratedLoudness(const Pcm& pcm);

// Loudness in LUFS of frames [first, last) alone, measured as above.
double SegmentLoudness(const Pcm& pcm, size_t first, size_t last);

// Brings the integrated loudness to `lufs` with the look-ahead limiter of Limit() holding every
// sample within `ceiling`. Where the limiter has to work, the gain is raised again until the
// loudness is met within 0.05 LU or the ceiling allows no more. Returns the loudness reached.
double LevelLoudness(Pcm& pcm, double lufs, float ceiling);

}  // namespace bonko::synth
