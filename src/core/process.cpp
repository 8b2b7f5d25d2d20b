/*
 * Ends the process through std::exit with status 0, so atexit handlers and static destructors
 * still run.
 */
#include "core/process.h"

#include <cstdlib>

void endProcess() { std::exit(0); }
