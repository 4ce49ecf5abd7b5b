/*
 * Implements the `ecf` subcommands ops, help, table, run and documents, and the usage text of
 * every command. Each command reads its own argument vector, writes results to `out` and
 * complaints to `err`, and returns the exit status; a command line it cannot take gets
 * CommandUsage's text and 2. `table` turns a data-packet file into a MemTable and prints it
 * through EncodeTable. `run` parses a scenario, hands it to RunScenario, prints each line it gets
 * back and tallies failed steps for a summary. `documents` lists the host's record store, with its
 * folder name passed through PathArg first.
 */
#include "host/commands.h"

#include <stdexcept>

#include "calls/json_codec.h"
#include "calls/operation_docs.h"
#include "host/operation_help.h"
#include "host/records.h"
#include "host/scenario.h"
#include "hostutil/files.h"
#include "platform/platform.h"
#include "runtime/host_error.h"
#include "runtime/memtable.h"

namespace ecf {
namespace {

// Command-line texts are UTF-8; paths inside are Windows-1252. A name that
// has no Windows-1252 spelling cannot reach the driver's files: refused
// rather than taken as another file ('?' in place of what is missing).
std::string PathArg(const std::string& utf8) {
  // FromJsonText gives the Windows-1252 form, and ToJsonText must turn it back into exactly the
  // argument; a name that lost a character in the conversion fails this comparison.
  std::string path = FromJsonText(utf8);
  if (ToJsonText(path) != utf8) {
    // The caller picks the status: TableCommand reports this refusal as 2, while
    // DocumentsCommand's std::exception handler reports it as 1.
    throw std::invalid_argument("the name \"" + utf8 +
                                "\" cannot be written in Windows-1252, the driver's encoding");
  }
  return path;
}

}  // namespace

std::string CommandUsage(const std::string& command) {
  if (command == "demo") {
    return "usage: ecf demo [--home DIR] [--interactive]\n"
           "  A business day on the simulated printer through the driver: start and loads,\n"
           "  sales, documents, the fiscal menu, readings and the Z; the tape as it prints.\n"
           "  --home DIR      keep the host folder (printer, tape, log, records) in DIR\n"
           "  --interactive   ask the operator's questions on the terminal\n";
  }
  if (command == "run") {
    return "usage: ecf run [--exit-zero] SCENARIO.json\n"
           "  Host calls from a scenario file, one JSON line per step, then a line with the\n"
           "  paths of the tape, the debug log, the host folder and the records.\n"
           "  {\"home\": DIR, \"clock\": \"2026-12-10T10:00:00\", \"printer\": {KEY: VALUE},\n"
           "   \"answers\": [true, false], \"steps\": [{\"call\": NAME, \"args\": [...]}]}\n"
           "  Every step is checked before any runs. A step during which the simulated\n"
           "  printer refused commands lists them, with the printer's reasons, in its\n"
           "  \"printer_refusals\". Exit status: 0 when every step ran; 1 when a step\n"
           "  raised an error, or the printer refused a command in a step that did not\n"
           "  succeed (answered false or nothing), a summary on the error output naming\n"
           "  the steps; 2 for a scenario that cannot run. Refusals an operation got past\n"
           "  (the start closes any document left open, which the printer refuses when\n"
           "  none is) do not count. --exit-zero: 0 in the cases of 1 too.\n";
  }
  if (command == "table") {
    return "usage: ecf table FILE [--save OTHER]\n"
           "  A data-packet file (binary or XML) as JSON; --save writes it again in the\n"
           "  format OTHER's extension names (.xml XML, otherwise binary).\n";
  }
  if (command == "documents") {
    return "usage: ecf documents HOME\n"
           "  The host's records of printed documents in the host folder HOME, one JSON line\n"
           "  each.\n";
  }
  if (command == "serve") {
    return "usage: ecf serve [--home DIR] [--port N] [--clock 2026-12-10T10:00:00]\n"
           "                 [--printer KEY=VALUE ...] [--token-file FILE]\n"
           "  The driver as a local JSON service on 127.0.0.1 (default port 8019), and a\n"
           "  page showing the paper tape. See the README for its requests.\n";
  }
  if (command == "ops") {
    return "usage: ecf ops [--markdown]\n"
           "  Every operation of the driver, grouped by family: its name, its arguments' kinds\n"
           "  and what it does. --markdown writes the reference of docs/operations.md.\n";
  }
  if (command == "help") {
    return "usage: ecf help OPERATION [--example]\n"
           "  One operation: its arguments (the elements of its arrays, the keys of its\n"
           "  bundles), its result and an example scenario that runs it after the till's\n"
           "  usual start. --example prints only that scenario, ready for `ecf run`.\n"
           "  `ecf ops` lists the operations; `ecf help COMMAND` shows a command's usage.\n";
  }
  // The empty text is the sign of an unknown command: main prints a usage for `--help` only when
  // this is not empty.
  return "";
}

int OpsCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  // Only two forms are taken, no argument or `--markdown` alone; `ecf ops --markdown --markdown`
  // or any other word is a usage error with status 2.
  if (args.empty()) {
    out << OperationsList();
    return 0;
  }
  if (args.size() == 1 && args[0] == "--markdown") {
    out << OperationsMarkdown();
    return 0;
  }
  err << CommandUsage("ops");
  return 2;
}

int HelpCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  // `--example` counts only as the second of exactly two arguments: `ecf help --example X` sets
  // args[1] to X, so example is false and the two-argument case prints the usage with status 2.
  const bool example = args.size() == 2 && args[1] == "--example";
  if (args.empty() || args.size() > 2 || (args.size() == 2 && !example)) {
    err << CommandUsage("help");
    return 2;
  }
  // A null answer means no documented operation has that name, so nothing goes to `out`.
  const OperationDoc* doc = FindOperationDoc(args[0]);
  if (doc == nullptr) {
    err << "ecf help: unknown operation \"" << args[0]
        << "\"; `ecf ops` lists the driver's operations\n";
    return 2;
  }
  out << (example ? ExampleScenarioText(*doc) : OperationHelp(*doc));
  return 0;
}

int TableCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::string file, save;
  // Each `--save` takes the next argument as the save path, and the first argument not starting
  // with "--" is the file; a second file, an unknown option or a `--save` with nothing after it is
  // a usage error. Example: `ecf table a.cds --save b.xml` gives file a.cds and save b.xml.
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--save" && i + 1 < args.size()) {
      save = args[++i];
    } else if (file.empty() && args[i].rfind("--", 0) != 0) {
      file = args[i];
    } else {
      err << CommandUsage("table");
      return 2;
    }
  }
  if (file.empty()) {
    err << CommandUsage("table");
    return 2;
  }
  try {
    // The file is read by the name the file system gives it.
    std::string packet;
    // A file that cannot be read ends with status 1 and the platform's last error text, before
    // anything is printed.
    if (!zel::platform::Native().ReadWholeFileByNativeName(file, &packet)) {
      err << "ecf table: cannot read " << file << ": " << zel::platform::Native().LastErrorText()
          << "\n";
      return 1;
    }
    // The save path is converted before loading, so a name with no Windows-1252 form stops the
    // command with status 2 before any JSON is printed.
    const std::string save_path = save.empty() ? std::string() : PathArg(save);
    zel::MemTable table;
    table.LoadFromString(packet);
    // The table is printed before it is saved, so its JSON is already on `out` when a save then
    // fails.
    out << EncodeTable(table).dump(2) << "\n";
    if (!save.empty()) zel::SaveTableToFile(table, save_path);
  } catch (const zel::HostError& e) {
    // ToJsonText turns the runtime's Windows-1252 message into UTF-8 for the terminal.
    err << "ecf table: " << file << ": " << ToJsonText(e.what()) << "\n";
    return 1;
  } catch (const std::invalid_argument& e) {
    err << "ecf table: " << e.what() << "\n";
    return 2;
  }
  return 0;
}

int RunCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  bool exit_zero = false;
  std::string file;
  // `--exit-zero` may appear anywhere and more than once. The first other argument is the scenario
  // file, and besides names not starting with "--", the bare "--" is also taken as one. A second
  // file or any other option is a usage error.
  for (const std::string& arg : args) {
    if (arg == "--exit-zero") {
      exit_zero = true;
    } else if (file.empty() && (arg.rfind("--", 0) != 0 || arg == "--")) {
      file = arg;
    } else {
      err << CommandUsage("run");
      return 2;
    }
  }
  if (file.empty()) {
    err << CommandUsage("run");
    return 2;
  }
  std::string text;
  // Unlike `ecf table`, an unreadable file here gives status 2, as for any scenario that cannot
  // run.
  if (!zel::platform::Native().ReadWholeFileByNativeName(file, &text)) {
    err << "ecf run: cannot read " << file << ": " << zel::platform::Native().LastErrorText()
        << "\n";
    return 2;
  }
  Json scenario;
  // Invalid JSON and a scenario that ParseScenario rejects both end with status 2 before any step
  // runs.
  try {
    scenario = ParseScenario(text);
  } catch (const Json::parse_error& e) {
    err << "ecf run: " << file << " is not valid JSON: " << e.what() << "\n";
    return 2;
  } catch (const ScenarioError& e) {
    err << "ecf run: " << file << ": " << e.what() << "\n";
    return 2;
  }
  // The steps that raised an error, and those during which the printer
  // refused commands, for the summary and the exit status.
  std::vector<std::string> raised;
  std::vector<std::string> refused;
  int steps = 0;
  try {
    // RunScenario calls this once per output line. Each line is printed and flushed at once, so a
    // reader following the output sees every step as it ends. Lines without "step", such as the
    // closing line of paths, are printed but not counted.
    RunScenario(scenario, [&](const Json& line) {
      out << line.dump() << "\n" << std::flush;
      if (!line.contains("step")) return;
      ++steps;
      // The summary prefix, e.g. `step 3 (FechaCupom): `: dump() of the number gives 3, and a
      // missing call gives empty parentheses.
      const std::string step =
          "step " + line["step"].dump() + " (" + line.value("call", std::string()) + "): ";
      if (line.contains("exception")) {
        raised.push_back(step + line["exception"].get<std::string>());
      }
      // Refusals count when the operation did not succeed: one that answered
      // true or a value got past them (the start's closing of documents
      // left open is refused whenever none is, and never looked at).
      const Json result = line.value("result", Json());
      // A step succeeded when it raised nothing and its result is neither null nor false: true or
      // a number counts, while false, null or a missing result does not.
      const bool succeeded = !line.contains("exception") && !result.is_null() && result != false;
      if (line.contains("printer_refusals") && !succeeded) {
        std::string reasons;
        // Each refusal becomes `command: reason`, joined with "; ", so two refusals read `A: r1;
        // B: r2`.
        for (const Json& refusal : line["printer_refusals"]) {
          reasons += (reasons.empty() ? "" : "; ") + refusal.value("command", std::string()) +
                     ": " + refusal.value("reason", std::string());
        }
        refused.push_back(step + reasons);
      }
    });
  } catch (const ScenarioError& e) {
    err << "ecf run: " << e.what() << "\n";
    return 2;
  } catch (const std::exception& e) {
    err << "ecf run: " << e.what() << "\n";
    return 1;
  }
  if (raised.empty() && refused.empty()) return 0;
  if (!raised.empty()) {
    // Each list is counted against the step lines seen, e.g. `1 of 12 steps raised an error:`.
    err << "ecf run: " << raised.size() << " of " << steps << " steps raised an error:\n";
    for (const std::string& step : raised) err << "  " << step << "\n";
  }
  if (!refused.empty()) {
    err << "ecf run: in " << refused.size() << " of " << steps
        << " steps the printer refused commands and the step did not succeed:\n";
    for (const std::string& step : refused) err << "  " << step << "\n";
  }
  // `--exit-zero` changes only the status; the summary has already gone to `err`.
  return exit_zero ? 0 : 1;
}

int DocumentsCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  // HOME is required: no argument, or more than one, is a usage error with status 2.
  if (args.size() != 1) {
    err << CommandUsage("documents");
    return 2;
  }
  try {
    // Here PathArg's refusal lands in the std::exception handler below, so it ends with 1 rather
    // than 2.
    const std::string home = PathArg(args[0]);
    // Only shown, never made: a folder without records (a typing error, a
    // host that never ran there) is said to be so and left as it is.
    if (!zel::platform::Native().DirectoryExists(home)) {
      err << "ecf documents: no such folder: " << args[0] << "\n";
      return 1;
    }
    // The record store's file must exist as well; the message names its path, converted to UTF-8
    // by ToJsonText.
    if (!zel::platform::Native().FileExists(RecordStorePath(home))) {
      err << "ecf documents: no host records in " << args[0] << " (no "
          << ToJsonText(RecordStorePath(home)) << ")\n";
      return 1;
    }
    RecordStore store(RecordStorePath(home), RecordStore::Mode::kReadExisting);
    for (const auto& r : store.All()) {
      // One JSON object per record, under short keys: receipt_number as "coo", non_fiscal_ops as
      // "gnf", report_counter as "grg", slip_counter as "cdc", and doc_type and doc_key as "type"
      // and "key".
      Json line = {{"id", r.id},
                   {"service", r.service},
                   {"type", r.doc_type},
                   {"key", r.doc_key},
                   {"coo", r.receipt_number},
                   {"gnf", r.non_fiscal_ops},
                   {"grg", r.report_counter},
                   {"cdc", r.slip_counter},
                   {"extra", r.extra},
                   {"recorded_at", r.recorded_at},
                   {"movement_date", r.movement_date}};
      out << line.dump() << "\n";
    }
  } catch (const std::exception& e) {
    err << "ecf documents: " << e.what() << "\n";
    return 1;
  }
  return 0;
}

}  // namespace ecf
