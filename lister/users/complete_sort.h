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

// The memory the sort may take, in bytes, for each of its ways of sorting in memory.
struct SortMemory {
  // Files whose whole records fit are read into memory once and written back once
  // (about 226,000 entries at 64 MiB).
  int64_t records_cap_bytes = int64_t{64} * 1024 * 1024;
  // Larger files whose keys fit, at 43 bytes an entry, are sorted as keys in memory and the
  // records then moved into their places (about 1.56 million entries at 64 MiB).
  int64_t keys_cap_bytes = int64_t{64} * 1024 * 1024;
};

// Sorts the open complete work file (296-byte records, open for reading and writing) by the
// key of `name_mode`. Returns with the file open and the records sorted on disk.
// Three ways, by the size of the file against `memory`:
// - the records in memory: read once, sorted in memory, written back once, in place;
// - the keys in memory: one short item per entry is sorted, then every record that is not in
//   its place is moved there, one cycle of the order at a time, each read once and written
//   once; the file's first records, as many as fit in the memory the items leave, are held in
//   memory meanwhile and written back at the end;
// - on the file: two records at a time, in memory that does not grow with the file.
// All three make the same comparisons and exchanges in the same order, with the same marks,
// and leave the same bytes. A failed read or write ends the run under the failure rule.
void SortCompleteFile(dos::RecordFile& file, NameMode name_mode, const SortMemory& memory = {});

}  // namespace lister

#endif  // LISTER_USERS_COMPLETE_SORT_H_
