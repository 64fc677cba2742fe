// The sort of the complete work file by name (or handle), in place, with a shell sort that
// marks every comparison and every exchange on the console.
#ifndef LISTER_USERS_COMPLETE_SORT_H_
#define LISTER_USERS_COMPLETE_SORT_H_

#include <cstdint>
#include <string>

#include "dos/record_file.h"

namespace lister {

// The sort key of a display name: with name mode 2 the whole name; otherwise, when the name
// holds a blank, the text from its first blank to its end, else the whole name. Cut to 35.
std::string SortKey(const std::string& display_name, int16_t name_mode);

// Sorts the open complete work file (296-byte records, open for reading and writing) by the
// key of TheSettings().name_mode. Returns with the file open and the records sorted on disk.
void SortCompleteFile(dos::RecordFile& file);

}  // namespace lister

#endif  // LISTER_USERS_COMPLETE_SORT_H_
