#include "lister/listings/listing_generation.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/screens.h"
#include "console/text_layout.h"
#include "console/text_number.h"
#include "dos/dos_error.h"
#include "dos/text_file.h"
#include "lister/listings/entry_line.h"
#include "lister/listings/listing_file.h"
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
void WriteCompleteListing(WorkFileWriter& daily_file, EntryLineWriter& lines,
                          const Settings& settings, const SortMemory& memory) {
  ListingPair pair;
  CreatePair(pair, settings.complete_base, settings.bbs_name, ListKind::kComplete, settings.colors);
  WorkFileReader complete_file;
  if (complete_file.Open(kCompleteWorkFile, dos::OpenMode::kReadWrite) == 0) {
    SortedEntries sorted = SortCompleteFile(complete_file.records(), settings.name_mode, memory);
    console::SetForeground(kProgressColor);
    console::LineEnd();
    ShowProgress("COMPLETE");
    while (sorted.Next()) {
      const BirthdayEntryView& entry = sorted.entry();
      lines.Write(pair.ans_file, pair.asc_file, entry);
      if (entry.is_today != 0) daily_file.Write(sorted.bytes());
    }
    complete_file.CloseAndErase();
  }
  ClosePair(pair);
}

// The day an entry is listed on, 1..31, or 0 for a day text that is no day of the month.
int ListedDay(const BirthdayEntryView& entry) {
  const int32_t day = console::TextToNumber(entry.day_text).value;
  return day >= kFirstDay && day <= kLastDay ? day : 0;
}

// The monthly work file's entries, ordered by day and within a day in the file's order. An
// entry whose day text is no day 1..31 is not listed. A file that fits in `cap_bytes` is read
// once and its entries listed from memory; a larger one is read once for each day, making a
// line only of the entries of that day.
void WriteMonthlyEntries(WorkFileReader& monthly_file, ListingPair& pair, EntryLineWriter& lines,
                         int64_t cap_bytes) {
  const int64_t count = monthly_file.Count();
  if (count <= cap_bytes / kEntrySizeBytes) {
    std::vector<EntryBytes> records(static_cast<size_t>(count));
    std::vector<uint8_t> days(records.size());
    std::array<size_t, kLastDay + 1> day_counts{};
    for (size_t k = 0; k < records.size(); ++k) {
      monthly_file.Read(records[k]);
      days[k] = static_cast<uint8_t>(ListedDay(ViewEntry(records[k].data())));
      ++day_counts[days[k]];
    }
    // The entries' numbers by day, each day's in file order.
    std::array<size_t, kLastDay + 2> day_starts{};
    for (int day = kFirstDay; day <= kLastDay; ++day) {
      day_starts[static_cast<size_t>(day) + 1] =
          day_starts[static_cast<size_t>(day)] + day_counts[static_cast<size_t>(day)];
    }
    std::vector<uint32_t> by_day(day_starts[kLastDay + 1]);
    for (size_t k = 0; k < records.size(); ++k) {
      if (days[k] != 0) by_day[day_starts[days[k]]++] = static_cast<uint32_t>(k);
    }
    for (const uint32_t k : by_day)
      lines.Write(pair.ans_file, pair.asc_file, ViewEntry(records[k].data()));
    return;
  }
  EntryBytes record{};
  for (int day = kFirstDay; day <= kLastDay; ++day) {
    monthly_file.Rewind();
    for (int64_t k = 0; k < count; ++k) {
      monthly_file.Read(record);
      const BirthdayEntryView entry = ViewEntry(record.data());
      if (ListedDay(entry) == day) lines.Write(pair.ans_file, pair.asc_file, entry);
    }
  }
}

void WriteMonthlyListing(EntryLineWriter& lines, const Settings& settings, int64_t cap_bytes) {
  ListingPair pair;
  CreatePair(pair, settings.monthly_base, settings.bbs_name, ListKind::kMonthly, settings.colors);
  WorkFileReader monthly_file;
  dos::OrFail(monthly_file.Open(kMonthlyWorkFile, dos::OpenMode::kRead), "open", kMonthlyWorkFile);
  if (monthly_file.Count() == 0) {
    ShowEmpty("Monthly", "** No Birthdays this month ");
    if (settings.group_filter_on) {
      console::Write("for users in Group # ");
      console::WriteNumber(static_cast<uint16_t>(settings.group_number));
    }
    WriteNobodyLines(pair);
    console::LineEnd();
  } else {
    ShowProgress("MONTHLY");
    WriteMonthlyEntries(monthly_file, pair, lines, cap_bytes);
  }
  monthly_file.CloseAndErase();
  ClosePair(pair);
}

// Lists the daily work file in its own order, the sorted order of the complete listing.
void WriteDailyListing(WorkFileWriter& daily_work_file, EntryLineWriter& lines,
                       const Settings& settings) {
  daily_work_file.Close();
  WorkFileReader daily_file;
  dos::OrFail(daily_file.Open(kDailyWorkFile, dos::OpenMode::kRead), "open", kDailyWorkFile);
  ListingPair pair;
  CreatePair(pair, settings.daily_base, settings.bbs_name, ListKind::kDaily, settings.colors);
  const int64_t count = daily_file.Count();
  if (count == 0) {
    ShowEmpty("Daily", "** No Birthdays Today!");
    WriteNobodyLines(pair);
    console::LineEnd();
  } else {
    ShowProgress("DAILY");
    EntryBytes record{};
    for (int64_t k = 0; k < count; ++k) {
      daily_file.Read(record);
      lines.Write(pair.ans_file, pair.asc_file, ViewEntry(record.data()));
    }
  }
  daily_file.CloseAndErase();
  ClosePair(pair);
}

}  // namespace

void GenerateListings(const Settings& settings, const ListingMemory& memory) {
  WorkFileWriter daily_file;
  daily_file.Create(kDailyWorkFile);

  // The three listings share one colour scheme, so one writer serves all their lines.
  EntryLineWriter lines(settings.colors);
  WriteCompleteListing(daily_file, lines, settings, memory.sort);
  if (settings.monthly_list_configured) {
    WriteMonthlyListing(lines, settings, memory.monthly_cap_bytes);
  }
  if (settings.daily_list_configured) {
    WriteDailyListing(daily_file, lines, settings);
  } else {
    // Today's entries stay in the daily work file until the next run empties it.
    daily_file.Close();
  }

  console::LineEnd();
  console::SetForeground(kDoneColor);
  console::WriteLine(".. Done ..");
}

}  // namespace lister
