/*
 * Runs the built program as a child process for end-to-end tests. Scratch gives each test its own
 * temporary folder. Run forks, points the child's streams where Options ask, caps its memory,
 * starts the binary and polls until it ends, returning an Outcome with the exit status or signal,
 * CPU time, peak memory and captured output. Describe turns an Outcome into text for failure
 * messages.
 */
#include "support/ProgramRun.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

namespace tundrel {

namespace ProgramRun {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::string ExamplePath() {
  return (fs::path(TUNDREL_SOURCE_DIR) / "examples" / "valley.mp").string();
}

std::string ExampleText() {
  return ReadFile(ExamplePath());
}

Scratch::Scratch() {
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(test->test_suite_name()) + "." + test->name();
  // Parameterized test names contain '/', which would otherwise nest the folder one level deeper.
  for (char& c : name) {
    if (c == '/')
      c = '_';
  }
  // The process id and test name keep apart the folders of concurrent processes and of different
  // tests, and remove_all clears whatever an earlier process with the same id left behind.
  folder = fs::temp_directory_path() / ("tundrel-run-" + std::to_string(getpid()) + "-" + name);
  fs::remove_all(folder);
  fs::create_directories(folder);
}

Scratch::~Scratch() {
  std::error_code ignored;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  fs::remove_all(folder, ignored);
}

std::string Scratch::Write(const std::string& name, const std::string& text) const {
  WriteFile(Path(name), text);
  return Path(name).string();
}

namespace {

// Makes `fd` the descriptor `target` and closes the original, so that the program gets no
// descriptors beyond its three streams.
bool MoveTo(int fd, int target) {
  if (fd < 0)
    return false;
  // Without this check, dup2 would do nothing and the close below would drop the very descriptor
  // that is wanted.
  if (fd == target)
    return true;
  bool moved = dup2(fd, target) == target;
  close(fd);
  return moved;
}

// In the child, between fork and exec: standard input from /dev/null, standard output as
// asked, standard error to its file. False when one of them cannot be set up.
bool RedirectStreams(const Options& options, const std::string& outPath, const std::string& errPath,
                     int pipeWriteEnd) {
  if (!MoveTo(open("/dev/null", O_RDONLY), 0) ||
      !MoveTo(open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 2))
    return false;
  switch (options.output) {
    case Output::kFile:
      return MoveTo(open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 1);
    case Output::kDevFull:
      return MoveTo(open("/dev/full", O_WRONLY), 1);
    case Output::kClosed:
      // With descriptor 1 closed, the program's writes fail with a bad file descriptor.
      close(1);
      return true;
    case Output::kPipeWithoutReader:
      // The parent closed the read end before forking, so writes here meet a pipe that has no
      // reader.
      return MoveTo(pipeWriteEnd, 1);
  }
  return false;
}

}  // namespace

Outcome Run(const Scratch& scratch, const std::vector<std::string>& arguments,
            const Options& options) {
  std::vector<std::string> argumentTexts{TUNDREL_BINARY};
  argumentTexts.insert(argumentTexts.end(), arguments.begin(), arguments.end());
  // The char pointers point into argumentTexts, which does not change after this, and execv needs
  // the closing null.
  std::vector<char*> argv;
  for (std::string& text : argumentTexts)
    argv.push_back(text.data());
  argv.push_back(nullptr);
  // The environment string is built before the fork, and putenv keeps the pointer itself, so the
  // buffer must live until execv.
  std::string limit = std::to_string(options.memoryLimitMegabytes);
  std::string asanOptions = "ASAN_OPTIONS=hard_rss_limit_mb=" + limit +
                            ":max_allocation_size_mb=" + limit + ":allocator_may_return_null=1";
  std::string outPath = scratch.Path("stdout").string();
  std::string errPath = scratch.Path("stderr").string();
  int pipeEnds[2] = {-1, -1};
  if (options.output == Output::kPipeWithoutReader) {
    if (pipe(pipeEnds) != 0) {
      ADD_FAILURE() << "pipe failed";
      return {};
    }
    close(pipeEnds[0]);
  }

  auto start = std::chrono::steady_clock::now();
  pid_t child = fork();
  if (child == 0) {
    if (!RedirectStreams(options, outPath, errPath, pipeEnds[1]))
      _exit(127);
    // An ignored SIGPIPE stays ignored across exec, so the disposition is set in both cases rather
    // than inherited from the test runner.
    signal(SIGPIPE, options.ignoreSigpipe ? SIG_IGN : SIG_DFL);
    if (options.memoryLimitMegabytes > 0) {
      // A sanitized build reserves a large address space, so its limit goes through the
      // sanitizer's options instead of RLIMIT_AS; megabytes become bytes by the shift, e.g. 512 <<
      // 20 = 536870912.
      if (kSanitized) {
        putenv(asanOptions.data());
      } else {
        rlim_t bytes = static_cast<rlim_t>(options.memoryLimitMegabytes) << 20;
        rlimit cap{bytes, bytes};
        setrlimit(RLIMIT_AS, &cap);
      }
    }
    execv(argv[0], argv.data());
    _exit(127);
  }
  if (pipeEnds[1] >= 0)
    close(pipeEnds[1]);
  Outcome outcome;
  if (child < 0) {
    ADD_FAILURE() << "fork failed";
    return outcome;
  }
  int status = 0;
  rusage usage{};
  // Polls every 2 ms so that a hung child can be killed after kHangGuardSeconds; wait4 also
  // collects the child's CPU time and peak memory.
  while (wait4(child, &status, WNOHANG, &usage) == 0) {
    std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    if (elapsed.count() > kHangGuardSeconds) {
      outcome.timedOut = true;
      kill(child, SIGKILL);
      wait4(child, &status, 0, &usage);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  auto seconds = [](const timeval& time) { return time.tv_sec + time.tv_usec * 1e-6; };
  outcome.cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
  // On Linux ru_maxrss is in kilobytes, so 204800 gives 200.
  outcome.peakMegabytes = usage.ru_maxrss / 1024;
  if (WIFEXITED(status))
    outcome.status = WEXITSTATUS(status);
  else if (WIFSIGNALED(status))
    outcome.signal = WTERMSIG(status);
  if (options.output == Output::kFile)
    outcome.out = ReadFile(outPath);
  outcome.err = ReadFile(errPath);
  return outcome;
}

// Error output is cut to 2000 characters and standard output to 500, which keeps a failure message
// readable.
std::string Describe(const Outcome& outcome) {
  std::ostringstream text;
  text << "status " << outcome.status << ", signal " << outcome.signal << ", " << outcome.cpuSeconds
       << " s CPU, " << outcome.peakMegabytes << " MB\n--- stderr:\n"
       << outcome.err.substr(0, 2000) << "\n--- stdout (start):\n"
       << outcome.out.substr(0, 500);
  return text.str();
}

}  // namespace ProgramRun

}  // namespace tundrel
