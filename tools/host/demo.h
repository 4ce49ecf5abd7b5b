// `ecf demo`'s business day: the scenario it runs and how it explains its
// steps. DemoCommand itself is declared with the other commands (commands.h).
#pragma once

#include <string>

#include "calls/json_codec.h"
#include "runtime/datetime.h"

namespace ecf {

// tools/scenarios/demo.json is an ordinary scenario written for one sample
// day, 10/12/2026: its dates (the cash movements' times, the closing's date,
// the fiscal-menu ranges) are that day's, so `ecf run` runs it as it stands
// with "clock": "2026-12-10T...". `ecf demo` runs it on today's clock and
// first moves every date in it to today (MoveDemoToDay), so the readings and
// files of the fiscal menu cover the day the demo has just made.
inline constexpr int kDemoSampleYear = 2026;
inline constexpr int kDemoSampleMonth = 12;
inline constexpr int kDemoSampleDay = 10;

// `scenario` with every date in it moved by the days from the sample day to
// `day` (the time of day of `day` is not used): texts that are a date
// "dd/mm/yyyy" or an ISO date-time "yyyy-mm-ddThh:mm:ss" (in arguments,
// parameter bundles, arrays, table rows and {"date": ...} values). Every
// other text is kept as it is. A range of the sample month (01/12/2026 to
// 10/12/2026) becomes the ten days ending on `day`.
Json MoveDemoToDay(Json scenario, zel::TDateTime day);

// The demo's scenario (built into the program) moved to `day`.
Json DemoScenario(zel::TDateTime day);

// Why a step answered false, in one short sentence for the operator (UTF-8),
// from the step's output line: the printer's refusals when the line lists
// them ("printer_refusals"), else the first question the operator answered
// no, else the driver's last message, else a pointer to the debug log.
// Operations for which false is an ordinary answer say what it means.
std::string WhyFalse(const Json& line);

}  // namespace ecf
