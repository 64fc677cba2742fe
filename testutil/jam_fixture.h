// Test fixtures of JAM message bases: a consistent base built from a few messages, as any
// writer of the format would leave it.
#ifndef TESTUTIL_JAM_FIXTURE_H_
#define TESTUTIL_JAM_FIXTURE_H_

#include <cstdint>
#include <string>
#include <vector>

#include "formats/jam.h"
#include "formats/jam_check.h"

namespace testutil {

struct JamMessage {
  std::string to = "All";
  std::string from = "Some Writer";
  std::string subject = "Hello";
  std::string text = "Hello there\r";
  uint32_t date_written = 1712396940;
  bool deleted = false;
};

// A base holding `messages` in order, numbered from `base_msg_num`; deleted messages keep their
// header and an all-ones index record.
inline formats::JamBaseFiles BuildJamBase(const std::vector<JamMessage>& messages,
                                          uint32_t base_msg_num = 1) {
  formats::JamBaseFiles base;
  formats::JamFixedHeader fixed;
  fixed.date_created = 1712396940;
  fixed.base_msg_num = base_msg_num;
  std::string headers;
  for (size_t k = 0; k < messages.size(); ++k) {
    const JamMessage& message = messages[k];
    formats::JamMessageHeader header;
    header.date_written = message.date_written;
    header.message_number = base_msg_num + static_cast<uint32_t>(k);
    header.attribute =
        formats::kJamAttributeLocal | (message.deleted ? formats::kJamAttributeDeleted : 0);
    header.offset = static_cast<uint32_t>(base.text.size());
    header.text_length = static_cast<uint32_t>(message.text.size());
    header.subfields = {{formats::kSubfieldReceiverName, 0, message.to},
                        {formats::kSubfieldSubject, 0, message.subject},
                        {formats::kSubfieldSenderName, 0, message.from}};
    const uint32_t at = static_cast<uint32_t>(formats::kJamFixedHeaderBytes + headers.size());
    headers += formats::EncodeJamHeader(header);
    base.text += message.text;
    formats::JamIndexRecord record{formats::JamCrc(message.to), at};
    if (message.deleted) record = {};
    std::string index(formats::kJamIndexBytes, '\0');
    formats::EncodeJamIndex(record, reinterpret_cast<uint8_t*>(index.data()));
    base.index += index;
    if (!message.deleted) ++fixed.active_msgs;
    ++fixed.mod_counter;
  }
  base.headers = formats::EncodeJamFixedHeader(fixed) + headers;
  return base;
}

}  // namespace testutil

#endif  // TESTUTIL_JAM_FIXTURE_H_
