#pragma once

// Where the build puts the programs (korvex-cli, korvex, hhc) and where the source tree
// keeps the program's data. The paths are compiled into test_paths.cpp alone, not into
// every test: a clone at another path then compiles the tests to the same objects, and
// ccache reuses them.
const char* testBinDir();
const char* testDataDir();
