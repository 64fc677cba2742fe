// What --check says about the records of the user file: how many there are of the kinds the
// run treats apart, and a size that no run can read to its end.
#ifndef LISTER_RUN_USER_FILE_CHECK_H_
#define LISTER_RUN_USER_FILE_CHECK_H_

#include <string>
#include <vector>

#include "dos/file.h"

namespace lister {

struct UserFileRow {
  bool problem = false;  // else a value: what the run will do with the file
  std::string text;      // without the "value " or "problem " in front
};

// Reads the open user file `file` from its start to its end: the number of deleted accounts,
// of hidden users and of users without a usable birth date (month 1..12, day 1..31), and,
// for a file that is not a whole number of 1016-byte records, the runtime error the run would
// stop with, with the hint of an older board's user file of 158-byte records. A file that
// cannot be read is a problem row.
std::vector<UserFileRow> UserFileRows(dos::File& file);

}  // namespace lister

#endif  // LISTER_RUN_USER_FILE_CHECK_H_
