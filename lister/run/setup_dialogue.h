// The setup dialogue: asks the operator for every setting and writes the configuration file.
#ifndef LISTER_RUN_SETUP_DIALOGUE_H_
#define LISTER_RUN_SETUP_DIALOGUE_H_

#include <string>

namespace lister {

// Reports the missing configuration file, offers to create it and, on a yes, asks for every
// setting, runs the colour scheme editor and writes the file.
void RunSetupDialogue(const std::string& config_name);

}  // namespace lister

#endif  // LISTER_RUN_SETUP_DIALOGUE_H_
