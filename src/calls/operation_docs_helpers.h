// Builders shared by the parts of the documented table of operations
// (operation_docs_*.cc).
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "calls/operation_docs.h"

namespace ecf::docs {

// Every argument builder ends here. elements defaults to empty for scalar arguments. Fields Arg
// does not set keep what ArgDoc's default construction gives them.
inline ArgDoc Arg(std::string name, std::string kind, std::string direction, std::string meaning,
                  std::vector<ElementDoc> elements = {}) {
  ArgDoc arg;
  arg.name = std::move(name);
  arg.kind = std::move(kind);
  arg.direction = std::move(direction);
  arg.meaning = std::move(meaning);
  arg.elements = std::move(elements);
  return arg;
}

// Fixes the direction to "in" and gives no elements; use Arg for an in-argument with elements.
inline ArgDoc In(std::string name, std::string kind, std::string meaning) {
  return Arg(std::move(name), std::move(kind), "in", std::move(meaning));
}

// The same as In, with the direction "out".
inline ArgDoc Out(std::string name, std::string kind, std::string meaning) {
  return Arg(std::move(name), std::move(kind), "out", std::move(meaning));
}

// Seven positional strings: summary comes before details, and result before example. Swapping two
// of them still compiles, so keep this order at every call.
inline OperationDoc Op(std::string name, std::string family, std::string summary,
                       std::string details, std::vector<ArgDoc> args, std::string result,
                       std::string example) {
  OperationDoc doc;
  doc.name = std::move(name);
  doc.family = std::move(family);
  doc.summary = std::move(summary);
  doc.details = std::move(details);
  doc.args = std::move(args);
  doc.result = std::move(result);
  doc.example = std::move(example);
  return doc;
}

// The JSON array of the given steps, one step per line.
inline std::string Steps(std::initializer_list<std::string_view> steps) {
  // Indents each step by two spaces and puts ",\n" between steps. Two steps a and b give "[\n
  // a,\n  b\n]"; no steps give "[\n\n]".
  std::string text = "[\n";
  bool first = true;
  for (std::string_view step : steps) {
    if (!first) text += ",\n";
    text += "  ";
    text += step;
    first = false;
  }
  return text + "\n]";
}

}  // namespace ecf::docs
