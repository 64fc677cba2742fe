// The sort of the complete work file by name (or handle), with a shell sort that marks every
// comparison and every exchange on the console, and the sorted entries handed on one by one.
#ifndef LISTER_USERS_COMPLETE_SORT_H_
#define LISTER_USERS_COMPLETE_SORT_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "dos/record_file.h"
#include "lister/settings/settings.h"
#include "lister/users/birthday_entry.h"

namespace lister {

// The sort key of a 296-byte entry record, a view into its display name: with name mode 2 the
// whole name; otherwise, when the name holds a blank, the text from its first blank to its
// end, else the whole name. Cut to 35.
std::string_view SortKeyOfRecord(const uint8_t* record, NameMode name_mode);

// The key order: by unsigned character code, no case folding; a key that begins the other
// comes first. True when `a` sorts after `b`.
bool SortKeyGreater(std::string_view a, std::string_view b);

// The memory the sort may take for the entries it holds, in bytes.
struct SortMemory {
  // A file whose entries fit in memory in a compact form (the listed fields, about 20 bytes
  // for a typical name, and a 24-byte item to sort) is sorted there: some 1.4 million entries
  // at 64 MiB.
  int64_t cap_bytes = int64_t{64} * 1024 * 1024;
};

// The complete work file's entries in their sorted order, one at a time, for the listing.
class SortedEntries {
 public:
  ~SortedEntries();
  SortedEntries(SortedEntries&&) noexcept;
  SortedEntries& operator=(SortedEntries&&) noexcept;

  int64_t Count() const;
  // Steps to the next entry in the sorted order (the first one at the first call); false
  // after the last one.
  bool Next();
  // The entry stepped to: its fields, valid until the next step...
  const BirthdayEntryView& entry() const;
  // ...and its 296 bytes exactly as the work file holds them.
  const EntryBytes& bytes() const;

 private:
  struct State;
  explicit SortedEntries(std::unique_ptr<State> state);
  friend SortedEntries SortCompleteFile(dos::RecordFile&, NameMode, const SortMemory&);

  std::unique_ptr<State> state_;
};

// Sorts the entries of the open complete work file (296-byte records, open for reading and
// writing) by the key of `name_mode` and returns them in that order; the file is to stay open
// while they are taken. Two ways, by the size of the file against `memory`:
// - in memory: the file is read once and left as it is; each entry is held in a compact form
//   and the sort moves short items. Entries whose bytes are not what the program writes (a
//   file an interrupted earlier run left behind) are read again from the file when listed;
// - on the file, when the entries do not fit: two records at a time, in memory that does not
//   grow with the file, and the sorted file is then read in order.
// Both make the same comparisons and exchanges in the same order, with the same marks, and
// give the same entries in the same order. A failed read or write ends the run under the
// failure rule.
SortedEntries SortCompleteFile(dos::RecordFile& file, NameMode name_mode,
                               const SortMemory& memory = {});

}  // namespace lister

#endif  // LISTER_USERS_COMPLETE_SORT_H_
