#pragma once

namespace rb {

// The framework's yield point, called at the end of each pass of a long loop on the main
// thread (a folder walk). At most every 16 ms it repaints what changed in the open windows;
// nothing else runs: no input, timer, queued event, close request or deferred deletion, so
// no window can be closed or destroyed, and no handler entered again, under the loop.
void YieldToFramework();

}  // namespace rb
