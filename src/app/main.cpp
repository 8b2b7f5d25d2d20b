#include "app/startup.h"

int main(int argc, char** argv) { return runDozar(argc, argv); }
