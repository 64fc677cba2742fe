/*
 * Takes the greetings through a run: Start settles the destination and the text, Greet posts to
 * one name at a time, and Flush and Finish bring the base to the disk and clean up. The choice
 * Start makes in jam_ decides which target and which known headers the later calls use, so Start
 * has to come before the first Greet. SwitchOff clears on_, after which Greet returns at once,
 * while Finish still does its work.
 */
#include "lister/greetings/greeting_session.h"

#include <utility>

#include "dos/dos_error.h"
#include "dos/file.h"
#include "lister/greetings/greeting_area.h"
#include "lister/greetings/greeting_text.h"
#include "lister/greetings/posting_guard.h"

namespace lister {

GreetingSession::GreetingSession(GreetingSettings settings)
    : settings_(std::move(settings)), on_(settings_.greetings_on) {}

void GreetingSession::Start() {
  if (!on_) return;
  int board = settings_.greeting_board;
  if (!settings_.ra_path.empty()) {
    AreaChoice choice = ChooseGreetingArea(settings_.ra_path, settings_.greeting_area);
    if (choice.problem) {
      SwitchOff(std::move(*choice.problem));
      return;
    }
    jam_ = choice.area->jam;
    jam_target_.base_path = choice.area->jam_base;
    // A Hudson area is the board of its number.
    board = static_cast<int>(choice.area->number);
  }
  // Checked as an int, before the cast to uint8_t below: area 300 would otherwise turn into board
  // 44.
  if (!jam_) {
    if (std::optional<Problem> problem = CheckGreetingBoard(board)) {
      SwitchOff(std::move(*problem));
      return;
    }
  }
  GreetingText text = PrepareGreetingText(settings_.greeting_file);
  // Kept before the problem is looked at, because a greeting that is too long leaves a work file
  // for Finish to erase.
  work_file_made_ = text.work_file_made;
  if (text.problem) {
    SwitchOff(std::move(*text.problem));
    return;
  }
  target_.message_dir = settings_.message_dir;
  target_.board = static_cast<uint8_t>(board);
  target_.sysop_name = settings_.sysop_name;
  target_.block_count = text.block_count;
  target_.lock_wait_milliseconds = int64_t{settings_.base_lock_wait_seconds} * 1000;
  if (jam_) {
    jam_target_.sysop_name = settings_.sysop_name;
    jam_target_.lock_wait_milliseconds = target_.lock_wait_milliseconds;
    jam_text_ = ReadJamGreetingText();
  }
}

void GreetingSession::Greet(std::string_view display_name) {
  if (!on_) return;
  if (!base_written_) {
    // Set ahead of the posting, so that one that breaks off halfway is flushed too.
    base_written_ = true;
    // The files the postings hold when the run ends, whichever they are by then.
    flush_on_failure_.emplace([this] { FlushFilesOnTheWayOut(HeldFiles()); });
  }
  PostResult result =
      jam_ ? PostJamGreeting(jam_target_, jam_text_, known_jam_headers_, display_name)
           : PostGreeting(target_, known_headers_, display_name);
  if (result.outcome == PostOutcome::kRefused) {
    SwitchOff(result.problem.value_or(Problem{"a greeting was refused", settings_.message_dir}));
  }
}

void GreetingSession::Flush() {
  if (!base_written_) return;
  // The failure step goes first, so an error in the flush below does not set off a second one.
  flush_on_failure_.reset();
  base_written_ = false;
  FlushFiles(HeldFiles());
  if (jam_) {
    CloseJamBase(known_jam_headers_);
  } else {
    CloseHudsonBase(known_headers_);
  }
}

std::vector<dos::File*> GreetingSession::HeldFiles() {
  return jam_ ? known_jam_headers_.files.InFlushOrder() : known_headers_.files.InFlushOrder();
}

void GreetingSession::Finish() {
  Flush();
  // Also when a refused posting switched the greetings off on the way.
  if (work_file_made_) dos::OrFail(dos::EraseFile(kGreetingWorkFile), "erase", kGreetingWorkFile);
  // A second Finish then finds nothing to erase.
  work_file_made_ = false;
}

void GreetingSession::SwitchOff(Problem problem) {
  on_ = false;
  problems_.push_back(std::move(problem));
}

}  // namespace lister
