// The `ecf` and `ecf-printer` command lines that README.md shows in its code
// blocks run as written: each block's commands, in order, in a fresh folder
// that holds the source tree's files (so `tools/scenarios/...` resolves), with
// the program path of the example (`build-demo/bin/ecf`, `build/bin/ecf`)
// standing for this build's program. Commands that need a running service
// are not run, and say so.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <ostream>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace ecf {
namespace {

struct Example {
  int block = 0;  // the code block's number in the README, from 1
  int line = 0;   // the README line where the block starts
  std::vector<std::string> commands;
};

// The words of `command`, split at blanks outside quotes (quotes kept).
std::vector<std::string> Words(const std::string& command) {
  std::vector<std::string> words;
  std::string word;
  char quote = 0;
  for (char c : command) {
    if (quote) {
      if (c == quote) quote = 0;
      word += c;
    } else if (c == '\'' || c == '"') {
      quote = c;
      word += c;
    } else if (c == ' ' || c == '\t') {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

// The command without its trailing comment ("  # ...", outside quotes).
std::string WithoutComment(const std::string& line) {
  char quote = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '\'' || c == '"') {
      quote = c;
    } else if (c == '#' && (i == 0 || line[i - 1] == ' ')) {
      return line.substr(0, i);
    }
  }
  return line;
}

// The index of the program word (after VAR=value words), or words.size().
size_t ProgramWord(const std::vector<std::string>& words) {
  size_t i = 0;
  while (i < words.size() && words[i].find('=') != std::string::npos && words[i][0] != '-') ++i;
  return i;
}

std::string ProgramName(const std::vector<std::string>& words) {
  const size_t at = ProgramWord(words);
  if (at == words.size()) return "";
  const std::string& program = words[at];
  return program.substr(program.find_last_of('/') + 1);
}

// Every code block of the README that shows an `ecf` or `ecf-printer`
// command line, with those lines (continuations joined, comments cut).
std::vector<Example> ReadmeExamples() {
  std::vector<Example> examples;
  std::ifstream in(ECF_README);
  std::string line;
  bool inside = false;
  int number = 0, blocks = 0;
  Example current;
  std::string pending;
  while (std::getline(in, line)) {
    ++number;
    if (line.rfind("```", 0) == 0) {
      if (inside && !current.commands.empty()) examples.push_back(current);
      inside = !inside;
      if (inside) current = Example{++blocks, number, {}};
      continue;
    }
    if (!inside) continue;
    if (!line.empty() && line.back() == '\\') {
      pending += line.substr(0, line.size() - 1) + " ";
      continue;
    }
    const std::string command = WithoutComment(pending + line);
    pending.clear();
    const std::string program = ProgramName(Words(command));
    if (program == "ecf" || program == "ecf-printer") current.commands.push_back(command);
  }
  return examples;
}

// Why a command is not run here, or "" to run it.
std::string NotRunBecause(const std::string& command) {
  const std::vector<std::string> words = Words(command);
  const size_t at = ProgramWord(words);
  if (ProgramName(words) == "ecf" && at + 1 < words.size() && words[at + 1] == "serve") {
    return "`ecf serve` is a service that runs until stopped (the serve tests run it)";
  }
  return "";
}

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// A fresh folder per code block, holding the source tree's files as a
// checkout does (symbolic links), with its own home, configuration and
// temporary folders: an example touches nothing of the machine's.
class ExampleFolder {
 public:
  ExampleFolder() : path_(zel::platform::Native().MakeTempDirectory("ecf-readme-")) {
    for (const auto& entry : std::filesystem::directory_iterator(ECF_SOURCE_DIR)) {
      const std::string name = entry.path().filename().string();
      if (name.rfind("build", 0) == 0 || name[0] == '.') continue;
      std::filesystem::create_symlink(entry.path(), std::filesystem::path(path_) / name);
    }
  }
  ~ExampleFolder() { zel::platform::Native().RemoveTree(path_); }
  ExampleFolder(const ExampleFolder&) = delete;
  ExampleFolder& operator=(const ExampleFolder&) = delete;

  // Runs `command` there with its program word naming the program of `bin`;
  // gives the exit status and the output (both streams).
  int Run(const std::string& command, const std::string& bin, std::string* output) const {
    std::vector<std::string> words = Words(command);
    const size_t at = ProgramWord(words);
    words[at] = Quoted(bin + "/" + ProgramName(words));
    std::string here;
    for (const std::string& word : words) here += (here.empty() ? "" : " ") + word;
    const std::string file = path_ + "/.example.out";
    const std::string shell = "cd " + Quoted(path_) + " && HOME=" + Quoted(path_) +
                              " XDG_CONFIG_HOME=" + Quoted(path_ + "/.config") +
                              " TMPDIR=" + Quoted(path_) + " " + here + " > " + Quoted(file) +
                              " 2>&1 < /dev/null";
    const int status = std::system(shell.c_str());
    output->clear();
    zel::platform::Native().ReadWholeFile(file, output);
    return status;
  }

 private:
  std::string path_;
};

// Each code block's commands run in order in a folder of their own (so a
// block may read what its earlier lines made), and each succeeds with some
// output. The README's quick start shows both programs: if its examples were
// lost (a renamed folder, a block the reader no longer finds), the test says so
// instead of passing with nothing run.
TEST(ReadmeExamplesTest, EveryEcfCommandRunsAsWritten) {
#ifdef _WIN32
  GTEST_SKIP() << "the README's examples are POSIX shell lines, run by the native build";
#endif
  const char* bin = std::getenv("ZEL_BUILD_BIN");
  if (bin == nullptr || *bin == '\0') GTEST_SKIP() << "ZEL_BUILD_BIN not set (run under ctest)";
  std::vector<std::string> not_run;
  bool ecf = false, printer = false;
  for (const Example& example : ReadmeExamples()) {
    ExampleFolder folder;
    for (const std::string& command : example.commands) {
      if (const std::string why = NotRunBecause(command); !why.empty()) {
        not_run.push_back(command + ": " + why);
        continue;
      }
      std::string output;
      const int status = folder.Run(command, bin, &output);
      EXPECT_EQ(status, 0) << "README.md block at line " << example.line << ": " << command << "\n"
                           << output;
      EXPECT_FALSE(output.empty()) << command;
      ecf = ecf || ProgramName(Words(command)) == "ecf";
      printer = printer || ProgramName(Words(command)) == "ecf-printer";
    }
  }
  EXPECT_TRUE(ecf) << "no `ecf` command found in the README's code blocks";
  EXPECT_TRUE(printer) << "no `ecf-printer` command found in the README's code blocks";
  for (const std::string& why : not_run) std::cout << "not run: " << why << "\n";
  RecordProperty("not_run", static_cast<int>(not_run.size()));
}

}  // namespace
}  // namespace ecf
