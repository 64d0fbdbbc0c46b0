#include "program/ReportStream.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <ostream>
#include <sstream>
#include <streambuf>
#include <string>

#include "program/TundrelRun.hpp"
#include "support/ProgramRun.hpp"

namespace tundrel {

namespace {

using ProgramRun::Output;

// A lost report is a failure: whatever stands in the way of standard output, the run
// ends with status 2 and the system's reason, and only a closed pipe with SIGPIPE at its
// default ends it by the signal instead, as it does every filter.
TEST(ReportStream, AReportThatCannotBeWrittenFails) {
  struct Case {
    const char* what;
    Output output;
    bool ignoreSigpipe;
    int status;
    int signal;
    std::string err;
  } cases[] = {
      {"a full disk", Output::kDevFull, false, 2, 0,
       "Cannot write the report: No space left on device\n"},
      {"no standard output", Output::kClosed, false, 2, 0,
       "Cannot write the report: Bad file descriptor\n"},
      {"a pipe without reader, SIGPIPE ignored", Output::kPipeWithoutReader, true, 2, 0,
       "Cannot write the report: Broken pipe\n"},
      {"a pipe without reader", Output::kPipeWithoutReader, false, -1, SIGPIPE, ""},
      {"a file", Output::kFile, true, 0, 0, ""},
  };
  ProgramRun::Scratch scratch;
  for (const Case& c : cases) {
    ProgramRun::Options options;
    options.output = c.output;
    options.ignoreSigpipe = c.ignoreSigpipe;
    ProgramRun::Outcome outcome =
        ProgramRun::Run(scratch, {ProgramRun::ExamplePath(), "1990", "Y", "0.1", ","}, options);
    SCOPED_TRACE(std::string(c.what) + ": " + ProgramRun::Describe(outcome));
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_EQ(outcome.signal, c.signal);
    EXPECT_EQ(outcome.err, c.err);
  }
}

// Takes the first `lines` lines, then fails like a full disk.
class FillingBuffer : public std::streambuf {
 public:
  explicit FillingBuffer(int lines) : linesLeft(lines) {}
  const std::string& Written() const { return written; }

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof()))
      return traits_type::not_eof(c);
    if (linesLeft == 0) {
      errno = ENOSPC;
      return traits_type::eof();
    }
    written += traits_type::to_char_type(c);
    if (c == '\n')
      --linesLeft;
    return c;
  }

 private:
  int linesLeft;
  std::string written;
};

int RunOnExample(std::ostream& out, std::ostream& err) {
  std::string example = ProgramRun::ExamplePath();
  const char* argv[] = {"Tundrel", example.c_str(), "1990", "Y", "0.1", ",", "0", "0", "smm", "3"};
  return RunTundrel(10, argv, out, err);
}

// The run stops at the first line that fails: the lines before it stay whole, no part of
// a later line is written, and there is one message.
TEST(ReportStream, TheRunStopsAtTheFirstFailedLine) {
  std::ostringstream whole, none;
  ASSERT_EQ(RunOnExample(whole, none), 0);
  for (int lines : {0, 1, 5, 9}) {
    FillingBuffer disk(lines);
    std::ostream out(&disk);
    std::ostringstream err;
    EXPECT_EQ(RunOnExample(out, err), 2) << lines;
    std::size_t end = 0;
    for (int line = 0; line < lines; ++line)
      end = whole.str().find('\n', end) + 1;
    EXPECT_EQ(disk.Written(), whole.str().substr(0, end)) << lines;
    EXPECT_EQ(err.str(), "Cannot write the report: No space left on device\n");
  }
}

}  // namespace

}  // namespace tundrel
