// One posting into a shared message base as one step: the stop signals wait until its last
// write, and a write that the disk refuses puts every file the posting wrote back as it was
// before the run ends. For any set of base files: the posting names each file it writes.
#ifndef LISTER_GREETINGS_POSTING_GUARD_H_
#define LISTER_GREETINGS_POSTING_GUARD_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dos/file.h"
#include "dos/signal_hold.h"

namespace lister {

// Made after the base is locked and its files are open, before the posting's first write; it
// ends after the last one. Meanwhile SIGINT, SIGTERM, SIGHUP and SIGQUIT wait (they take effect
// when the guard ends). Use one guard per posting; the files must stay open while it lives.
class PostingGuard {
 public:
  PostingGuard() = default;
  PostingGuard(const PostingGuard&) = delete;
  PostingGuard& operator=(const PostingGuard&) = delete;

  // The posting appends to `file`, writing from `write_from` on: at most a partial record
  // before the file's end, which the posting overwrites. A refusal writes those bytes back and
  // cuts the file to its size now. Returns the DOS error of reading them (nothing noted then).
  [[nodiscard]] int Appends(dos::File& file, int64_t write_from);
  // The same for a file whose size `size` the posting has just looked at under the lock.
  [[nodiscard]] int Appends(dos::File& file, int64_t write_from, int64_t size);
  // The posting rewrites `size` bytes of `file` at `position` in place (a fixed header, an
  // information record): a refusal writes the bytes that stand there now back. Returns the DOS
  // error of reading them.
  [[nodiscard]] int Rewrites(dos::File& file, int64_t position, size_t size);
  // The same for bytes the posting has just read there under the lock: `bytes_there`.
  void Rewrites(dos::File& file, int64_t position, std::string bytes_there);

  // Writes all of `bytes` at `position`. When the write fails or stores fewer bytes (a full
  // disk: 101), every file named above is put back, the last named first, and the run ends
  // under the failure rule with the write's error at "write NAME"; a file that could not be
  // put back is named after it: "write NAME, OTHER not put back".
  void Write(dos::File& file, int64_t position, const void* bytes, size_t size);
  // The same ending for another failure inside the posting (`error` not 0), e.g. reading the
  // text that is being copied: "OPERATION NAME".
  void OrFail(int error, std::string_view operation, std::string_view dos_name);

 private:
  struct Saved {
    dos::File* file = nullptr;
    int64_t position = 0;  // where the saved bytes go back
    std::string bytes;     // what stood there
    int64_t cut_to = -1;   // the size it is cut back to; -1 for a rewrite in place
  };
  [[noreturn]] void PutBackAndFail(int error, std::string_view operation,
                                   std::string_view dos_name);

  dos::StopSignalHold hold_;
  std::vector<Saved> saved_;
};

// Flushes the open files to the disk in the order given (a base's text first, its counts last);
// a file that cannot be flushed ends the run under the failure rule. A run flushes the base it
// posted to once, on the files it holds, when its last posting is done, and registers
// FlushFilesOnTheWayOut with console::AtRunFailure until then.
void FlushFiles(const std::vector<dos::File*>& files);
// The same on the way out of a run that is ending already (a runtime error): errors are left,
// the run ends with its own.
void FlushFilesOnTheWayOut(const std::vector<dos::File*>& files);

}  // namespace lister

#endif  // LISTER_GREETINGS_POSTING_GUARD_H_
