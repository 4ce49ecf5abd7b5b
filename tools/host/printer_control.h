// The simulated printer's control texts, for `ecf serve` and `ecf run`: its
// state answer as JSON, fault commands out of a request body, and the
// commands it refused and why. The commands themselves are the printer's
// control grammar (emulator/README.md), passed on unchanged.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "calls/json_codec.h"
#include "platform/platform.h"

namespace ecf {

// The control entry point of the simulated printer (IBM_EMU_Control), in the
// vendor library the driver binds (IBMFI32.dll, opened once more through
// the same platform, so the same copy). Another vendor's library has none:
// then available() is false and nothing is asked.
class PrinterControl {
 public:
  explicit PrinterControl(zel::platform::Platform& platform);
  ~PrinterControl();
  PrinterControl(const PrinterControl&) = delete;
  PrinterControl& operator=(const PrinterControl&) = delete;

  bool available() const { return control_ != nullptr; }
  // Runs a control command; *answer is the printer's answer in UTF-8. The
  // printer's code (1 success), or -1 when there is no control entry point.
  int Run(const std::string& command, std::string* answer);
  // The commands the printer refused since the last look, oldest first, as
  // [{"command": "IBM_FI_...", "reason": "..."}]; empty when none was or
  // there is no control entry point.
  Json TakeRefusals();

 private:
  using ControlFn = int32_t (*)(const char*, char*, int32_t);
  zel::platform::Platform& platform_;
  zel::platform::LibraryHandle library_ = nullptr;
  ControlFn control_ = nullptr;
};

// The answer of the control command "refusals" (UTF-8; one "ENTRY<TAB>reason"
// line per refused command) as [{"command", "reason"}]; lines of another
// form are skipped.
Json ParseRefusalsText(const std::string& utf8);

// The answer of the control command "state" (UTF-8; one "key value ..." line
// per subject, as `ecf-printer state` shows it) as JSON: printer, serial,
// ecf, firmware, clock, daylight_saving, movement, last_z, z_pending,
// day_closed, open, counters {coo, ccf, ...}, totals {gt, gross}, rates,
// forms, totalizers, faults {power, paper, clock_skew, pending, standing},
// and the text itself.
Json ParseStateText(const std::string& utf8);

// Fault commands from a request body: JSON {"command": "..."} or
// {"commands": [...]}, else plain text, one command per line or ';'. Blank
// commands are dropped; false (and *error) when none is left or the JSON is
// malformed.
bool ParseFaultCommands(const std::string& body, std::vector<std::string>* commands,
                        std::string* error);

}  // namespace ecf
