#pragma once
// Asks the driver not to wait for the vertical retrace on buffer swaps, where it can.
// Needs the window's context to be current; does nothing and reports nothing otherwise.
void disableVsync();

// True when the space-separated extension list holds exactly this name.
bool hasExtension(const char* extensionList, const char* name);
