// The tools' own file access on the host: they take host paths from their command line and
// read or write whole files at once.
#ifndef TOOLS_HOST_FILES_H_
#define TOOLS_HOST_FILES_H_

#include <optional>
#include <string>

namespace tools {

// The whole file, or std::nullopt when it cannot be read.
std::optional<std::string> ReadHostFile(const std::string& path);
// Creates or replaces the file; false when it cannot be written completely.
bool WriteHostFile(const std::string& path, const std::string& bytes);
// Adds the bytes at the end of an existing file; false when they cannot be written completely.
bool AppendHostFile(const std::string& path, const std::string& bytes);
// Creates the directory and its parents; true when it exists afterwards.
bool MakeHostDirectories(const std::string& path);
// The path of the entry of `dir` whose name matches `name` without regard to letter case (the
// exact name first), or `dir`/`name` when there is none.
std::string FindInHostDirectory(const std::string& dir, const std::string& name);

}  // namespace tools

#endif  // TOOLS_HOST_FILES_H_
