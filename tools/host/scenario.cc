/*
 * Runs an `ecf run` scenario against a HostSession and hands one JSON line per step to a sink.
 * OptionsOf turns the scenario's home, clock and printer keys into SessionOptions, refusing values
 * the driver cannot take. RunScenario checks the scenario's keys and every step before the session
 * exists, then runs the steps in order through RunStep and ends with a line of paths. RunStep
 * drains the printer's refusals before and after the call, so a line carries only its own step's,
 * and flushes pending records once the call is done.
 */
#include "host/scenario.h"

#include "host/session.h"

namespace ecf {
namespace {

SessionOptions OptionsOf(const Json& scenario) {
  SessionOptions options;
  if (scenario.contains("home")) {
    if (!scenario["home"].is_string()) throw ScenarioError("\"home\" must be a text");
    const std::string home = scenario["home"].get<std::string>();
    options.home = FromJsonText(home);
    // Converting the folder name and back must give the same text; any difference means the name
    // cannot be written in Windows-1252.
    if (ToJsonText(options.home) != home) {
      throw ScenarioError("\"home\": the folder name \"" + home +
                          "\" cannot be written in Windows-1252, the driver's encoding");
    }
  }
  if (scenario.contains("clock")) {
    if (!scenario["clock"].is_string()) throw ScenarioError("\"clock\" must be a text");
    // An EncodingError from the date parser is rethrown as a ScenarioError naming the clock key.
    try {
      options.clock = ParseIsoDateTime(scenario["clock"].get<std::string>());
    } catch (const EncodingError& e) {
      throw ScenarioError(std::string("clock: ") + e.what());
    }
  }
  if (scenario.contains("printer")) {
    if (!scenario["printer"].is_object()) throw ScenarioError("\"printer\" must be an object");
    for (const auto& [key, value] : scenario["printer"].items()) {
      if (value.is_string()) {
        options.printer[key] = FromJsonText(value.get<std::string>());
      } else if (value.is_number() || value.is_boolean()) {
        // Booleans become "1" or "0" and numbers their JSON text, so 3 gives "3" and 2.5 gives
        // "2.5".
        options.printer[key] = value.is_boolean() ? (value.get<bool>() ? "1" : "0") : value.dump();
      } else {
        throw ScenarioError("printer key " + key + ": the value must be a text or a number");
      }
    }
  }
  return options;
}

}  // namespace

Json RunStep(HostSession& session, const Json& step, int number) {
  // Only what the printer refuses during this step belongs to its line.
  session.TakePrinterRefusals();
  // Every line gets "dialogs", even an empty one, while "printer_refusals" and "record_errors"
  // appear only when there are some.
  Json line = CallStep(step, number);
  line["dialogs"] = DialogsJson(session.TakeDialogs());
  Json refusals = session.TakePrinterRefusals();
  if (!refusals.empty()) line["printer_refusals"] = std::move(refusals);
  // The document is finished: records that could not be written during it
  // are written now, or reported.
  const std::vector<std::string> record_errors = session.FlushRecords();
  if (!record_errors.empty()) {
    Json errors = Json::array();
    for (const std::string& error : record_errors) errors.push_back(ToJsonText(error));
    line["record_errors"] = errors;
  }
  return line;
}

void RunScenario(const Json& scenario, const StepSink& sink, bool interactive) {
  if (!scenario.is_object()) throw ScenarioError("a scenario must be a JSON object");
  if (!scenario.contains("steps") || !scenario["steps"].is_array()) {
    throw ScenarioError("a scenario needs \"steps\": [...]");
  }
  // Only these five keys are allowed, and "steps" has already been checked as an array.
  CheckKeys(scenario, {"home", "clock", "printer", "answers", "steps"}, "the scenario");
  SessionOptions options = OptionsOf(scenario);
  // The interactive flag is always taken from the caller, whatever the scenario holds.
  options.interactive = interactive;
  // Every step is checked before any runs: a malformed step never leaves
  // the printer half-way through a document.
  int checked = 0;
  for (const auto& step : scenario["steps"]) CheckStep(step, ++checked);
  // The session, and with it the printer, is created only after every check has passed.
  HostSession session(options);
  // The answers are set before the first step, so the first dialog already finds them.
  session.SetAnswers(AnswersOf(scenario));

  int number = 0;
  // Numbering starts at 1, the same numbering the checks used, so a check error and an output line
  // name the same step.
  for (const auto& step : scenario["steps"]) sink(RunStep(session, step, ++number));
  // The paths line comes after all steps; the records path is derived from the session's home, as
  // RecordStorePath builds it.
  Json paths = {{"tape", ToJsonText(session.TapePath())},
                {"log", ToJsonText(session.LogPath())},
                {"home", ToJsonText(session.home())},
                {"records", ToJsonText(RecordStorePath(session.home()))}};
  sink(paths);
}

void RunScenario(const Json& scenario, std::ostream& out) {
  // Each line is flushed as it is written, so a reader sees every step as soon as it finishes.
  RunScenario(scenario, [&out](const Json& line) { out << line.dump() << "\n" << std::flush; });
}

}  // namespace ecf
