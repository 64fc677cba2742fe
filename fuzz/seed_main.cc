// Runs a fuzz target once over every file of the seed directories named on the command line:
// the seed corpus as a test in the builds without libFuzzer, so that a target that no longer
// builds, or trips over one of its own seeds, shows in every test run.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv) {
  std::vector<std::filesystem::path> inputs;
  for (int arg = 1; arg < argc; ++arg) {
    for (const auto& entry : std::filesystem::directory_iterator(argv[arg])) {
      if (entry.is_regular_file()) inputs.push_back(entry.path());
    }
  }
  if (inputs.empty()) {
    std::fprintf(stderr, "no seed files\n");
    return 1;
  }
  std::sort(inputs.begin(), inputs.end());
  for (const auto& input : inputs) {
    std::ifstream in(input, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::printf("%s\n", input.filename().c_str());
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  }
  // The target works in a temporary directory of its own, which is the current one now.
  const std::filesystem::path work = std::filesystem::current_path();
  if (work.filename().string().rfind("talviren-fuzz-", 0) == 0) {
    std::filesystem::current_path(work.parent_path());
    std::filesystem::remove_all(work);
  }
  std::printf("%zu seeds ran\n", inputs.size());
  return 0;
}
