#include "host/operation_help.h"

#include <sstream>
#include <vector>

namespace ecf {
namespace {

// The families in the table's order, each with its operations.
std::vector<std::pair<std::string, std::vector<const OperationDoc*>>> ByFamily() {
  std::vector<std::pair<std::string, std::vector<const OperationDoc*>>> families;
  for (const OperationDoc& doc : OperationDocs()) {
    auto it = families.begin();
    while (it != families.end() && it->first != doc.family) ++it;
    if (it == families.end()) it = families.insert(families.end(), {doc.family, {}});
    it->second.push_back(&doc);
  }
  return families;
}

std::string Directed(const ArgDoc& arg) {
  return (arg.direction == "in" || arg.direction.empty() ? "" : arg.direction + " ") + arg.kind;
}

std::string Signature(const OperationDoc& doc) {
  std::string kinds;
  for (const ArgDoc& arg : doc.args) kinds += (kinds.empty() ? "" : ", ") + Directed(arg);
  return "(" + kinds + ")";
}

std::string Padded(const std::string& text, size_t width) {
  return text.size() >= width ? text + " " : text + std::string(width - text.size(), ' ');
}

// `text` in lines of at most `width` columns, each after `indent`; the
// text's own line breaks are kept. Columns are counted in bytes, which is
// close enough for the few accented letters.
std::string Wrapped(const std::string& text, const std::string& indent, size_t width = 78) {
  std::string out;
  std::istringstream paragraphs(text);
  std::string paragraph;
  while (std::getline(paragraphs, paragraph)) {
    std::istringstream words(paragraph);
    std::string word, line;
    bool any = false;
    while (words >> word) {
      if (!line.empty() && indent.size() + line.size() + 1 + word.size() > width) {
        out += indent + line + "\n";
        line.clear();
      }
      line += (line.empty() ? "" : " ") + word;
      any = true;
    }
    if (any) out += indent + line + "\n";
    if (!any) out += "\n";
  }
  return out;
}

// One element or key: `head` (its name and kind, in columns), then its
// meaning beside it, the meaning's further lines under the first.
std::string Item(const std::string& head, const std::string& meaning) {
  const std::string indent(head.size(), ' ');
  std::string text = Wrapped(meaning, indent);
  if (text.empty()) text = "\n";
  return head + text.substr(indent.size());
}

// A markdown table cell: no line breaks, no bars.
std::string Cell(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') {
      out += ' ';
    } else if (c == '|') {
      out += "\\|";
    } else {
      out += c;
    }
  }
  return out;
}

// A GitHub-style anchor of a heading.
std::string Anchor(const std::string& heading) {
  std::string out;
  for (char c : heading) {
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-') {
      out += c;
    } else if (c >= 'A' && c <= 'Z') {
      out += char(c - 'A' + 'a');
    } else if (c == ' ') {
      out += '-';
    }
  }
  return out;
}

// A value in one line, a blank after each ':' and ',' as people write it.
std::string Spaced(const Json& value) {
  if (value.is_object()) {
    std::string out;
    for (const auto& [key, item] : value.items()) {
      out += (out.empty() ? "" : ", ") + Json(key).dump() + ": " + Spaced(item);
    }
    return "{" + out + "}";
  }
  if (value.is_array()) {
    std::string out;
    for (const Json& item : value) out += (out.empty() ? "" : ", ") + Spaced(item);
    return "[" + out + "]";
  }
  return value.dump();
}

// The texts below are built in Windows-1252, as the table's own texts are,
// and given out in UTF-8; the steps' JSON is brought in accordingly.
std::string StepsText(const Json& steps) {
  std::string out = "[\n";
  for (size_t i = 0; i < steps.size(); ++i) {
    out += "  " + FromJsonText(Spaced(steps[i])) + (i + 1 < steps.size() ? ",\n" : "\n");
  }
  return out + "]";
}

std::string ScenarioText(const Json& steps) {
  std::string text = StepsText(steps);
  return "{\"steps\": " + text + "}\n";
}

}  // namespace

Json ExampleScenario(const OperationDoc& doc) {
  Json steps = Json::parse(kExampleSetUp);
  for (const Json& step : Json::parse(doc.example)) steps.push_back(step);
  return Json{{"steps", steps}};
}

std::string ExampleScenarioText(const OperationDoc& doc) {
  return ToJsonText(ScenarioText(ExampleScenario(doc)["steps"]));
}

std::string OperationsList() {
  size_t width = 0;
  for (const OperationDoc& doc : OperationDocs()) width = std::max(width, doc.name.size());
  std::string out;
  for (const auto& [family, docs] : ByFamily()) {
    out += (out.empty() ? "" : "\n") + family + "\n";
    for (const OperationDoc* doc : docs) {
      out += "  " + Padded(doc->name, width + 1) + Signature(*doc) + "  " + doc->summary + "\n";
    }
  }
  out += "\necf help OPERATION: its arguments, result and a scenario that runs it.\n";
  return ToJsonText(out);
}

