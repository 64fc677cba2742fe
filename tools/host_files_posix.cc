/*
 * Whole-file access built on the standard streams and std::filesystem. Failures come back as an
 * empty optional or false, and the name lookup falls back to the path as given.
 */
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "tools/host_files.h"

namespace tools {
namespace {

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  // The sizes are compared first because std::equal reads as many characters of b as a has. The
  // unsigned char parameters matter too: toupper is undefined for negative values other than EOF.
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
           return std::toupper(x) == std::toupper(y);
         });
}

}  // namespace

std::optional<std::string> ReadHostFile(const std::string& path) {
  std::error_code error;
  // Opening a directory as a stream can succeed on POSIX systems, so the file type is checked
  // before the open.
  if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

bool WriteHostFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing writes out what is still buffered, so a full disk may show only here; the result has
  // to be read afterwards. A failed open also leaves the stream failed.
  out.close();
  return !out.fail();
}

bool AppendHostFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::app);
  if (!out) return false;
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  return !out.fail();
}

bool MakeHostDirectories(const std::string& path) {
  std::error_code error;
  std::filesystem::create_directories(path, error);
  // create_directories returns false for a directory that already existed, so the answer comes
  // from looking at the path.
  return std::filesystem::is_directory(path, error);
}

std::string FindInHostDirectory(const std::string& dir, const std::string& name) {
  std::filesystem::path exact = std::filesystem::path(dir) / name;
  std::error_code error;
  if (std::filesystem::exists(exact, error)) return exact.string();
  std::string found;
  for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
    std::string entry_name = entry.path().filename().string();
    // Among several matches the smallest name in byte order wins, whatever order the directory
    // lists them in: "README" is taken before "readme".
    if (SameIgnoringCase(entry_name, name) && (found.empty() || entry_name < found)) {
      found = entry_name;
    }
  }
  return found.empty() ? exact.string() : (std::filesystem::path(dir) / found).string();
}

}  // namespace tools
