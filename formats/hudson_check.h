// The consistency check of a whole Hudson message base, held as the bytes of its five files:
// what the message reader's --check and the posting's fuzz target both run.
#ifndef FORMATS_HUDSON_CHECK_H_
#define FORMATS_HUDSON_CHECK_H_

#include <optional>
#include <string>

namespace formats {

struct HudsonBaseFiles {
  std::string text, headers, index, to_index, info;
};

// Why the base is not consistent, or std::nullopt when it is: whole records in every file;
// every header's text inside MSGTXT.BBS, and no text record in two headers' text; one index
// and one to-index record per header, in the same order, that match its number and board and
// its to-name, or for a deleted message (the deleted attribute) the number $FFFF and the name
// "* Deleted *"; no live message numbered $FFFF; MSGINFO.BBS one record whose total and
// per-board counts are those of the messages not deleted and whose high message number is the
// last header's, or the last live header's when every header after it is deleted.
std::optional<std::string> CheckHudsonBase(const HudsonBaseFiles& files);

}  // namespace formats

#endif  // FORMATS_HUDSON_CHECK_H_
