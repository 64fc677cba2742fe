// What the Hudson message base fuzz targets share: a consistent Hudson
// base built from the input, the base's files in the work directory, and the greeting text.
#ifndef FUZZ_HUDSON_FUZZ_BASE_H_
#define FUZZ_HUDSON_FUZZ_BASE_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "formats/hudson_check.h"
#include "fuzz/fuzz_support.h"
#include "lister/greetings/hudson_post.h"

namespace fuzz {

inline constexpr char kFuzzUser[] = "Fuzz User";
inline constexpr char kFuzzSysop[] = "Fuzz Sysop";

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
