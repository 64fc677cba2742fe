// Work that a failure must finish before it ends the run. A file written through a buffer
// registers the writing out of what the buffer holds, so that a run ended by the failure rule
// leaves on disk everything the program wrote before the failure, as if every write had gone
// straight to the file.
#ifndef CONSOLE_BEFORE_FAILURE_H_
#define CONSOLE_BEFORE_FAILURE_H_

#include <functional>

namespace console {

// Registers `finish` for `owner` (replacing what `owner` had registered) until it is removed.
// `finish` must not itself end the run: it ignores its own failures.
void AddBeforeFailure(const void* owner, std::function<void()> finish);
void RemoveBeforeFailure(const void* owner);
// Runs every registered action, in the order registered; they stay registered. FailRun calls
// it before anything else.
void RunBeforeFailure();

}  // namespace console

#endif  // CONSOLE_BEFORE_FAILURE_H_
