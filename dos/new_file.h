// Files made only where none stands yet, so that two programs making the same file at once
// never undo each other's work.
#ifndef DOS_NEW_FILE_H_
#define DOS_NEW_FILE_H_

#include <string_view>

namespace dos {

// Creates `dos_name` empty when nothing stands under that name; when something does, leaves it
// as it is. 0 either way, or the DOS error that kept it from being made.
[[nodiscard]] int CreateFileIfMissing(std::string_view dos_name);

// Makes `dos_name` holding `bytes` when nothing stands under that name: the file is written
// whole under a name of its own in the same directory and then given its name in one step, so
// that a reader finds it whole or not at all. When something stands under the name meanwhile,
// it is left and nothing is made. `*placed` says which.
[[nodiscard]] int PlaceNewFile(std::string_view dos_name, std::string_view bytes, bool* placed);

}  // namespace dos

#endif  // DOS_NEW_FILE_H_
