#pragma once
// The 5 ms tick that drives the program from the top: it re-arms itself, acts on the menus'
// presses and the window's placement, and steps the menus' idle state or the film.

void timelineTick(int value);

// Acts on a menu press since the last tick, carrying out what it asks of the window (a run's
// size) or the process (quit).
void handleMenuClick();

// What the benchmark (0) and demo (1) buttons do: the film plays from scene 1 at the chosen size.
void startFilm(int demo);
