#pragma once

namespace rb {

// The framework's yield point, called at the end of each pass of a long loop on the main
// thread. At most every 16 ms it repaints what changed in the open windows; nothing else
// runs: no input, timer, queued event, close request or deferred deletion, so no window can
// be closed or destroyed, and no handler entered again, under the loop.
void YieldToFramework();

// The yield point of a walk over a volume, which may last seconds: at most every 16 ms it
// lets the user's input and the queued events through and repaints, so the windows keep
// answering. Timers do not fire under it, and close requests and deferred deletions wait
// until it has returned (they are asked again then), so no window is destroyed under the
// loop; a window may be closed by a command, though, so a walk looks at its window's closed
// state after each pass.
void YieldToInput();

}  // namespace rb
