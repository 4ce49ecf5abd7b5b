/*
 * Validates and runs scenario steps. ParseScenario parses text under a nesting limit whose message
 * names the offending step, and ParseRequest accepts a single step, a bare list, or {"steps",
 * "answers"}, checking every step before any runs. CallStep then runs one step through
 * FindOperation. Both checking and calling go through CallOf, so the shape and depth rules also
 * hold for requests built in code rather than read from files. CallError and EncodingError become
 * a ScenarioError prefixed "step N (Call):", while a zel::HostError is recorded in the step's line
 * instead of stopping.
 */
#include "calls/step.h"

#include "calls/operations.h"
#include "runtime/host_error.h"

namespace ecf {
namespace {

std::string TooDeep(const std::string& where) {
  return where + ": nested deeper than " + std::to_string(kMaxScenarioDepth) + " levels";
}

std::string Where(int number) { return "step " + std::to_string(number); }

// The step's shape: an object with "call" (a text) and, optionally, "args".
std::string CallOf(const Json& step, int number) {
  // A request built elsewhere than from a file is measured here, before
  // anything decodes (and so recurses into) it.
  if (NestingDepth(step) > kMaxScenarioDepth - 2) throw ScenarioError(TooDeep(Where(number)));
  if (!step.is_object() || !step.contains("call") || !step["call"].is_string()) {
    throw ScenarioError(Where(number) + ": a step needs \"call\": \"OperationName\"");
  }
  CheckKeys(step, {"call", "args"}, Where(number));
  return step["call"].get<std::string>();
}

}  // namespace

// Measures the deepest bracket nesting by a plain character scan, ignoring brackets inside strings
// and after a backslash; for {"a":[1,"]"]} the depth goes 1, 2, back to 1 and 0, giving 2. The
// text is not validated, so unbalanced input still yields a number.
int JsonDepth(const std::string& text) {
  int depth = 0, deepest = 0;
  bool in_string = false, escaped = false;
  for (char c : text) {
    if (in_string) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > deepest) deepest = depth;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return deepest;
}

Json ParseScenario(const std::string& text) {
  // The parser reports each object or array as it starts, at the depth of
  // its parent; the elements of the top-level "steps" array start at depth
  // 2, which counts the steps for the message.
  bool in_steps = false;
  int step = 0;
  auto check = [&](int depth, Json::parse_event_t event, Json& parsed) {
    using Event = Json::parse_event_t;
    // A later top-level key turns in_steps off again, so only the elements of the top-level
    // "steps" array are counted.
    if (event == Event::key && depth == 1) in_steps = parsed == "steps";
    bool starts = event == Event::object_start || event == Event::array_start;
    if (in_steps && depth == 2 && (starts || event == Event::value)) ++step;
    // The container is refused as soon as it starts, so nothing deeper is ever parsed.
    if (starts && depth >= kMaxScenarioDepth) {
      throw ScenarioError(TooDeep(in_steps && step > 0 ? Where(step) : "the scenario"));
    }
    return true;
  };
  return Json::parse(text, check);
}

void CheckKeys(const Json& object, std::initializer_list<const char*> known,
               const std::string& where) {
  for (const auto& [key, value] : object.items()) {
    bool found = false;
    for (const char* k : known) found = found || key == k;
    if (!found) {
      std::string list;
      for (const char* k : known) list += std::string(list.empty() ? "" : ", ") + "\"" + k + "\"";
      throw ScenarioError(where + ": unknown key \"" + key + "\" (known: " + list + ")");
    }
  }
}

std::deque<bool> AnswersOf(const Json& scenario) {
  std::deque<bool> answers;
  // A missing "answers" gives an empty queue; if present, it must be an array holding only
  // booleans.
  if (!scenario.contains("answers")) return answers;
  if (!scenario["answers"].is_array()) throw ScenarioError("\"answers\" must be an array");
  for (const auto& a : scenario["answers"]) {
    if (!a.is_boolean()) throw ScenarioError("\"answers\" must hold true or false");
    answers.push_back(a.get<bool>());
  }
  return answers;
}

void CheckStep(const Json& step, int number) {
  const std::string call = CallOf(step, number);
  // The name is looked up here so an unknown operation is raised with the true flag, the same flag
  // CallStep passes for unknown names.
  if (Operations().count(call) == 0) {
    throw ScenarioError(Where(number) + " (" + call + "): unknown operation \"" + call + "\"",
                        true);
  }
  try {
    // A step without "args" is checked as an empty array, the same default CallStep uses.
    FindOperation(call).check(step.contains("args") ? step["args"] : Json::array());
  } catch (const CallError& e) {
    throw ScenarioError(Where(number) + " (" + call + "): " + e.what());
  } catch (const EncodingError& e) {
    throw ScenarioError(Where(number) + " (" + call + "): " + e.what());
  }
}

Request ParseRequest(const Json& request) {
  Request parsed;
  if (request.is_object() && request.contains("call")) {
    // One step may carry the answers to its own questions.
    parsed.single = true;
    // "answers" is removed from the copy because CallOf accepts only "call" and "args" as keys.
    Json step = request;
    step.erase("answers");
    parsed.steps.push_back(std::move(step));
    parsed.answers = AnswersOf(request);
  } else if (request.is_array()) {
    // A bare list of steps carries no answers.
    parsed.steps = request;
  } else if (request.is_object() && request.contains("steps") && request["steps"].is_array()) {
    CheckKeys(request, {"steps", "answers"}, "the request");
    parsed.steps = request["steps"];
    parsed.answers = AnswersOf(request);
  } else {
    throw ScenarioError(
        "expected a step {\"call\": ..., \"args\": [...]}, a list of steps, or "
        "{\"steps\": [...]}");
  }
  int number = 0;
  // Steps are numbered from 1, and all of them are checked before ParseRequest returns, so a bad
  // later step stops the whole request.
  for (const auto& step : parsed.steps) CheckStep(step, ++number);
  return parsed;
}

Json DialogsJson(const std::vector<Dialog>& dialogs) {
  Json list = Json::array();
  for (const auto& d : dialogs) {
    list.push_back({{"text", ToJsonText(d.text)},
                    {"kind", d.kind},
                    {"question", d.question},
                    {"answer", d.answer}});
  }
  return list;
}

Json CallStep(const Json& step, int number) {
  const std::string call = CallOf(step, number);
  const Json args = step.contains("args") ? step["args"] : Json::array();
  Json line = {{"step", number}, {"call", call}};
  try {
    const Operation& operation = FindOperation(call);
    if (operation.needs_printer && !DriverStarted()) {
      // The arguments are checked first, so a malformed call reports its argument error rather
      // than the not-started exception.
      operation.check(args);
      // The driver calls its entry points without checking them; a host
      // that calls it before a successful start gets an access violation.
      // Reported as the exception a host would catch, not a crash.
      throw zel::HostError(
          "Access violation: the driver is not started (call StartImpFiscal first)");
    }
    const CallOutcome outcome = operation.invoke(args);
    line["result"] = outcome.result;
    line["args"] = outcome.args;
  } catch (const CallError& e) {
    // The flag is true only when the name is not a known operation.
    throw ScenarioError(Where(number) + " (" + call + "): " + e.what(),
                        Operations().count(call) == 0);
  } catch (const EncodingError& e) {
    throw ScenarioError(Where(number) + " (" + call + "): " + e.what());
  } catch (const zel::HostError& e) {
    // After a host exception there is no result, and the arguments are reported exactly as they
    // were sent.
    line["result"] = nullptr;
    line["args"] = args;
    line["exception"] = ToJsonText(e.what());
  }
  return line;
}

}  // namespace ecf
