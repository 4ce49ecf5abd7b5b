// What each operation the driver exports means to a host: its family, its
// arguments (kind, direction, meaning, the elements of its positional arrays
// and the keys of its bundles), its result and a minimal working example.
//
// The table lives beside the invoker (operations.cc): every operation there
// has exactly one entry here with as many arguments as its function has.
// `ecf ops`, `ecf help OPERATION`, docs/operations.md, the OpenAPI
// description of `ecf serve` and the checks of requests are all made from it.
//
// Its texts are Windows-1252, as every text inside the driver; the example is
// JSON text, as a request is written.
#pragma once

#include <string>
#include <vector>

#include "calls/json_codec.h"

namespace ecf {

// One element of a positional array ({"array": [...]}), by its position
// (0-based, as in the array).
struct ElementDoc {
  int index = 0;
  std::string name;
  // "text", "integer", "number", "boolean", "date", "table" (table data,
  // {"table": ...}), "any"
  std::string kind;
  std::string meaning;
};

// One key of a parameter bundle ({"params": {...}}).
struct KeyDoc {
  std::string key;
  std::string kind;  // "text", "integer", "number", "boolean", "date", "any"
  std::string meaning;
};

struct ArgDoc {
  std::string name;  // the parameter's name in the exported header
  // How the argument is written in a request: "text", "integer", "number",
  // "boolean", "date", "params" (a bundle), "array" (a positional array),
  // "table", "list", "any" (any variant).
  std::string kind;
  std::string direction;  // "in", "out", "in/out"
  std::string meaning;
  std::vector<ElementDoc> elements;  // the positional array's elements
  std::vector<KeyDoc> keys;          // the bundle's keys read or written
  // The bundle may carry keys besides `keys` (they are passed on unread).
  bool open_keys = false;
};

struct OperationDoc {
  std::string name;
  std::string family;
  std::string summary;  // one line
  std::string details;  // what a host must know before calling it; may be ""
  std::vector<ArgDoc> args;
  std::string result;  // the meaning of the result ("" when there is none)
  // A minimal working example: the steps (a JSON array, as text) that run
  // as written against the simulated printer after the till's usual start
  // (kExampleSetUp), the operation's own step last, with whatever else it
  // needs before it (a receipt opened, an item sold).
  std::string example;
};

// The steps every example runs after: the driver started with a till's
// bundle, and the printer's data, totalizers, rates and payment forms loaded.
// A JSON array, as text.
extern const char* const kExampleSetUp;

// Every documented operation, in the order of their families.
const std::vector<OperationDoc>& OperationDocs();
// The entry for `name`, or nullptr.
const OperationDoc* FindOperationDoc(const std::string& name);

// Refuses, with CallError naming the argument by number and name, what the
// C++ parameter types let through but the operation cannot use: where the
// doc says "params", "array", "table" or "list", a value of another kind; a
// bundle key of the wrong kind, or one not documented (unless open_keys); a
// positional array longer than its documented elements. Arguments beyond the
// documented ones are left to the count check of the invoker.
void CheckArgsAgainstDoc(const OperationDoc& doc, const Json& args);
// True when `value` is written as `kind` says (see ArgDoc::kind; null is a
// text); and how that kind is written, for messages: "a text",
// {"params": {...}}.
bool ValueFitsKind(const std::string& kind, const Json& value);
std::string KindWritten(const std::string& kind);

// The parts of the table, one per family group (operation_docs_*.cc).
std::vector<OperationDoc> CoreOperationDocs();      // start, status, helpers, config loads
std::vector<OperationDoc> ReceiptOperationDocs();   // receipt, cancellations, counters
std::vector<OperationDoc> DocumentOperationDocs();  // non-fiscal documents, cash, reports
std::vector<OperationDoc> FiscalOperationDocs();    // readings, Z, memory, files, PAF

}  // namespace ecf
