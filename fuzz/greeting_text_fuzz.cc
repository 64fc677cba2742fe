// Greeting text preparation over arbitrary greeting files.
#include "fuzz/fuzz_support.h"
#include "lister/greetings/greeting_text.h"
#include "lister/settings/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::EnterWorkDirectory();
  fuzz::StartInput();
  fuzz::WriteFile("GREET.TXT", data, size);
  lister::Settings& settings = lister::TheSettings();
  settings.greeting_file = "GREET.TXT";
  settings.greetings_on = true;
  try {
    lister::PrepareGreetingText(settings.greetings_on);
  } catch (const fuzz::RunStopped&) {
    return 0;
  }
  fuzz::Require(settings.greetings_on, "an existing greeting file keeps greetings on");
  std::string text = fuzz::ReadFile("greetemp.bbs");
  fuzz::Require(text.size() == 256u * lister::GreetingBlockCount(),
                "the work file holds GreetingBlockCount records");
  fuzz::Require(lister::GreetingBlockCount() >= 1, "at least one record");
  for (size_t at = 0; at < text.size(); at += 256) {
    fuzz::Require(static_cast<uint8_t>(text[at]) == 255, "every record is full");
  }
  return 0;
}
