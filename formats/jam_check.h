// The consistency check of a whole JAM message base, held as the bytes of its files: what the
// message reader's --check, talviren --check, the posting's tests and its fuzz target all run.
#ifndef FORMATS_JAM_CHECK_H_
#define FORMATS_JAM_CHECK_H_

#include <optional>
#include <string>

namespace formats {

struct JamBaseFiles {
  std::string headers, text, index;  // .JHR, .JDT, .JDX
};

// Why the base is not consistent, or std::nullopt when it is: the fixed header whole with its
// signature and BaseMsgNum at least 1; after it, whole message headers one after another, each
// with the signature; whole index records, each either all ones (a number without a message)
// or naming a header whose message number is BaseMsgNum + its place and whose receiver's CRC
// it holds; every header not deleted named by one index record; every header's text inside the
// .JDT and no two texts overlapping; ActiveMsgs the count of headers not deleted.
std::optional<std::string> CheckJamBase(const JamBaseFiles& files);

}  // namespace formats

#endif  // FORMATS_JAM_CHECK_H_