std::string OperationHelp(const OperationDoc& doc) {
  std::string out = doc.name + Signature(doc) + "\n" + Wrapped(doc.summary, "  ");
  out += "  Family: " + doc.family + "\n";
  if (!doc.details.empty()) out += "\n" + Wrapped(doc.details, "  ");
  out += "\nArguments";
  if (doc.args.empty()) out += ": none";
  out += "\n";
  for (size_t i = 0; i < doc.args.size(); ++i) {
    const ArgDoc& arg = doc.args[i];
    out += "  " + std::to_string(i + 1) + ". " + arg.name + ": " + Directed(arg) + ", written " +
           KindWritten(arg.kind) + "\n";
    out += Wrapped(arg.meaning, "     ");
    if (!arg.elements.empty()) {
      out += "     Elements (" + std::to_string(arg.elements.size()) + ", by index):\n";
      for (const ElementDoc& e : arg.elements) {
        out += Item(
            "      " + Padded(std::to_string(e.index), 4) + Padded(e.name, 17) + Padded(e.kind, 9),
            e.meaning);
      }
    }
    if (!arg.keys.empty()) {
      out +=
          "     Keys" + std::string(arg.open_keys ? " (others are passed on unread)" : "") + ":\n";
      for (const KeyDoc& k : arg.keys) {
        out += Item("      " + Padded(k.key, 17) + Padded(k.kind, 9), k.meaning);
      }
    }
  }
  out += "\nResult:\n" + Wrapped(doc.result.empty() ? "none" : doc.result, "  ");
  out += "\nExample, after the till's usual start (ecf help " + doc.name +
         " --example > example.json; ecf run example.json):\n";
  out += ScenarioText(ExampleScenario(doc)["steps"]);
  return ToJsonText(out);
}

std::string OperationsMarkdown() {
  std::string out =
      "<!-- Generated from the driver's table of operations by `ecf ops --markdown` "
      "(make docs). Do not edit. -->\n"
      "# The driver's operations\n\n"
      "Every operation `ecf run`, `ecf serve` and the C interface call by name, with its "
      "arguments as a request writes them. `ecf ops` lists them; `ecf help OPERATION` shows "
      "one of them, and `ecf help OPERATION --example` prints its example as a scenario file "
      "for `ecf run`.\n\n"
      "## Writing values\n\n"
      "| Kind | Written as |\n|---|---|\n"
      "| text | `\"text\"` (or `null` for an empty text) |\n"
      "| integer | `12` |\n"
      "| number | `1.5` |\n"
      "| boolean | `true`, `false` |\n"
      "| date | `{\"date\": \"2026-12-10T10:00:00\"}` |\n"
      "| params | `{\"params\": {\"KEY\": value, ...}}`: a bundle of keyed values |\n"
      "| array | `{\"array\": [value, ...]}`: a positional array, each index with its meaning "
      "|\n"
      "| table | `{\"table\": {\"fields\": [{\"name\": \"X\", \"type\": \"string\", \"size\": "
      "3}], \"rows\": [[\"001\"]]}}` |\n"
      "| list | `{\"list\": [\"line\", ...]}` |\n"
      "| any | any of the above |\n\n"
      "Arguments marked *out* or *in/out* are written back in the step's output line. A "
      "request is refused before anything runs when an argument is of the wrong kind, a "
      "bundle carries a key its operation does not know, or a positional array is longer "
      "than documented.\n\n"
      "## The till's usual start\n\n"
      "Every example below runs after these steps: the driver started, then the printer's "
      "data, totalizers, tax rates and payment forms loaded. Without the payment forms the "
      "printer refuses a closing (\"Forma de pagamento n\xE3o programada\").\n\n"
      "```json\n" +
      StepsText(Json::parse(kExampleSetUp)) + "\n```\n\n## Operations\n\n";
  for (const auto& [family, docs] : ByFamily()) {
    out += "- " + family + ":";
    for (const OperationDoc* doc : docs) {
      out += " [" + doc->name + "](#" + Anchor(doc->name) + ")";
    }
    out += "\n";
  }
  for (const auto& [family, docs] : ByFamily()) {
    out += "\n## " + family + "\n";
    for (const OperationDoc* doc : docs) {
      out += "\n### " + doc->name + "\n\n" + doc->summary + "\n\n";
      if (!doc->details.empty()) out += doc->details + "\n\n";
      if (doc->args.empty()) {
        out += "No arguments.\n\n";
      } else {
        out += "| # | Argument | Kind | Meaning |\n|---|---|---|---|\n";
        for (size_t i = 0; i < doc->args.size(); ++i) {
          const ArgDoc& arg = doc->args[i];
          out += "| " + std::to_string(i + 1) + " | `" + arg.name + "` | " + Directed(arg) + " | " +
                 Cell(arg.meaning) + " |\n";
        }
        out += "\n";
      }
      for (const ArgDoc& arg : doc->args) {
        if (!arg.elements.empty()) {
          out += "Elements of `" + arg.name +
                 "`:\n\n| Index | Name | Kind | Meaning |\n"
                 "|---|---|---|---|\n";
          for (const ElementDoc& e : arg.elements) {
            out += "| " + std::to_string(e.index) + " | " + e.name + " | " + e.kind + " | " +
                   Cell(e.meaning) + " |\n";
          }
          out += "\n";
        }
        if (!arg.keys.empty()) {
          out += "Keys of `" + arg.name + "`" +
                 (arg.open_keys ? " (others are passed on unread)" : "") +
                 ":\n\n| Key | Kind | Meaning |\n|---|---|---|\n";
          for (const KeyDoc& k : arg.keys) {
            out += "| `" + k.key + "` | " + k.kind + " | " + Cell(k.meaning) + " |\n";
          }
          out += "\n";
        }
      }
      out += "Result: " + (doc->result.empty() ? std::string("none.") : doc->result) + "\n\n";
      out += "Example (after the till's usual start):\n\n```json\n" +
             StepsText(Json::parse(doc->example)) + "\n```\n";
    }
  }
  return ToJsonText(out);
}

}  // namespace ecf
