// Asking long work to stop part-way. The work asks the check between its steps (once per
// file at least); when it answers true the work undoes what it had made and ends with
// ErrorCode::Cancelled. An empty check never stops anything.
#pragma once

#include <functional>

namespace korvex {

using StopCheck = std::function<bool()>;

inline bool stopAsked(const StopCheck& stop) { return stop && stop(); }

}  // namespace korvex
