// ecf: the reference host of the fiscal-printer driver.
#include <iostream>
#include <string>
#include <vector>

#include "host/commands.h"

namespace {

constexpr const char* kUsage =
    "usage: ecf COMMAND [ARGS]      (ecf COMMAND --help for one command)\n"
    "  demo [--home DIR] [--interactive]  a business day on the simulated printer\n"
    "  run [--exit-zero] SCENARIO.json    host calls from a scenario, one JSON line per step\n"
    "  table FILE [--save OTHER]          a data-packet file (.cds or .xml) as JSON\n"
    "  documents HOME                     the host's records of printed documents\n"
    "  ops [--markdown]                   every operation of the driver, one line each\n"
    "  help OPERATION [--example]         one operation: arguments, result, example\n"
    "  serve [--home DIR] [--port N]      the driver as a local JSON service, and a page\n"
    "                                     showing the paper tape (http://127.0.0.1:8019/)\n"
    "  --version                          the program's version\n";

}  // namespace

int main(int argc, char** argv) {
  // Without a command the usage goes to the error stream with status 2, the same status an unknown
  // command gets at the end.
  if (argc < 2) {
    std::cerr << kUsage;
    return 2;
  }
  const std::string command = argv[1];
  // The words after the command, empty when there are none; every subcommand gets this vector and
  // never sees argv.
  const std::vector<std::string> args(argv + 2, argv + argc);
  if (command == "--version" || command == "version") {
    std::cout << "ecf " << ECF_VERSION << "\n";
    return 0;
  }
  if (command == "--help" || command == "-h") {
    std::cout << kUsage;
    return 0;
  }
  if (command == "help") {
    if (args.empty()) {
      std::cout << kUsage
                << "`ecf ops` lists the driver's operations; `ecf help OPERATION` shows one.\n";
      return 0;
    }
    // A command's usage, else an operation's doc.
    const std::string usage = ecf::CommandUsage(args[0]);
    // Only a lone name that has a usage prints it: `ecf help run` does, while `ecf help run
    // --example` and every operation name go to HelpCommand, which answers 2 for a name it does
    // not document.
    if (!usage.empty() && args.size() == 1) {
      std::cout << usage;
      return 0;
    }
    return ecf::HelpCommand(args, std::cout, std::cerr);
  }
  // `ecf COMMAND --help` anywhere among its arguments.
  const std::string usage = ecf::CommandUsage(command);
  // Every argument is checked, so `ecf table a.cds --help` prints the usage without reading a.cds;
  // for an unknown command the usage is empty, nothing matches, and the unknown-command message
  // below is reached.
  for (const std::string& arg : args) {
    if (!usage.empty() && (arg == "--help" || arg == "-h")) {
      std::cout << usage;
      return 0;
    }
  }
  // Each handler parses its own arguments and returns the exit status itself.
  if (command == "demo") return ecf::DemoCommand(args, std::cout, std::cerr);
  if (command == "run") return ecf::RunCommand(args, std::cout, std::cerr);
  if (command == "table") return ecf::TableCommand(args, std::cout, std::cerr);
  if (command == "serve") return ecf::ServeCommand(args, std::cout, std::cerr);
  if (command == "ops") return ecf::OpsCommand(args, std::cout, std::cerr);
  if (command == "documents") return ecf::DocumentsCommand(args, std::cout, std::cerr);
  std::cerr << "ecf: unknown command \"" << command << "\"\n" << kUsage;
  return 2;
}
