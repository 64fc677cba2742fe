// What the message base fuzz targets share: the input read byte by byte, a consistent Hudson
// base built from it, the base's files in the work directory, and the greeting text.
#ifndef FUZZ_HUDSON_FUZZ_BASE_H_
#define FUZZ_HUDSON_FUZZ_BASE_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "formats/hudson_check.h"
#include "lister/greetings/hudson_post.h"

namespace fuzz {

inline constexpr char kFuzzUser[] = "Fuzz User";
inline constexpr char kFuzzSysop[] = "Fuzz Sysop";

// The input read byte by byte; zeros once it runs out.
struct Input {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  uint8_t Byte() { return at < size ? data[at++] : 0; }
  uint16_t Word() {
    const uint16_t low = Byte();
    return static_cast<uint16_t>(low | Byte() << 8);
  }
};

formats::HudsonBaseFiles ReadBase();
void WriteBase(const formats::HudsonBaseFiles& base);

// A consistent base of up to 15 messages, numbered on from a number of the input, some deleted,
// some greetings to others dated today, perhaps with text records of no message at its end.
formats::HudsonBaseFiles BuildBase(Input& in);

// Greetings to `to` among the headers from byte `from` on.
int GreetingsTo(const std::string& headers, const std::string& to, size_t from = 0);

// Stops with a finding unless `after` passes the check and keeps every record of `before`.
void RequireConsistentAndOldRecordsKept(const formats::HudsonBaseFiles& before,
                                        const formats::HudsonBaseFiles& after);

// The posting target in the work directory's "msg" (made here), with the greeting text prepared
// once per process.
lister::PostingTarget MakeTarget();

}  // namespace fuzz

#endif  // FUZZ_HUDSON_FUZZ_BASE_H_
