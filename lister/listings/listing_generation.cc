#include "lister/listings/listing_generation.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/screens.h"
#include "console/text_layout.h"
#include "console/text_number.h"
#include "dos/dos_error.h"
#include "dos/file.h"
#include "dos/record_file.h"
#include "dos/text_file.h"
#include "lister/listings/entry_line.h"
#include "lister/listings/listing_header.h"
#include "lister/settings/settings.h"
#include "lister/users/birthday_entry.h"
#include "lister/users/complete_sort.h"
#include "lister/users/work_files.h"

namespace lister {
namespace {

constexpr int kProgressColor = 15;
constexpr int kEmptyColor = 12;
constexpr int kDoneColor = 11;
constexpr int kListingWidth = 79;
constexpr int kFirstDay = 1;
constexpr int kLastDay = 31;
constexpr char kClosingColorNumber[] = "7";
constexpr char kNobodyColorNumber[] = "14";
constexpr char kNobody[] = "Nobody!";

// One open pair of listing files.
struct ListingPair {
  dos::TextWriter ans_file;
  dos::TextWriter asc_file;
};

void CreatePair(ListingPair& pair, const std::string& base, const std::string& bbs_name,
                ListKind kind, const ColorScheme& colors) {
  const std::string ans_name = base + ".ANS";
  const std::string asc_name = base + ".ASC";
  dos::OrFail(pair.ans_file.Create(ans_name), "create", ans_name);
  dos::OrFail(pair.asc_file.Create(asc_name), "create", asc_name);
  WriteListingHeader(pair.ans_file, pair.asc_file, bbs_name, kind, colors);
}

// The colour file ends in light grey on black with no line end after it.
void ClosePair(ListingPair& pair) {
  WriteAnsi(pair.ans_file, FixedColorParameters(kClosingColorNumber));
  dos::OrFail(pair.ans_file.Close(), "close", pair.ans_file.name());
  dos::OrFail(pair.asc_file.Close(), "close", pair.asc_file.name());
}

void WriteNobodyLines(ListingPair& pair) {
  const std::string line = console::CenterInWidth(kNobody, kListingWidth);
  WriteListingLine(pair.asc_file, line);
  WriteAnsi(pair.ans_file, FixedColorParameters(kNobodyColorNumber));
  WriteListingLine(pair.ans_file, line);
}

void OpenWorkFile(dos::RecordFile& file, std::string_view name, dos::OpenMode mode) {
  dos::OrFail(file.Open(name, mode, kEntrySizeBytes), "open", name);
}

void CloseAndEraseWorkFile(dos::RecordFile& file) {
  const std::string name = file.name();
  dos::OrFail(file.Close(), "close", name);
  dos::OrFail(dos::EraseFile(name), "erase", name);
}

void ReadRecord(dos::RecordFile& file, EntryBytes& record) {
  dos::OrFail(file.Read(record.data()), "read", file.name());
}

void ShowProgress(std::string_view listing_name) {
  console::LineEnd();
  console::WriteLine("++ TALVIREN is Creating the " + std::string(listing_name) +
                     " Birthday Listing...");
}

// The first half of the empty-listing report; the line it leaves open is ended after the
// "Nobody!" lines are written.
void ShowEmpty(std::string_view listing_title, std::string_view note) {
  console::SetForeground(kEmptyColor);
  console::LineEnd();
  console::Beep();
  console::WriteLine("!! " + std::string(listing_title) + " Birthday Listing EMPTY! ");
  console::Write(note);
}

// Lists the sorted complete work file and copies today's entries into the daily work file.
// Without a complete work file (nobody passed the group filter) the listing keeps its header
// alone and nothing is shown.
void WriteCompleteListing(dos::File& daily_file, const std::string& complete_base,
                          const std::string& bbs_name, const ColorScheme& colors) {
  ListingPair pair;
  CreatePair(pair, complete_base, bbs_name, kCompleteList, colors);
  dos::RecordFile complete_file;
  if (complete_file.Open(kCompleteWorkFile, dos::OpenMode::kReadWrite, kEntrySizeBytes) == 0) {
    SortCompleteFile(complete_file);
    console::SetForeground(kProgressColor);
    console::LineEnd();
    ShowProgress("COMPLETE");
    dos::OrFail(complete_file.Close(), "close", kCompleteWorkFile);
    OpenWorkFile(complete_file, kCompleteWorkFile, dos::OpenMode::kRead);
    const int64_t count = complete_file.Count();
    EntryBytes record{};
    for (int64_t k = 0; k < count; ++k) {
      ReadRecord(complete_file, record);
      const BirthdayEntry entry = DecodeEntry(record.data());
      WriteEntryLine(pair.ans_file, pair.asc_file, entry, colors);
      if (entry.is_today != 0) {
        size_t stored = 0;
        dos::OrFail(daily_file.Write(record.data(), record.size(), &stored), "write",
                    daily_file.name());
      }
    }
    CloseAndEraseWorkFile(complete_file);
  }
  ClosePair(pair);
}

// The monthly work file, ordered by day: one pass over the file for each day of the month.
// An entry whose day text is no day 1..31 is in no pass.
void WriteMonthlyListing(const std::string& monthly_base, const std::string& bbs_name,
                         const ColorScheme& colors) {
  const Settings& settings = TheSettings();
  ListingPair pair;
  CreatePair(pair, monthly_base, bbs_name, kMonthlyList, colors);
  dos::RecordFile monthly_file;
  OpenWorkFile(monthly_file, kMonthlyWorkFile, dos::OpenMode::kRead);
  const int64_t count = monthly_file.Count();
  if (count == 0) {
    ShowEmpty("Monthly", "** No Birthdays this month ");
    if (settings.group_filter_on) {
      console::Write("for users in Group # ");
      console::WriteNumber(static_cast<uint16_t>(settings.group_number));
    }
    WriteNobodyLines(pair);
    console::LineEnd();
  } else {
    ShowProgress("MONTHLY");
    EntryBytes record{};
    for (int day = kFirstDay; day <= kLastDay; ++day) {
      dos::OrFail(monthly_file.Seek(0), "seek", kMonthlyWorkFile);
      for (int64_t k = 0; k < count; ++k) {
        ReadRecord(monthly_file, record);
        const BirthdayEntry entry = DecodeEntry(record.data());
        if (console::TextToNumber(entry.day_text).value == day) {
          WriteEntryLine(pair.ans_file, pair.asc_file, entry, colors);
        }
      }
    }
  }
  CloseAndEraseWorkFile(monthly_file);
  ClosePair(pair);
}

// Lists the daily work file in its own order, the sorted order of the complete listing.
void WriteDailyListing(dos::File& daily_work_file, const std::string& bbs_name,
                       const ColorScheme& colors) {
  dos::OrFail(daily_work_file.Close(), "close", kDailyWorkFile);
  dos::RecordFile daily_file;
  OpenWorkFile(daily_file, kDailyWorkFile, dos::OpenMode::kRead);
  ListingPair pair;
  CreatePair(pair, TheSettings().daily_base, bbs_name, kDailyList, colors);
  const int64_t count = daily_file.Count();
  if (count == 0) {
    ShowEmpty("Daily", "** No Birthdays Today!");
    WriteNobodyLines(pair);
    console::LineEnd();
  } else {
    ShowProgress("DAILY");
    EntryBytes record{};
    for (int64_t k = 0; k < count; ++k) {
      ReadRecord(daily_file, record);
      WriteEntryLine(pair.ans_file, pair.asc_file, DecodeEntry(record.data()), colors);
    }
  }
  CloseAndEraseWorkFile(daily_file);
  ClosePair(pair);
}

}  // namespace

void GenerateListings(const std::string& bbs_name, const std::string& monthly_base,
                      const std::string& complete_base, const ColorScheme& colors) {
  const Settings& settings = TheSettings();
  // Written straight through rather than through a record buffer: when a later step ends the
  // run, the daily work file holds every entry written before it.
  dos::File daily_file;
  dos::OrFail(daily_file.Create(kDailyWorkFile), "create", kDailyWorkFile);

  WriteCompleteListing(daily_file, complete_base, bbs_name, colors);
  if (settings.monthly_list_configured) WriteMonthlyListing(monthly_base, bbs_name, colors);
  if (settings.daily_list_configured) {
    WriteDailyListing(daily_file, bbs_name, colors);
  } else {
    // Today's entries stay in the daily work file until the next run empties it.
    dos::OrFail(daily_file.Close(), "close", kDailyWorkFile);
  }

  console::LineEnd();
  console::SetForeground(kDoneColor);
  console::WriteLine(".. Done ..");
}

}  // namespace lister
