#pragma once

// Registers the run's component kinds for data: the control, the guns and their bullets, the gates,
// chests, goal and ending. Part of RegisterGameKinds.
void RegisterRunKinds();
