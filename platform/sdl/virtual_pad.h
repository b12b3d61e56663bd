// A game controller made of a script, for the tests of the real window: with BONKO_VIRTUAL_PAD
// naming a file, SDL gets a virtual controller whose buttons and axes follow the lines appended to
// that file, so that its input takes SDL's own controller path like a pad's on a cable.
#pragma once

namespace bonko::sdl {

// Attaches the virtual controller when BONKO_VIRTUAL_PAD names a file; nothing otherwise. Called
// once the game controller subsystem is up.
void AttachVirtualPadIfAsked();

// Applies the lines that arrived in the file since the last call, each one of
//   BUTTON down|up    SDL's button names: a b x y back guide start dpup dpdown dpleft dpright ...
//   AXIS VALUE        leftx lefty rightx righty lefttrigger righttrigger, -32768..32767
//   detach | attach   unplugs and plugs the controller back in
// A line out of form is said on stderr and skipped.
void DriveVirtualPad();

}  // namespace bonko::sdl
