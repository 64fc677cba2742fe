// Where DOS names opened on the host, remembered for the run. A board's files are opened again
// and again (the message base's five at every greeting), and when a name is not on the host
// exactly as written, finding it means looking through each directory on the way. The host
// path that opened is remembered under the name's literal host path (the drive mapped, every
// name as written), so that a drive mapped elsewhere is another name; it is used until it
// stops opening, and then the name is looked up afresh.
#ifndef DOS_REMEMBERED_PATHS_H_
#define DOS_REMEMBERED_PATHS_H_

#include <optional>
#include <string>

namespace dos {

std::optional<std::string> RememberedHostPath(const std::string& literal_path);
// Only absolute literal paths are remembered: a relative one depends on the current directory.
void RememberHostPath(const std::string& literal_path, const std::string& host_path);
void ForgetHostPath(const std::string& literal_path);

}  // namespace dos

#endif  // DOS_REMEMBERED_PATHS_H_
