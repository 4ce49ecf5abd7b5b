// ecf demo: a business day on the simulated printer, as a till operator
// would see it, step by step, then the paper tape.
#include "host/demo.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <optional>

#include "calls/json_codec.h"
#include "demo_scenario.h"
#include "host/commands.h"
#include "host/scenario.h"
#include "platform/platform.h"
#include "runtime/win1252.h"

namespace ecf {
namespace {

// True when `count` characters starting at `from` are all ASCII digits. A range that runs past the
// end gives false instead of a read out of bounds, so callers can test fixed positions without
// checking the length first.
bool AllDigits(const std::string& text, size_t from, size_t count) {
  if (from + count > text.size()) return false;
  return std::all_of(text.begin() + static_cast<std::ptrdiff_t>(from),
                     text.begin() + static_cast<std::ptrdiff_t>(from + count),
                     [](char c) { return c >= '0' && c <= '9'; });
}

// Every call here follows an AllDigits check of the same range of at most four characters, so
// std::stoi always gets a plain number.
int Number(const std::string& text, size_t from, size_t count) {
  return std::stoi(text.substr(from, count));
}

// The date `days` after year/month/day, or nothing when that is no date.
std::optional<zel::TDateTime> Moved(int year, int month, int day, int days) {
  zel::TDateTime date = 0;
  // An impossible date such as 31/02/2026 gives nothing, and the text it came from is kept
  // unchanged.
  if (!zel::TryEncodeDate(year, month, day, date)) return std::nullopt;
  return zel::IncDay(date, days);
}

// `text` moved by `days` when it is a date "dd/mm/yyyy" or begins with an ISO
// date "yyyy-mm-ddT"; nothing for any other text.
std::optional<std::string> MovedDateText(const std::string& text, int days) {
  char buffer[16];
  int year = 0, month = 0, day = 0;
  // Read as day, month and year, then handed to Moved in year-month-day order: "01/12/2026" moved
  // by 3 becomes "04/12/2026".
  if (text.size() == 10 && text[2] == '/' && text[5] == '/' && AllDigits(text, 0, 2) &&
      AllDigits(text, 3, 2) && AllDigits(text, 6, 4)) {
    const auto moved = Moved(Number(text, 6, 4), Number(text, 3, 2), Number(text, 0, 2), days);
    if (!moved) return std::nullopt;
    zel::DecodeDate(*moved, year, month, day);
    std::snprintf(buffer, sizeof buffer, "%02d/%02d/%04d", day, month, year);
    return std::string(buffer);
  }
  // Only the date and its 'T' are checked, and everything from the 'T' on is copied back
  // unchanged: "2026-12-10T10:00:00" moved by -1 becomes "2026-12-09T10:00:00".
  if (text.size() > 10 && text[4] == '-' && text[7] == '-' && text[10] == 'T' &&
      AllDigits(text, 0, 4) && AllDigits(text, 5, 2) && AllDigits(text, 8, 2)) {
    const auto moved = Moved(Number(text, 0, 4), Number(text, 5, 2), Number(text, 8, 2), days);
    if (!moved) return std::nullopt;
    zel::DecodeDate(*moved, year, month, day);
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", year, month, day);
    return std::string(buffer) + text.substr(10);
  }
  return std::nullopt;
}

// Walks arrays and objects to any depth and rewrites each string value that MovedDateText accepts;
// object keys are never changed.
void MoveDates(Json& value, int days) {
  if (value.is_string()) {
    if (auto moved = MovedDateText(value.get<std::string>(), days)) value = *moved;
  } else if (value.is_structured()) {
    for (auto& item : value) MoveDates(item, days);
  }
}

// Operations whose false is an ordinary answer, not a failure, and what it
// means.
const char* MeaningOfFalse(const std::string& call) {
  if (call == "GeraReciboSangria") return "it answers true only when the till is opened again";
  return nullptr;
}

// Takes the first of "text", "message" and "reason" that holds a string, else the whole item as
// JSON: a refusal {"command": "X", "reason": "Y"} gives only "Y".
std::string TextOf(const Json& item) {
  if (item.is_string()) return item.get<std::string>();
  for (const char* key : {"text", "message", "reason"}) {
    if (item.is_object() && item.contains(key) && item[key].is_string()) {
      return item[key].get<std::string>();
    }
  }
  return item.dump();
}

// The last reduction's figures from its result array (indexes fixed by the
// host interface) and its tax table.
void PrintLastReduction(const Json& arg, std::ostream& out) {
  // Figures are printed only for an array of more than 48 elements, since index 48 is the highest
  // read, and only when its first element is not the empty text; any other array prints nothing.
  if (IsTagged(arg, "array") && arg["array"].size() > 48 && arg["array"][0] != Json("")) {
    const Json& e = arg["array"];
    const auto text = [&](size_t i) {
      return e[i].is_string() ? e[i].get<std::string>() : e[i].dump();
    };
    // The movement date may come tagged as {"date": ...}, and its first ten characters are the
    // yyyy-mm-dd part.
    out << "      CRZ " << text(0) << "  COO " << text(13) << "  movimento "
        << (IsTagged(e[3], "date") ? e[3]["date"].get<std::string>().substr(0, 10) : text(3))
        << "\n      venda bruta " << text(47) << "  venda liquida " << text(48) << "  GT "
        << text(25) << "\n      descontos " << text(33) << "  cancelamentos " << text(37)
        << "  acrescimos " << text(35) << "\n";
  } else if (IsTagged(arg, "table")) {
    for (const auto& row : arg["table"]["rows"]) {
      // Fields in the stored order: CDALIQIMPFIS, VRALIQIMPFIS, VRIMPOSTO, VRVENDIDO.
      out << "      aliquota " << row[0].get<std::string>() << " " << row[1].get<std::string>()
          << "%: vendido " << row[3].get<std::string>() << "  imposto " << row[2].get<std::string>()
          << "\n";
    }
  }
}

// One step as a line: number, operation, result, and the outputs worth
// reading (texts the operation filled in, bundles it wrote back).
void PrintStep(const Json& line, std::ostream& out) {
  const int number = line["step"].get<int>();
  const std::string call = line["call"].get<std::string>();
  // Numbers under 10 get a leading space, so the dots after "9." and "10." line up.
  out << (number < 10 ? " " : "") << number << ". " << call;
  // Dots fill the name out to 28 columns; a name of 28 characters or more gets none.
  for (size_t i = call.size(); i < 28; ++i) out << '.';
  if (line.contains("exception")) {
    out << " exception: " << line["exception"].get<std::string>() << "\n";
  } else {
    // A null result, from an operation that has none, is shown as "done".
    out << " " << (line["result"].is_null() ? std::string("done") : line["result"].dump()) << "\n";
  }
  for (const auto& arg : line["args"]) {
    if (IsTagged(arg, "params")) {
      for (const auto& [key, value] : arg["params"].items()) {
        // Only these keys are shown, and only when they hold something other than null or the
        // empty text.
        if (key == "CUPNR" || key == "CONTCUPOM" || key == "MENSAGEMTAA" || key == "SERIEIMP" ||
            key == "NRCAIXA" || key == "DTMOVIMENTO") {
          if (!value.is_null() && value != Json(""))
            out << "      " << key << " = " << value.dump() << "\n";
        }
      }
    } else if (IsTagged(arg, "array") && call == "FechaCupom" && arg["array"].size() == 4) {
      out << "      result = " << arg.dump() << "\n";
    } else if (call == "DadosUltimaRedZ") {
      PrintLastReduction(arg, out);
    }
  }
  for (const auto& dialog : line["dialogs"]) {
    // A dialog without "question" counts as a message, and a question without "answer" counts as
    // answered no.
    if (dialog.value("question", false)) {
      out << "      [question] " << dialog["text"].get<std::string>() << " -> "
          << (dialog.value("answer", false) ? "yes" : "no") << "\n";
    } else {
      out << "      [dialog] " << dialog["text"].get<std::string>() << "\n";
    }
  }
  // A false answer never stands alone: the reason follows it.
  if (line.contains("result") && line["result"] == Json(false)) {
    out << "      why false: " << WhyFalse(line) << "\n";
  }
}

}  // namespace

// Takes the scenario by value, so the caller's copy is left as it is, and returns the moved copy.
Json MoveDemoToDay(Json scenario, zel::TDateTime day) {
  const zel::TDateTime sample = zel::EncodeDate(kDemoSampleYear, kDemoSampleMonth, kDemoSampleDay);
  // DateOf drops the time of day, and llround absorbs any fraction in the difference: a day of
  // 2026-12-13 14:30 gives 13 minus 10, so days is 3.
  const int days = static_cast<int>(std::llround(zel::DateOf(day) - sample));
  if (days != 0) MoveDates(scenario, days);
  return scenario;
}

// Parses the built-in text on each call, so every run starts from a fresh scenario.
Json DemoScenario(zel::TDateTime day) { return MoveDemoToDay(Json::parse(kDemoScenario), day); }

std::string WhyFalse(const Json& line) {
  std::string why;
  // A refusals entry that is empty or not an array counts as none, and the dialogs are looked at
  // instead.
  if (line.contains("printer_refusals") && line["printer_refusals"].is_array() &&
      !line["printer_refusals"].empty()) {
    why = "the printer refused:";
    for (const auto& refusal : line["printer_refusals"]) why += " " + TextOf(refusal);
  }
  // A line without dialogs reads as an empty list, so both loops below just find nothing.
  const Json dialogs = line.contains("dialogs") ? line["dialogs"] : Json::array();
  if (why.empty()) {
    for (const auto& dialog : dialogs) {
      if (dialog.value("question", false) && !dialog.value("answer", false)) {
        why = "the operator answered no to \"" + dialog.value("text", std::string()) + "\"";
        break;
      }
    }
  }
  if (why.empty()) {
    // Goes backwards, so the driver's last message is the one quoted.
    for (auto it = dialogs.rbegin(); it != dialogs.rend(); ++it) {
      if (!it->value("question", false)) {
        why = "the driver said \"" + it->value("text", std::string()) + "\"";
        break;
      }
    }
  }
  if (why.empty()) why = "the driver showed no message; the debug log has the printer's answers";
  const std::string call = line.value("call", std::string());
  // The meaning is added after whichever reason was found, the debug-log pointer included.
  if (const char* meaning = MeaningOfFalse(call)) why += " (" + std::string(meaning) + ")";
  return why;
}

int DemoCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  // The day the demo runs on is the day it makes: its sample day's dates
  // move to today, so the fiscal-menu readings cover the sale just made.
  Json scenario = DemoScenario(zel::platform::Native().Now());
  bool interactive = false;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--home" && i + 1 < args.size()) {
      // The folder is stored in the scenario as typed (UTF-8); only the file reads below convert
      // it.
      scenario["home"] = args[++i];
    } else if (args[i] == "--interactive") {
      interactive = true;
    } else {
      err << CommandUsage("demo");
      return 2;
    }
  }
  // A host folder used again keeps its tape: show only what this run printed.
  size_t printed_before = 0;
  if (scenario.contains("home")) {
    std::string earlier;
    const std::string home = FromJsonText(scenario["home"].get<std::string>());
    // A home without bobina.txt leaves the offset at 0, so the whole tape is shown.
    if (zel::platform::Native().ReadWholeFile(zel::platform::JoinPath(home, "bobina.txt"),
                                              &earlier)) {
      printed_before = earlier.size();
    }
  }
  out << "A business day on the simulated fiscal printer, through the driver.\n\n";
  Json paths;
  try {
    RunScenario(
        scenario,
        [&](const Json& line) {
          if (line.contains("step")) {
            PrintStep(line, out);
          } else {
            // The line without "step" holds the paths used below (tape, log, records, home); if
            // several come, the last one is kept.
            paths = line;
          }
        },
        interactive);
  } catch (const std::exception& e) {
    err << "ecf demo: " << e.what() << "\n";
    return 1;
  }
  std::string tape;
  zel::platform::Native().ReadWholeFile(FromJsonText(paths["tape"].get<std::string>()), &tape);
  // std::min keeps substr's offset inside the tape: substr throws std::out_of_range when the
  // offset passes the end, as it would if the tape read back shorter than before.
  out << "\n---- paper tape (" << paths["tape"].get<std::string>() << ") ----\n"
      << tape.substr(std::min(printed_before, tape.size())) << "---- end of tape ----\n\n"
      << "debug log:    " << paths["log"].get<std::string>() << "\n"
      << "host records: " << paths["records"].get<std::string>() << "  (ecf documents "
      << paths["home"].get<std::string>() << ")\n"
      << "host folder:  " << paths["home"].get<std::string>() << "\n"
      << "fiscal menu:  " << paths["home"].get<std::string>()
      << "/Dados/MenuFiscal (signed reading LMFS_*.txt, MFD text *.MFD.txt, Ato_Cotepe.txt)\n"
      << "              " << paths["home"].get<std::string>()
      << "/MenuFiscal (MFD mirror Espelho_MFD_*.txt)\n";
  return 0;
}

}  // namespace ecf
