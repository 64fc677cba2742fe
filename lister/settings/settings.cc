/*
 * Holds one settings record for the process, created on first call.
 */
#include "lister/settings/settings.h"

namespace lister {

Settings& TheSettings() {
  static Settings settings;
  return settings;
}

}  // namespace lister
