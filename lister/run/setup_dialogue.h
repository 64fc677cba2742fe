// The setup dialogue: asks the operator for every setting and writes the configuration file.
#ifndef LISTER_RUN_SETUP_DIALOGUE_H_
#define LISTER_RUN_SETUP_DIALOGUE_H_

#include <string>

namespace lister {

enum class SetupStart {
  kFileMissing,      // the configuration file could not be opened
  kReplaceExisting,  // asked for by the operator: the file is there and is replaced
};

enum class SetupOutcome {
  kWritten,     // the configuration file is complete and in place
  kDeclined,    // the operator said no (or nothing) at the first question
  kInputEnded,  // the input ended at a question: nothing was written
};

// Reports the missing configuration file (or the one to replace), offers to create it and, on
// a yes, asks for every setting, runs the colour scheme editor and writes the file. The file
// is written under `config_name` + ".new" and renamed to `config_name` when it is complete, so
// an interrupt, the end of input or a failure on the way leaves the old file, or none. A name
// that cannot be created ends the run under the failure rule before the first question.
SetupOutcome RunSetupDialogue(const std::string& config_name, SetupStart start);

}  // namespace lister

#endif  // LISTER_RUN_SETUP_DIALOGUE_H_
