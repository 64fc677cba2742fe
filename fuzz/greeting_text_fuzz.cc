// Greeting text preparation over arbitrary greeting files.
#include "fuzz/fuzz_support.h"
#include "lister/greetings/greeting_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::EnterWorkDirectory();
  fuzz::StartInput();
  fuzz::WriteFile("GREET.TXT", data, size);
  lister::GreetingText made;
  try {
    made = lister::PrepareGreetingText("GREET.TXT");
  } catch (const fuzz::RunStopped&) {
    // Leaves before the checks below, because `made` was never assigned when the preparation
    // stopped.
    return 0;
  }
  fuzz::Require(!made.problem.has_value(), "an existing greeting file gives a greeting");
  fuzz::Require(made.work_file_made, "the work file is made");
  std::string text = fuzz::ReadFile("greetemp.bbs");
  // Checked before the loop: a whole number of 256-byte records means each `at` below is the start
  // of one.
  fuzz::Require(text.size() == 256u * made.block_count, "the work file holds block_count records");
  fuzz::Require(made.block_count >= 1, "at least one record");
  for (size_t at = 0; at < text.size(); at += 256) {
    // The first byte of a record is its length, so even the last record must claim all 255 text
    // bytes.
    fuzz::Require(static_cast<uint8_t>(text[at]) == 255, "every record is full");
  }
  return 0;
}
