// The one-character marks of queue entries.
#pragma once

namespace korvex::model {

using UrlStatus = char;

inline constexpr UrlStatus kNoMark = '\0';    // empty mark
inline constexpr UrlStatus kWaiting = '.';    // to be fetched when its turn comes
inline constexpr UrlStatus kFetching = '!';   // handed to a download slot
inline constexpr UrlStatus kDone = '#';       // stored, or found present with the same size
inline constexpr UrlStatus kFailed = '-';     // request error, redirect or transfer error
inline constexpr UrlStatus kTimedOut = 't';   // the server went silent past the time-out
inline constexpr UrlStatus kRefused = 'r';    // announced size outside the type's limits
inline constexpr UrlStatus kStopped = 's';    // the user aborted the stream

// True for the marks a state file may carry; anything else reads as kNoMark.
constexpr bool isKnownMark(char c) {
  return c == kWaiting || c == kFetching || c == kDone || c == kFailed || c == kTimedOut ||
         c == kRefused || c == kStopped;
}

}  // namespace korvex::model
