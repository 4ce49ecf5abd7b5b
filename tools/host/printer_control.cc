/*
 * Binds the simulated printer's control entry point out of the vendor library and turns its text
 * answers into JSON. The constructor opens the library through the platform and looks the entry
 * point up, and the destructor closes it. Run hands a command to that entry point and converts the
 * answer with ToJsonText. TakeRefusals runs "refusals" and passes the answer to ParseRefusalsText.
 * ParseStateText reads a "state" answer line by line, choosing each line's meaning by its first
 * word. ParseFaultCommands accepts a JSON or plain-text body, and the small splitters above the
 * class serve all of them.
 */
#include "host/printer_control.h"

#include <cstdlib>
#include <sstream>

#include "host/service.h"

namespace ecf {
namespace {

// Splits on '\n' and strips a trailing '\r', so CRLF and LF answers give the same lines; a last
// line without a newline is still kept, and empty text gives no lines.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  std::istringstream in(text);
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// Splits on any run of whitespace; a blank line gives an empty vector, which ParseStateText skips.
std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream in(line);
  std::string word;
  while (in >> word) words.push_back(word);
  return words;
}

// Everything after the first single space, later spaces kept: "key a  b" gives "a  b"; a line with
// no space gives an empty text.
std::string RestAfterFirstWord(const std::string& line) {
  const size_t space = line.find(' ');
  return space == std::string::npos ? std::string() : line.substr(space + 1);
}

// "[Dinheiro] [Cartao Credito]" -> ["Dinheiro", "Cartao Credito"]; names may
// hold blanks, so the brackets delimit them.
Json Bracketed(const std::string& text) {
  Json names = Json::array();
  size_t at = 0;
  while ((at = text.find('[', at)) != std::string::npos) {
    const size_t end = text.find(']', at);
    // An unclosed '[' ends the scan, so it and anything after it are dropped; text outside
    // brackets is never read.
    if (end == std::string::npos) break;
    names.push_back(text.substr(at + 1, end - at - 1));
    at = end + 1;
  }
  return names;
}

}  // namespace

PrinterControl::PrinterControl(zel::platform::Platform& platform) : platform_(platform) {
  library_ = platform_.OpenLibrary("IBMFI32.dll");
  if (library_ != nullptr) {
    // If the library fails to open or lacks the symbol, control_ stays null, available() is false
    // and Run answers -1.
    control_ = reinterpret_cast<ControlFn>(platform_.LibrarySymbol(library_, "IBM_EMU_Control"));
  }
}

PrinterControl::~PrinterControl() {
  if (library_ != nullptr) platform_.CloseLibrary(library_);
}

int PrinterControl::Run(const std::string& command, std::string* answer) {
  answer->clear();
  if (control_ == nullptr) return -1;
  // The entry point is told one byte less than the buffer holds and the buffer starts zeroed, so
  // the answer always ends in '\0' even when the printer fills all 16383 bytes it was given.
  std::vector<char> buffer(16384, '\0');
  const int code =
      control_(command.c_str(), buffer.data(), static_cast<int32_t>(buffer.size() - 1));
  *answer = ToJsonText(buffer.data());
  return code;
}

Json PrinterControl::TakeRefusals() {
  std::string answer;
  // Any code but 1, including -1 when there is no entry point, is read as no refusals.
  if (Run("refusals", &answer) != 1) return Json::array();
  return ParseRefusalsText(answer);
}

Json ParseRefusalsText(const std::string& utf8) {
  Json refusals = Json::array();
  for (const std::string& line : Lines(utf8)) {
    const size_t tab = line.find('\t');
    // A line with no tab, or whose command would be empty, is skipped; the reason keeps any
    // further tabs. "IBM_FI_X<TAB>paper end" gives {"command": "IBM_FI_X", "reason": "paper end"}.
    if (tab == std::string::npos || tab == 0) continue;
    refusals.push_back({{"command", line.substr(0, tab)}, {"reason", line.substr(tab + 1)}});
  }
  return refusals;
}

