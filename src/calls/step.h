// The encoding of calls shared by `ecf run`, `ecf serve` and the driver's C
// interface: a request (one step, a list of steps, or {"steps": [...],
// "answers": [...]}), the checks made before anything runs, and the output
// line of each step.
//
//   step:  {"call": "VendaItem", "args": [...]}
//   line:  {"step": 1, "call": "VendaItem", "result": ..., "args": [...],
//           "dialogs": [...]} and "exception" when a host-runtime exception
//          reached the host (the run goes on, as a host's would after
//          catching it).
#pragma once

#include <cstddef>
#include <deque>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

#include "calls/json_codec.h"

namespace ecf {

// A request or scenario that cannot run: malformed, an unknown operation, an
// argument of the wrong count or kind. The message names the step and the
// argument.
class ScenarioError : public std::runtime_error {
 public:
  explicit ScenarioError(const std::string& message, bool unknown_operation = false)
      : std::runtime_error(message), unknown_operation_(unknown_operation) {}
  // The step names an operation the driver does not export.
  bool unknown_operation() const { return unknown_operation_; }

 private:
  bool unknown_operation_;
};

// How deep a request may nest (objects and arrays, the request itself being
// level 1). A host value is never nested more than a few levels; the limit
// keeps a damaged or hostile request from exhausting the stack.
inline constexpr int kMaxScenarioDepth = 64;
// The largest request taken, in bytes.
inline constexpr size_t kMaxRequestBytes = 1 << 20;

// The nesting depth of a JSON text (brackets and braces outside strings), so
// that a hostile request is refused before the parser recurses into it.
int JsonDepth(const std::string& text);

// The text of a scenario file as JSON. Throws ScenarioError (naming the step
// when the nesting is inside one) when it nests deeper than
// kMaxScenarioDepth, and Json::parse_error when it is not JSON.
Json ParseScenario(const std::string& text);

// Refuses a key of `object` not in `known`: most likely a typing error
// ("clok") that would otherwise be ignored without a word.
void CheckKeys(const Json& object, std::initializer_list<const char*> known,
               const std::string& where);

// "answers" of a scenario or request: the operator's answers, in order.
std::deque<bool> AnswersOf(const Json& scenario);

// Refuses, as CallStep would, a malformed step (its keys, its nesting), an
// unknown operation or an argument of the wrong count or kind, without
// calling anything.
void CheckStep(const Json& step, int number);

// A request as `ecf serve` and the C interface take it: one step, a list of
// steps, or {"steps": [...], "answers": [...]}. Every step is checked
// (CheckStep) before the request is handed back.
struct Request {
  Json steps = Json::array();
  std::deque<bool> answers;
  bool single = false;  // one step: its line is the answer, not a list
};
Request ParseRequest(const Json& request);

// One dialog the driver showed the operator during a step.
struct Dialog {
  std::string text;  // Windows-1252
  int kind = 0;
  bool question = false;
  bool answer = false;
};
Json DialogsJson(const std::vector<Dialog>& dialogs);

// Calls the step and gives its line without "dialogs" (the caller adds them
// from its own host). A call that needs the printer before the driver was
// started is reported as the exception a host would catch. ScenarioError for
// a malformed step.
Json CallStep(const Json& step, int number);

}  // namespace ecf
