// The driver's operations as `ecf ops`, `ecf help OPERATION` and
// docs/operations.md show them, all made from the documented table
// (calls/operation_docs.h).
#pragma once

#include <string>

#include "calls/json_codec.h"
#include "calls/operation_docs.h"

namespace ecf {

// Every operation, grouped by family in the table's order, one line each:
// the name, the argument kinds ("out " before what the operation writes,
// "in/out " before what it reads and writes) and the summary.
std::string OperationsList();

// docs/operations.md: the encoding of values, the till's usual start, and
// every operation with its arguments, elements, keys, result and example.
std::string OperationsMarkdown();

// Everything the doc of one operation says, its example last as a scenario
// file.
std::string OperationHelp(const OperationDoc& doc);

// The example as a scenario `ecf run` takes: the till's usual start
// (kExampleSetUp) followed by the example's own steps.
Json ExampleScenario(const OperationDoc& doc);
// The same as the text of a scenario file, one step a line.
std::string ExampleScenarioText(const OperationDoc& doc);

}  // namespace ecf
