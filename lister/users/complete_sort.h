// The sort of the complete work file by name (or handle), in place, with a shell sort that
// marks every comparison and every exchange on the console.
#ifndef LISTER_USERS_COMPLETE_SORT_H_
#define LISTER_USERS_COMPLETE_SORT_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "dos/record_file.h"
#include "lister/settings/settings.h"

namespace lister {

// The sort key of a 296-byte entry record, a view into its display name: with name mode 2 the
// whole name; otherwise, when the name holds a blank, the text from its first blank to its
// end, else the whole name. Cut to 35.
std::string_view SortKeyOfRecord(const uint8_t* record, NameMode name_mode);

// The key order: by unsigned character code, no case folding; a key that begins the other
// comes first. True when `a` sorts after `b`.
bool SortKeyGreater(std::string_view a, std::string_view b);

// Files of up to this many bytes of whole records are sorted in memory (about 226,000 entries).
inline constexpr int64_t kInMemorySortCapBytes = int64_t{64} * 1024 * 1024;

// Sorts the open complete work file (296-byte records, open for reading and writing) by the
// key of `name_mode`. Returns with the file open and the records sorted on disk.
// When the file's whole records fit in `in_memory_cap_bytes`, they are read once, sorted in
// memory and written back once, in place; a larger file is sorted on disk, two records at a
// time, in memory that does not grow with the file. Both ways make the same comparisons and
// exchanges in the same order, with the same marks, and leave the same bytes. A failed read or
// write ends the run under the failure rule.
void SortCompleteFile(dos::RecordFile& file, NameMode name_mode,
                      int64_t in_memory_cap_bytes = kInMemorySortCapBytes);

}  // namespace lister

#endif  // LISTER_USERS_COMPLETE_SORT_H_
