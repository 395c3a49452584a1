#pragma once

namespace vek::cli {

// Makes Ctrl-C, SIGTERM and SIGHUP end vek-cli only after it has removed its temporaries (the
// unpacked analyser archive, the hidden file of a save in progress). The signals are taken by a
// thread of their own, so the clean-up runs as ordinary code, not inside a signal handler. Call
// once, first thing in main, before any other thread starts (they inherit the blocked signals).
// Programs vek-cli starts get the usual signal dispositions back.
void RemoveTemporariesOnInterrupt();

}  // namespace vek::cli
