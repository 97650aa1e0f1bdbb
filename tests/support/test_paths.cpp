/*
 * Hands back the two folders the build compiles in as macros.
 */
#include "support/test_paths.h"

const char* testBinDir() { return KORVEX_BIN_DIR; }
const char* testDataDir() { return KORVEX_DATA_DIR; }
