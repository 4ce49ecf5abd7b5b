// `ecf run`: a scenario of host calls against the driver, one JSON object
// per step on the output.
//
//   {"home": "...", "clock": "2026-12-10T10:00:00", "printer": {"Key": "value"},
//    "answers": [true, false],
//    "steps": [{"call": "StartImpFiscal", "args": [{"params": {...}}]}]}
//
// Each step prints {"step", "call", "result", "args", "dialogs"} and, when a
// host-runtime exception reached the host, "exception" (the run goes on, as a
// host's would after catching it); when the simulated printer refused
// commands during the step, "printer_refusals": [{"command": "IBM_FI_...",
// "reason": "..."}], in order, with the printer's own reason for each (the
// driver's message says only that a command was not executed); absent with
// another vendor's library. A last line gives the paths of the tape, the
// debug log, the host folder and the host's records.
#pragma once

#include <functional>
#include <ostream>

#include "calls/step.h"

namespace ecf {

class HostSession;

// Receives each step's line, then the closing line with the paths.
using StepSink = std::function<void(const Json& line)>;

// Runs `scenario`, handing each line to `sink`. Every step is checked first
// (its keys, its operation, its arguments' count and kinds; the scenario's
// own keys): ScenarioError, naming the step, before anything runs. With `interactive`, the operator's
// questions are asked on the terminal instead of answered from "answers".
void RunScenario(const Json& scenario, const StepSink& sink, bool interactive = false);
// The same, one JSON object per line on `out`.
void RunScenario(const Json& scenario, std::ostream& out);

// Calls the step in `session` and gives its output line, with the dialogs
// the session showed and the records it could not write.
Json RunStep(HostSession& session, const Json& step, int number);

}  // namespace ecf