Json ParseStateText(const std::string& utf8) {
  Json state = Json::object();
  Json counters = Json::object();
  Json totals = Json::object();
  // The faults start at these defaults, so a state text with no power, paper or clock-skew line
  // still reports all three; such lines override them.
  Json faults = {{"power", "on"}, {"paper", "normal"}, {"clock_skew", 0}};
  Json pending = Json::array();
  Json standing = Json::array();
  for (const std::string& line : Lines(utf8)) {
    const std::vector<std::string> w = Words(line);
    if (w.empty()) continue;
    const std::string& key = w[0];
    // Checked before the key, so a line naming the INI goes to standing whatever its first word
    // is.
    if (line.find("(IBMFI32.INI)") != std::string::npos) {
      standing.push_back(line);  // conditions set in the INI, not by a fault
    } else if (key == "printer") {
      state["printer"] = RestAfterFirstWord(line);
    } else if (key == "serial" && w.size() >= 6) {
      state["serial"] = w[1];
      state["ecf"] = w[3];
      state["firmware"] = w[5];
    } else if (key == "clock") {
      std::string clock = RestAfterFirstWord(line);
      // With no daylight-saving suffix dst is npos, and substr(0, npos) keeps the whole clock
      // text.
      const size_t dst = clock.find(" (daylight saving)");
      state["daylight_saving"] = dst != std::string::npos;
      state["clock"] = clock.substr(0, dst);
    } else if (key == "movement" && w.size() >= 4) {
      // A "-" becomes JSON null rather than the text "-".
      state["movement"] = w[1] == "-" ? Json(nullptr) : Json(w[1]);
      state["last_z"] = w[3] == "-" ? Json(nullptr) : Json(w[3]);
      state["z_pending"] = line.find(" z-pending") != std::string::npos;
      state["day_closed"] = line.find(" day-closed") != std::string::npos;
    } else if (key == "open" && w.size() >= 2) {
      state["open"] = w[1];
    } else if (key == "coo" || key == "crz") {
      // Read in pairs from word 0, so the line's own key is the first name: "coo 12 ccf 3" gives
      // counters coo "12" and ccf "3"; values stay texts and an odd last word is ignored.
      for (size_t i = 0; i + 1 < w.size(); i += 2) counters[w[i]] = w[i + 1];
    } else if (key == "gt") {
      for (size_t i = 0; i + 1 < w.size(); i += 2) totals[w[i]] = w[i + 1];
    } else if (key == "rates") {
      state["rates"] = RestAfterFirstWord(line);
    } else if (key == "forms") {
      state["forms"] = Bracketed(line);
    } else if (key == "totalizers") {
      state["totalizers"] = Bracketed(line);
    } else if ((key == "power" || key == "paper") && w.size() >= 2) {
      faults[key] = w[1];
    } else if (key == "clock-skew" && w.size() >= 2) {
      // atoi gives 0 for a value that is not a number.
      faults["clock_skew"] = std::atoi(w[1].c_str());
    } else if (key == "nak" || key == "fail" || key == "done-no-answer") {
      pending.push_back(line);
    }
  }
  // Added after the loop, so pending and standing are always present, as empty arrays when no line
  // matched.
  faults["pending"] = pending;
  faults["standing"] = standing;
  state["counters"] = counters;
  state["totals"] = totals;
  state["faults"] = faults;
  state["text"] = utf8;
  return state;
}

bool ParseFaultCommands(const std::string& body, std::vector<std::string>* commands,
                        std::string* error) {
  std::string trimmed = body;
  // Leading whitespace is trimmed only to tell JSON from text; the text branch still splits the
  // untrimmed body.
  trimmed.erase(0, trimmed.find_first_not_of(" \t\r\n"));
  if (!trimmed.empty() && (trimmed[0] == '{' || trimmed[0] == '[')) {
    // The depth is checked before parsing, so an over-nested body is refused without being parsed.
    if (JsonDepth(trimmed) > Service::kMaxJsonDepth) {
      *error = "the request is nested too deeply";
      return false;
    }
    // Parsing without exceptions: a malformed body comes back as a discarded value instead of
    // throwing.
    const Json json = Json::parse(trimmed, nullptr, false);
    if (json.is_discarded()) {
      *error = "the request is not valid JSON";
      return false;
    }
    // "commands" wins over "command"; a bare JSON array is taken as the list itself, and an object
    // with neither key fails the array check below.
    Json list = json.is_object() && json.contains("commands")  ? json["commands"]
                : json.is_object() && json.contains("command") ? Json::array({json["command"]})
                                                               : json;
    if (!list.is_array()) {
      *error = "expected {\"command\": \"...\"} or {\"commands\": [...]}";
      return false;
    }
    for (const auto& c : list) {
      if (!c.is_string()) {
        *error = "each command must be a text";
        return false;
      }
      commands->push_back(c.get<std::string>());
    }
  } else {
    std::string command;
    for (char c : body) {
      // Newlines and ';' both end a command, and '\r' is dropped wherever it appears.
      if (c == '\n' || c == ';') {
        commands->push_back(command);
        command.clear();
      } else if (c != '\r') {
        command += c;
      }
    }
    // The last piece is pushed even when empty; blank pieces are dropped in the next pass.
    commands->push_back(command);
  }
  std::vector<std::string> kept;
  for (auto& c : *commands) {
    // Spaces and tabs are trimmed from both ends and all-blank commands are dropped: "  paper end
    // ;; clear" gives ["paper end", "clear"].
    const size_t first = c.find_first_not_of(" \t");
    if (first == std::string::npos) continue;
    kept.push_back(c.substr(first, c.find_last_not_of(" \t") - first + 1));
  }
  commands->swap(kept);
  if (commands->empty()) {
    *error = "no command (e.g. \"paper end\", \"nak next\", \"clear\")";
    return false;
  }
  return true;
}

}  // namespace ecf
