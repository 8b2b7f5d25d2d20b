#pragma once
// Asks the driver not to wait for the vertical retrace on buffer swaps, where it can.
// Needs the window's context to be current; does nothing and reports nothing otherwise.
// Returns which swap-control extension was used (nullptr: none) and whether interval 0 was
// accepted (the EXT call gives no answer, so there a made call counts as accepted).
struct SwapControlReport {
    const char* extension = nullptr;
    bool intervalZeroSet = false;
};
SwapControlReport disableVsync();

// True when the space-separated extension list holds exactly this name.
bool hasExtension(const char* extensionList, const char* name);
