// The run's configuration values: the image of the configuration file, one record per run,
// which the program run passes to each stage.
#ifndef LISTER_SETTINGS_SETTINGS_H_
#define LISTER_SETTINGS_SETTINGS_H_

#include <cstdint>
#include <string>

#include "lister/settings/color_scheme.h"

namespace lister {

inline constexpr int kTextCapacity = 255;

// Which name the listings show; 16 bits, as in the configuration's record.
enum class NameMode : int16_t {
  kUnset = 0,   // no LIST_NAME line: the scan lists the user's name
  kName = 1,    // list the user's name
  kHandle = 2,  // list the handle
};

inline constexpr int kDefaultBaseLockWaitSeconds = 30;
inline constexpr int kLongestBaseLockWaitSeconds = 3600;

// At program start every text is empty, every number 0 (the lock wait 30) and every flag off.
struct Settings {
  std::string bbs_name;        // BBSNAME
  std::string sysop_name;      // SYSOP_NAME
  std::string greeting_file;   // GREET_FILE
  std::string message_dir;     // MESSAGE_PATH
  uint8_t greeting_board = 0;  // GREETING_BOARD
  // GREETING_BOARD as the whole number it converts to: with RA_PATH set it names an area of
  // the board's MESSAGES.RA, and area numbers go past 255.
  int32_t greeting_area = 0;
  bool greetings_on = false;    // DO_GREETINGS
  std::string list_name_value;  // LIST_NAME, normalised
  NameMode name_mode = NameMode::kUnset;
  std::string monthly_base;  // MONTH_DAY
  bool monthly_list_configured = false;
  std::string complete_base;  // TOTAL_LIST
  std::string daily_base;     // DAILY_LIST
  bool daily_list_configured = false;
  std::string user_dir;    // USER_PATH
  std::string group_text;  // GROUP_NUMBER
  int16_t group_number = 0;
  bool group_filter_on = false;
  ColorScheme colors;  // TITLE_COLOR, NAME_COLOR, DOT_COLOR, DATE_COLOR
  // BASE_LOCK_WAIT: how long a posting waits for the message base's lock; 0 to 3600 seconds.
  int base_lock_wait_seconds = kDefaultBaseLockWaitSeconds;
  // RA_PATH: the board's system directory, where CONFIG.RA and MESSAGES.RA are; empty, the
  // greeting board is a board of the Hudson base.
  std::string ra_path;
};

}  // namespace lister

#endif  // LISTER_SETTINGS_SETTINGS_H_
