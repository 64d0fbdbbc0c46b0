#pragma once

// Runs the built program as a child process, the way a user or a script does, and reports
// what they would see: standard output, standard error, the exit status or the signal,
// and what the run cost (CPU time, peak memory).

#include <filesystem>
#include <string>
#include <vector>

namespace tundrel {

namespace ProgramRun {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// A run still going after this long hangs and is killed. It only catches hangs: a slow
// machine or the sanitizers never come near it (the build sets it, longer under them).
constexpr double kHangGuardSeconds = TUNDREL_HANG_GUARD_SECONDS;

// Where the child's standard output goes.
enum class Output {
  kFile,               // a file, read back into Outcome::out
  kDevFull,            // /dev/full: every write fails for want of space
  kClosed,             // no standard output at all
  kPipeWithoutReader,  // a pipe whose reading end was closed before the run
};

struct Options {
  Output output = Output::kFile;
  bool ignoreSigpipe = false;
  // Address-space cap; the sanitizers reserve terabytes of address space, so there their
  // allocator's own limits apply instead. 0 for none.
  long memoryLimitMegabytes = 0;
};

struct Outcome {
  bool timedOut = false;
  int signal = 0;
  int status = -1;
  double cpuSeconds = 0;
  // Counts what the test process itself held when it started the run: keep it small.
  long peakMegabytes = 0;
  std::string out;
  std::string err;
};

std::string ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, const std::string& text);

// The bundled example MP file, found through the source folder configured at build time.
std::string ExamplePath();
std::string ExampleText();

// A folder of its own for the current test, removed afterwards (test files can be large).
class Scratch {
 public:
  Scratch();
  ~Scratch();
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  std::filesystem::path Path(const std::string& name) const { return folder / name; }
  std::string Write(const std::string& name, const std::string& text) const;

 private:
  std::filesystem::path folder;
};

// Runs the program with `arguments` after its name; standard input is /dev/null.
Outcome Run(const Scratch& scratch, const std::vector<std::string>& arguments,
            const Options& options = {});

// Status, signal, cost and the start of both outputs, for failure messages.
std::string Describe(const Outcome& outcome);

}  // namespace ProgramRun

}  // namespace tundrel
