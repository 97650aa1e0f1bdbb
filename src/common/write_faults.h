// The file-writing layer's seam for tests of a full or broken disk.
#pragma once

namespace korvex {

// With `err` not 0, every later write through `writeAll` (downloads, state and project
// files) fails with that errno, as the system would report it; 0 lets writes through
// again. Only tests call it.
void injectWriteErrorForTesting(int err);

}  // namespace korvex
