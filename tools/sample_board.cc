/*
 * Makes the users and texts of a sample board and writes them as a host directory tree that stands
 * for drive C:. The users come from StandardUsers, which depends on the date, or from RandomUsers,
 * which depends on a seed; WriteSampleBoard takes either list. It creates the directories first,
 * then writes the user file in blocks, the message base, the texts and the configuration, and ends
 * with WriteSampleMessageAreas. The paths in ConfigurationText have to agree with the ones written
 * there. No state is kept between calls.
 */
#include "tools/sample_board.h"

#include <array>
#include <initializer_list>
#include <iterator>
#include <random>
#include <string_view>

#include "formats/user_record.h"
#include "tools/host_files.h"
#include "tools/hudson_base.h"
#include "tools/sample_areas.h"

namespace tools {
namespace {

constexpr int kWelcomeBoard = 1;
// Bounds the memory held while a large user file is written: a full block is 4096 records of 1016
// bytes, 4161536 bytes.
constexpr size_t kRecordsPerWrite = 4096;

// A row holds no birth date: StandardBirthDate derives it from the row's index, so moving or
// inserting rows changes the dates of the people after them.
struct Person {
  const char* name;
  const char* handle;
  uint16_t group;
};

// The sysop comes first, as on a real board. Byte 148 in "Axel Str\x94m" is the o with
// diaeresis of the PC character set.
constexpr Person kPeople[] = {
    {"Walter Brandt", "Lighthouse", 1},
    {"Anna Berg", "Annie", 1},
    {"Tomas Berg", "Tbone", 2},
    {"Karin Lindqvist", "Kaz", 1},
    {"Olof Lindqvist", "Old Salt", 1},
    {"Maria Lindqvist", "Mimi", 2},
    {"Jan van Dalen", "Dutchman", 1},
    {"Rosa de Lange", "Rosebud", 2},
    {"Luis da Costa", "Lucky", 1},
    {"Harold", "Hal", 1},
    {"Greta", "Gigi", 2},
    {"Moss", "Moss", 1},
    {"sparrow", "sparrow", 2},
    {"Peter Holm", "Pete", 1},
    {"Elin Strand", "Beachcomber", 1},
    {"Jonas Ekman", "Jo-Jo", 2},
    {"Sara Nyberg", "Sunny", 1},
    {"Erik Dahl", "Valley", 1},
    {"Lena Falk", "Falcon", 2},
    {"Mats Sjoberg", "Lakeside", 1},
    {"Helen Price", "Nell", 1},
    {"David Owens", "Davo", 2},
    {"Susan Kerr", "Suze", 1},
    {"Brian Walsh", "Brick", 1},
    {"Paula Reed", "Reeds", 2},
    {"Gary Tuck", "Gaz", 1},
    {"Nina Frost", "Snowflake", 1},
    {"Oscar Lund", "Ozzie", 2},
    {"Ruth Parker", "Ruthie", 1},
    {"Victor Hale", "Vic", 1},
    {"Irene Moss", "Renny", 2},
    {"Frank Doyle", "Frankie", 1},
    {"Carol Webb", "Spider", 1},
    {"Martin Quist", "Q", 2},
    {"Agnes Roth", "Red", 1},
    {"Henrik Sand", "Dune", 1},
    {"Laura Bell", "Ding", 2},
    {"Simon Wade", "Warden", 1},
    {"Ellen Voss", "Fox", 1},
    {"Kevin Marsh", "Swampy", 2},
    {"Ida Nilsson", "Ides", 1},
    {"Nils Nilsson", "Double N", 1},
    {"Beth Cole", "Coalminer", 2},
    {"Alan Pike", "Fishhook", 1},
    {"Joan Hart", "Hearts", 1},
    {"Ralph Stone", "Rocky", 2},
    {"Ivy Lane", "Ivy", 1},
    {"Noah Grant", "Granite", 1},
    {"Tess Mayer", "Tess", 2},
    {"Owen Price", "Owl", 1},
    {"Gwen Tully", "Gee", 1},
    {"Hugo Brink", "Edge", 2},
    {"Pia Aalto", "Pixie", 1},
    {"Leo Zimmer", "Lion", 1},
    {"Mona Berg", "Moonbeam", 2},
    {"Axel Str\x94m", "Storm", 1},
    {"Dora van Beek", "Dory", 1},
    {"Yusuf Demir", "Joe", 1},
    {"Wanda Kline", "Wand", 2},
    {"Chris Moreno", "Cricket", 1},
    {"Ulla Hedman", "Ulla", 1},
};
constexpr size_t kPeopleCount = std::size(kPeople);

// Which of kPeople are born today, later or earlier this month, on 29 February, and with a
// damaged date; everybody else gets a date spread over the year.
constexpr size_t kBornToday[] = {3, 12, 33};
// These are indexes into kPeople. The groups must stay disjoint, since StandardBirthDate gives a
// person the date of the first group that matches.
constexpr size_t kBornThisMonth[] = {7, 20, 41, 50, 57};
constexpr size_t kBornLeapDay = 44;
constexpr size_t kDamagedDate = kPeopleCount - 1;
constexpr char kDamagedBirthDate[] = "13-32-70";

// February has 29 days, so the lengths add up to 366, the number of days RandomUsers draws from.
constexpr std::array<int, 12> kDaysInMonth = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

constexpr const char* kFirstNames[] = {
    "Anna",  "Tomas", "Karin", "Olof", "Maria", "Jan",   "Rosa",  "Luis",  "Peter", "Elin",
    "Jonas", "Sara",  "Erik",  "Lena", "Mats",  "Helen", "David", "Susan", "Brian", "Paula",
    "Gary",  "Nina",  "Oscar", "Ruth", "Ivy",   "Frank", "Carol", "Agnes", "Laura", "Simon",
    "Ellen", "Kevin", "Ida",   "Nils", "Beth",  "Alan",  "Joan",  "Ralph", "Noah",  "Tess"};
constexpr const char* kLastNames[] = {
    "Berg",  "Lindqvist", "Dalen", "Lange", "Costa", "Holm",  "Strand", "Ekman", "Nyberg", "Dahl",
    "Falk",  "Price",     "Owens", "Kerr",  "Walsh", "Reed",  "Tuck",   "Frost", "Lund",   "Parker",
    "Hale",  "Moss",      "Doyle", "Webb",  "Quist", "Roth",  "Sand",   "Bell",  "Wade",   "Voss",
    "Marsh", "Nilsson",   "Cole",  "Pike",  "Hart",  "Stone", "Lane",   "Grant", "Mayer",  "Tully"};
constexpr const char* kParticles[] = {"van", "de", "da", "von"};

// Keeps only the last two decimal digits, so 7 gives "07" and 107 would also give "07".
std::string TwoDigits(int value) {
  return std::string{static_cast<char>('0' + value / 10 % 10), static_cast<char>('0' + value % 10)};
}

std::string DateText(int month, int day, int year) {
  return TwoDigits(month) + "-" + TwoDigits(day) + "-" + TwoDigits(year % 100);
}

bool Contains(const size_t* begin, const size_t* end, size_t value) {
  for (const size_t* at = begin; at != end; ++at) {
    if (*at == value) return true;
  }
  return false;
}

// The special groups are tested before the general rule. The year runs from 40 to 99 and is used
// by all but the leap day and the damaged date, which bring their own.
std::string StandardBirthDate(size_t i, const dos::DateTime& today) {
  int year = 40 + static_cast<int>(i * 13 % 60);
  if (Contains(std::begin(kBornToday), std::end(kBornToday), i)) {
    return DateText(today.month, today.day, year);
  }
  for (size_t k = 0; k < std::size(kBornThisMonth); ++k) {
    // Days 3k + 2 after today, counted round 28 days: never today's day.
    if (kBornThisMonth[k] == i) {
      // The offsets are 5, 8, 11, 14 and 17 days. With today on the 20th, k = 0 gives the 25th and
      // k = 4 wraps to (19 + 17) % 28 + 1 = 9, earlier in the month. The result is at most 28, so
      // it exists in every month.
      return DateText(today.month, (today.day - 1 + 3 * static_cast<int>(k + 1) + 2) % 28 + 1,
                      year);
    }
  }
  // A fixed date, in a leap year. When the board is made on 29 February, this person also has a
  // birthday today.
  if (i == kBornLeapDay) return DateText(2, 29, 72);
  if (i == kDamagedDate) return kDamagedBirthDate;
  // 5 shares no factor with 12, nor 11 with 28, so successive indexes run through all months and
  // all days up to 28. Index 13 gives month 6, day 4 and year 89: "06-04-89".
  int month = static_cast<int>(i * 5 % 12) + 1;
  int day = static_cast<int>(i * 11 % 28) + 1;
  // Moves an accidental birthday to the next day, the 28th to the 1st, so that the number of
  // people born today stays under the control of kBornToday.
  if (month == today.month && day == today.day) day = day % 28 + 1;
  return DateText(month, day, year);
}

// Copies every line into the result, so the temporary strings its callers pass need to live only
// until the call returns. An empty line gives a bare CR LF.
std::string CrLfLines(std::initializer_list<std::string_view> lines) {
  std::string text;
  for (std::string_view line : lines) {
    text += line;
    text += "\r\n";
  }
  return text;
}

}  // namespace

std::vector<SampleUser> StandardUsers(const dos::DateTime& today) {
  std::vector<SampleUser> users;
  for (size_t i = 0; i < kPeopleCount; ++i) {
    users.push_back(
        {kPeople[i].name, kPeople[i].handle, kPeople[i].group, StandardBirthDate(i, today)});
  }
  // The deleted and the hidden account share this date and come after the people of the table, so
  // their places do not disturb the indexes above.
  const std::string born_today = DateText(today.month, today.day, 58);
  users.push_back({"Bertil Gran", "Old Timer", 1, born_today, /*deleted=*/true, false});
  users.push_back({"Signe Vik", "Quiet One", 2, born_today, false, /*hidden=*/true});
  return users;
}

// A count of zero or less gives an empty list. Every pick takes one number from the engine, so
// adding, removing or reordering a pick, or resizing a name list, changes the users a seed
// produces.
std::vector<SampleUser> RandomUsers(int count, uint32_t seed) {
  // Plain modulo on the engine's output, so that a seed gives the same board with every
  // standard library.
  std::mt19937 random(seed);
  auto pick = [&random](size_t n) { return static_cast<size_t>(random() % n); };
  std::vector<SampleUser> users;
  users.reserve(static_cast<size_t>(count > 0 ? count : 0));
  for (int i = 0; i < count; ++i) {
    SampleUser user;
    std::string first = kFirstNames[pick(std::size(kFirstNames))];
    std::string last = kLastNames[pick(std::size(kLastNames))];
    // Of the 20 equally likely forms, one gives a single-word name and one a name with a particle,
    // which costs an extra draw; the other 18 give first and last name.
    size_t form = pick(20);
    if (form == 0) {
      user.name = first;
    } else if (form == 1) {
      user.name = first + " " + kParticles[pick(std::size(kParticles))] + " " + last;
    } else {
      user.name = first + " " + last;
    }
    user.handle = first + std::to_string(pick(1000));
    user.group = static_cast<uint16_t>(1 + pick(2));
    int day_of_year = static_cast<int>(pick(366));
    int month = 0;
    // Turns a day counted from 0 into month and day. Day 59 loses January's 31 and leaves 28, less
    // than 29, so it is 29 February; day 60 becomes 1 March. The largest draw, 365, ends in
    // December, so month never leaves the table.
    while (day_of_year >= kDaysInMonth[static_cast<size_t>(month)]) {
      day_of_year -= kDaysInMonth[static_cast<size_t>(month)];
      ++month;
    }
    user.birth_date = DateText(month + 1, day_of_year + 1, 30 + static_cast<int>(pick(70)));
    users.push_back(user);
  }
  return users;
}

std::string UserRecordBytes(const SampleUser& user) {
  std::string bytes(formats::kUserRecordSizeBytes, '\0');
  formats::EncodeUserRecord(
      {user.name, user.handle, user.group, user.birth_date, user.deleted, user.hidden},
      reinterpret_cast<uint8_t*>(bytes.data()));
  return bytes;
}

// JamAreaConfigurationText searches this text for the GREETING_BOARD=1 line and replaces it, so a
// change to that line must be made there as well.
std::string ConfigurationText() {
  return CrLfLines({
      std::string("BBSNAME=") + kBoardName,
      std::string("SYSOP_NAME=") + kSysopName,
      "DO_GREETINGS=Y",
      "GREET_FILE=C:\\RA\\HAPPY.TXT",
      "MESSAGE_PATH=C:\\RA\\MSGBASE",
      "GREETING_BOARD=1",
      "LIST_NAME=NAME",
      "GROUP_NUMBER=ALL",
      "MONTH_DAY=C:\\RA\\TXTFILES\\MONTHBIR",
      "TOTAL_LIST=C:\\RA\\TXTFILES\\ALLBIRTH",
      "DAILY_LIST=C:\\RA\\TXTFILES\\TODAYBIR",
      "USER_PATH=C:\\RA",
      "TITLE_COLOR=30",
      "NAME_COLOR=11",
      "DOT_COLOR=8",
      "DATE_COLOR=10",
  });
}

std::string GreetingText() {
  return CrLfLines({
      std::string("Happy birthday from all of us at ") + kBoardName + "!",
      "",
      "Have a wonderful day. Your time limit is doubled today, so stay online",
      "a little longer and say hello in the main message area.",
      "",
      "Best wishes,",
      "Walter",
  });
}

// The names of the board and the sysop are spelled out in this text, not taken from kBoardName and
// kSysopName; a change to those constants has to be repeated here.
std::string WelcomeText() {
  std::string text;
  for (std::string_view line : {
           std::string_view("Welcome to Harbour Light BBS!"),
           std::string_view(""),
           std::string_view("This is the main message area. Introduce yourself, ask"),
           std::string_view("questions about the board and keep it friendly. New files"),
           std::string_view("arrive every week; the birthday listings in the bulletins"),
           std::string_view("menu are brought up to date every night."),
           std::string_view(""),
           std::string_view("Enjoy your stay,"),
           std::string_view("Walter Brandt, sysop"),
       }) {
    text += line;
    text += '\r';
  }
  return text;
}

bool WriteSampleBoard(const std::string& dir, const std::vector<SampleUser>& users,
                      const dos::DateTime& now, std::string* error) {
  const std::string ra = dir + "/RA";
  const std::string base = ra + "/MSGBASE";
  // Parents come before their children. TXTFILES gets no file here; it is the directory the
  // configuration names for the listings.
  for (const std::string& path : {dir, ra, base, ra + "/TXTFILES"}) {
    if (!MakeHostDirectories(path)) {
      *error = "cannot create the directory " + path;
      return false;
    }
  }

  auto write = [error](const std::string& path, const std::string& bytes, bool append) {
    if (append ? AppendHostFile(path, bytes) : WriteHostFile(path, bytes)) return true;
    *error = "cannot write " + path;
    return false;
  };

  const std::string user_file = ra + "/USERS.BBS";
  // Starts the file with no bytes before the blocks are appended. With an empty user list the loop
  // below does not run and this write alone makes the file.
  if (!write(user_file, "", false)) return false;
  std::string chunk;
  for (size_t i = 0; i < users.size(); ++i) {
    chunk += UserRecordBytes(users[i]);
    // Writes at each full block and after the last user. 5000 users give blocks of 4096 and 904;
    // with exactly 4096 both conditions hold at the same user, so there is one write and no empty
    // one.
    if ((i + 1) % kRecordsPerWrite == 0 || i + 1 == users.size()) {
      if (!write(user_file, chunk, true)) return false;
      chunk.clear();
    }
  }

  MessageHeader welcome;
  welcome.attributes = kAttributeLocal;
  // The same board number as GREETING_BOARD in ConfigurationText and as the first area in
  // WriteSampleMessageAreas.
  welcome.board = kWelcomeBoard;
  welcome.time = TwoDigits(now.hour) + ":" + TwoDigits(now.minute);
  welcome.date = DateText(now.month, now.day, now.year);
  welcome.to = "All";
  welcome.from = kSysopName;
  welcome.subject = std::string("Welcome to ") + kBoardName;
  HudsonFiles files = BuildBase({welcome}, {WelcomeText()});

  // The chain stops at the first failure, and error then describes that one.
  // WriteSampleMessageAreas reports through the same pointer.
  return write(base + "/" + kTextFileName, files.text, false) &&
         write(base + "/" + kHeaderFileName, files.headers, false) &&
         write(base + "/" + kIndexFileName, files.index, false) &&
         write(base + "/" + kToIndexFileName, files.to_index, false) &&
         write(base + "/" + kInfoFileName, files.info, false) &&
         write(ra + "/HAPPY.TXT", GreetingText(), false) &&
         write(dir + "/talviren.cfg", ConfigurationText(), false) &&
         WriteSampleMessageAreas(dir, now, error);
}

}  // namespace tools
