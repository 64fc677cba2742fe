/*
 * Keeps what stood in the files before a posting's writes and restores it when a step fails.
 * Appends and Rewrites add notes to saved_, and must come before the write they cover, because
 * Write itself notes nothing. Write and OrFail hand a failure to PutBackAndFail, which undoes the
 * notes and ends the run. The two flush functions work apart from the guard, on a list of files.
 */
#include "lister/greetings/posting_guard.h"

#include <string>
#include <utility>

#include "console/fatal.h"
#include "dos/dos_error.h"
#include "dos/dos_path.h"

namespace lister {
namespace {

// Reads `size` bytes at `position` into `bytes`; fewer is a read past the end (100).
int ReadBack(dos::File& file, int64_t position, size_t size, std::string& bytes) {
  bytes.assign(size, '\0');
  size_t done = 0;
  if (int error = file.ReadAt(position, bytes.data(), size, &done); error != 0) return error;
  return done < size ? console::kErrorReadPastEnd : 0;
}

// Puts one file back; false when the host refused.
bool PutBack(const auto& saved) {
  // The old bytes go back before the cut. With 6 bytes and an append from 4, bytes 4 and 5 are
  // rewritten and the file is then cut to 6; an append at the exact end has no bytes to restore,
  // just the cut.
  size_t done = 0;
  if (!saved.bytes.empty() &&
      saved.file->WriteAt(saved.position, saved.bytes.data(), saved.bytes.size(), &done) != 0) {
    return false;
  }
  // A negative size marks a rewrite in place, which leaves the file's length alone. Otherwise Seek
  // sets the position at which Truncate cuts.
  if (saved.cut_to < 0) return true;
  return saved.file->Seek(saved.cut_to) == 0 && saved.file->Truncate() == 0;
}

}  // namespace

int PostingGuard::Appends(dos::File& file, int64_t write_from) {
  int64_t size = 0;
  if (int error = file.Size(&size); error != 0) return error;
  return Appends(file, write_from, size);
}

int PostingGuard::Appends(dos::File& file, int64_t write_from, int64_t size) {
  Saved saved{&file, write_from, {}, size};
  if (write_from < size) {
    if (int error = ReadBack(file, write_from, static_cast<size_t>(size - write_from), saved.bytes);
        error != 0) {
      return error;
    }
  }
  // Noted only once the read has succeeded, so an error leaves the earlier notes as they were.
  saved_.push_back(std::move(saved));
  return 0;
}

int PostingGuard::Rewrites(dos::File& file, int64_t position, size_t size) {
  Saved saved{&file, position, {}, -1};
  if (int error = ReadBack(file, position, size, saved.bytes); error != 0) return error;
  saved_.push_back(std::move(saved));
  return 0;
}

void PostingGuard::Rewrites(dos::File& file, int64_t position, std::string bytes_there) {
  saved_.push_back({&file, position, std::move(bytes_there), -1});
}

void PostingGuard::Write(dos::File& file, int64_t position, const void* bytes, size_t size) {
  // The count in done is not looked at: a short write comes back as an error too.
  size_t done = 0;
  if (int error = file.WriteAt(position, bytes, size, &done); error != 0) {
    PutBackAndFail(error, "write", file.name());
  }
}

void PostingGuard::OrFail(int error, std::string_view operation, std::string_view dos_name) {
  if (error != 0) PutBackAndFail(error, operation, dos_name);
}

void PostingGuard::PutBackAndFail(int error, std::string_view operation,
                                  std::string_view dos_name) {
  std::string not_put_back;
  // Newest first, so that where two notes cover the same file the oldest state is restored last
  // and stands. A file that fails is added to the message and the loop goes on to the others.
  for (auto saved = saved_.rbegin(); saved != saved_.rend(); ++saved) {
    if (!PutBack(*saved)) not_put_back += ", " + saved->file->name() + " not put back";
  }
  saved_.clear();
  // As dos::FailAt reports a failure, with the files that are not as they were after it.
  const std::string start = std::string(operation) + " ";
  console::FailRun(
      error, start + std::string(dos_name) + not_put_back,
      start + dos::DescribeFailedPath(error, dos_name, dos::RealHost()) + not_put_back);
}

void FlushFiles(const std::vector<dos::File*>& files) {
  for (dos::File* file : files) {
    // The first failure ends the run, so the files after it in the list are not synced here.
    if (file->is_open()) dos::OrFail(file->Sync(), "sync", file->name());
  }
}

void FlushFilesOnTheWayOut(const std::vector<dos::File*>& files) {
  for (dos::File* file : files) {
    // The result is dropped on purpose, so one file's error does not keep the later ones from
    // being synced.
    if (file->is_open()) static_cast<void>(file->Sync());
  }
}

}  // namespace lister
