#pragma once

// Registers the game's component kinds for data (scenes and templates name them). Call once before
// the first scene loads; calling again does no harm.
void RegisterGameKinds();
