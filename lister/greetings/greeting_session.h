// The greetings of one run: the board check and the greeting text at the start, a posting for
// each of today's users while greetings are on, and the work file erased at the end.
#ifndef LISTER_GREETINGS_GREETING_SESSION_H_
#define LISTER_GREETINGS_GREETING_SESSION_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/fatal.h"
#include "dos/file.h"
#include "lister/greetings/hudson_post.h"
#include "lister/greetings/jam_post.h"
#include "lister/settings/problem.h"
#include "lister/settings/settings.h"

namespace lister {

// The configuration the greetings use, taken from Settings field by field.
struct GreetingSettings {
  bool greetings_on = false;  // DO_GREETINGS
  std::string greeting_file;
  std::string message_dir;  // normalised
  uint8_t greeting_board = 0;
  std::string sysop_name;
  int base_lock_wait_seconds = 0;  // for the board's lock; Settings holds the default
  // With the board's system directory set, greeting_area names an area of its MESSAGES.RA,
  // in the Hudson base or a JAM base of its own; empty, greeting_board is a Hudson board.
  std::string ra_path{};
  int64_t greeting_area = 0;
};

class GreetingSession {
 public:
  explicit GreetingSession(GreetingSettings settings);
  GreetingSession(const GreetingSession&) = delete;
  GreetingSession& operator=(const GreetingSession&) = delete;

  // When greetings are on: looks the greeting area up (with the board's system directory set)
  // or checks the greeting board, then prepares the greeting text. Either failing is reported
  // on the console and switches greetings off.
  void Start();
  // Posts a greeting to `display_name` while greetings are on, unless the board holds one to
  // that name dated today; a refused posting switches them off for the rest of the run.
  void Greet(std::string_view display_name);
  // Flushes the message base to the disk when this run posted to it since the last flush, and
  // closes the base's files the postings held open. The run calls it when the scan's last
  // posting is done; until then a runtime error that ends the run flushes the base on the way
  // out. A session that greets must stay where it is until then: that step refers to it.
  void Flush();
  // Flush(), then erases the greeting work file when this run made it.
  void Finish();

  bool on() const { return on_; }
  // What made greetings go off, in the order it happened.
  const std::vector<Problem>& problems() const { return problems_; }

 private:
  void SwitchOff(Problem problem);
  // The base's files the postings hold, in the order they are flushed in.
  std::vector<dos::File*> HeldFiles();

  GreetingSettings settings_;
  bool on_ = false;
  bool work_file_made_ = false;
  bool base_written_ = false;  // a posting was tried since the last flush
  std::optional<console::AtRunFailure> flush_on_failure_;  // while base_written_
  PostingTarget target_;
  KnownHeaders known_headers_;
  bool jam_ = false;  // the greetings go to a JAM base
  JamTarget jam_target_;
  JamGreetingText jam_text_;
  KnownJamHeaders known_jam_headers_;
  std::vector<Problem> problems_;
};

}  // namespace lister

#endif  // LISTER_GREETINGS_GREETING_SESSION_H_
