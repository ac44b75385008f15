// Text baselines for tests: a draw stream (RecordingDevice::WriteStream) or
// any other deterministic text is compared with a committed file.
//  - Match: true; a stale "<baseline>.actual" from an earlier failure is removed.
//  - Mismatch or missing baseline: false; the actual text is written beside the
//    baseline as "<baseline>.actual" and *diff says which lines differ.
//  - With the environment variable DOLL_UPDATE_BASELINES=1 the baseline is
//    (re)written with the actual text and the call passes; review and commit it.
#pragma once

#include <string>

namespace engine {

bool MatchBaseline(const std::string& baselinePath, const std::string& actual, std::string* diff);

// The line difference of two texts: "-" lines only in `expected`, "+" lines
// only in `actual`, each with its line number; at most maxLines lines.
std::string DiffLines(const std::string& expected, const std::string& actual, int maxLines = 40);

}  // namespace engine
