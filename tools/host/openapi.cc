/*
 * Builds the OpenAPI 3.0 description of the `ecf serve` JSON service as one Json document.
 * OpenApiDocument joins the routes from Paths with component schemas from three builders:
 * ValueSchemas for the tagged encoding of host values, CallSchemas for one step schema per
 * exported operation plus the shapes of /calls, and ServiceSchemas for state, faults, errors and
 * the log; Responses adds reusable error answers. The pieces name each other only through $ref
 * strings made by Ref and ResponseRef, so every name one builder uses has to be defined by another
 * before the document is whole. Operation schemas and texts come from the operations table and the
 * documentation table, whose Windows-1252 texts pass through Text.
 */
#include "host/openapi.h"

#include <set>
#include <utility>
#include <vector>

#include "calls/operation_docs.h"
#include "calls/operations.h"
#include "calls/step.h"
#include "zel01900/zel01900_c.h"

namespace ecf {
namespace {

// Texts of the table are Windows-1252; the description is UTF-8 JSON.
Json Text(const std::string& win1252) { return ToJsonText(win1252); }

// Every schema reference points under components/schemas: Ref("Value") gives {"$ref":
// "#/components/schemas/Value"}, which resolves only because OpenApiDocument puts a schema named
// Value there.
Json Ref(const std::string& schema) { return Json{{"$ref", "#/components/schemas/" + schema}}; }
// The same for the named responses that Responses() defines.
Json ResponseRef(const std::string& name) {
  return Json{{"$ref", "#/components/responses/" + name}};
}

// A content map whose only media type is application/json, wrapping the given schema.
Json JsonContent(const Json& schema) { return Json{{"application/json", {{"schema", schema}}}}; }

// --- The encoding of values (calls/json_codec.h) ---------------------------

Json Tagged(const char* key, Json inner, const char* description) {
  // The schema of one tagged form: an object that must carry `key` and may carry nothing else, so
  // {"params": {}, "x": 1} is not a Params.
  return Json{{"type", "object"},
              {"description", description},
              {"required", {key}},
              {"properties", {{key, std::move(inner)}}},
              {"additionalProperties", false}};
}

// The schemas of the value encoding, under the names the other builders reference: Value and its
// eight forms, plus TableField, which Table uses.
Json ValueSchemas() {
  Json schemas = Json::object();
  // nullable lets null be a Text, the empty value in its description, so null passes Value's oneOf
  // through Text alone.
  schemas["Text"] = {
      {"type", "string"},
      {"nullable", true},
      {"description",
       "A text (UTF-8 here, Windows-1252 inside the driver: characters outside it are refused). "
       "null is the empty value, taken where a text is due."}};
  schemas["Number"] = {{"type", "number"},
                       {"description",
                        "An integer or a floating-point number, as the argument's kind says; a "
                        "date may also be given as its day count (TDateTime)."}};
  schemas["Boolean"] = {{"type", "boolean"}};
  // Bundle values are Values again, so bundles, arrays and tables can nest inside one another.
  schemas["Params"] = Tagged(
      "params", {{"type", "object"}, {"additionalProperties", Ref("Value")}},
      "A parameter bundle (HostParams): its keys and values, in the object's order. The keys "
      "an operation reads or writes are listed with its arguments; keys are matched without "
      "regard to case.");
  schemas["Array"] =
      Tagged("array", {{"type", "array"}, {"items", Ref("Value")}},
             "An array of values, by position; the positions an operation uses are listed with "
             "its arguments.");
  schemas["TableField"] = {
      {"type", "object"},
      {"required", {"name", "type"}},
      {"properties",
       {{"name", {{"type", "string"}}},
        {"type",
         {{"type", "string"},
          {"description",
           "string, float, integer, boolean, datetime, currency or memo (on output, also the "
           "other types a data packet may carry, by their lower-case names)."}}},
        {"size", {{"type", "integer"}, {"minimum", 0}, {"description", "The size of a text."}}}}},
      {"additionalProperties", false}};
  // Rows are arrays of Values, one per field in field order; neither fields nor rows is required,
  // so a table may come without fields.
  schemas["Table"] =
      Tagged("table",
             {{"type", "object"},
              {"properties",
               {{"fields", {{"type", "array"}, {"items", Ref("TableField")}}},
                {"rows",
                 {{"type", "array"},
                  {"items", {{"type", "array"}, {"items", Ref("Value")}}},
                  {"description", "One array per row, its values in the order of the fields."}}}}},
              {"additionalProperties", false}},
             "Table data (a data packet): its fields and rows. Without fields the table is handed "
             "over closed, for an operation that fills it whole.");
  schemas["List"] = Tagged("list", {{"type", "array"}, {"items", {{"type", "string"}}}},
                           "A string list, one text per line.");
  // Minutes are required, and seconds with up to three digits of milliseconds are optional:
  // "2026-12-10T10:00" and "2026-12-10T10:00:00.5" match, "2026-12-10" does not.
  schemas["Date"] =
      Tagged("date",
             {{"type", "string"},
              {"pattern", R"(^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}(:\d{2}(\.\d{1,3})?)?$)"},
              {"example", "2026-12-10T10:00:00"}},
             "A date and time, seconds and milliseconds optional (left out on output when zero).");
  // The eight forms, in the order oneOf lists them; each name must match a key set above.
  Json kinds = Json::array();
  for (const char* kind :
       {"Text", "Number", "Boolean", "Params", "Array", "Table", "List", "Date"}) {
    kinds.push_back(Ref(kind));
  }
  // Value has no type of its own, so only oneOf decides, and oneOf needs exactly one match. Text,
  // number and boolean differ by JSON type, and each tagged form requires its own key and forbids
  // the rest, so no value matches two forms.
  schemas["Value"] = {{"description",
                       "A host value: a text (or null), a number, a boolean, or one of the "
                       "tagged forms {\"params\"}, {\"array\"}, {\"table\"}, {\"list\"}, "
                       "{\"date\"}."},
                      {"oneOf", kinds}};
  return schemas;
}

// --- One schema per operation ----------------------------------------------

std::string Code(const std::string& text) { return "`" + text + "`"; }

// What an argument is, for its position's description (Windows-1252).
std::string ArgText(size_t index, const ArgDoc& arg) {
  // One argument as Markdown: its position counted from 1, name, direction, written kind and
  // meaning, as "1. `NAME` (in; KIND): MEANING". Indented lines follow for its array elements, by
  // their own index, and for its bundle keys.
  std::string text = std::to_string(index + 1) + ". " + Code(arg.name) + " (" + arg.direction +
                     "; " + KindWritten(arg.kind) + "): " + arg.meaning + "\n";
  for (const ElementDoc& element : arg.elements) {
    text += "   - [" + std::to_string(element.index) + "] " + Code(element.name) + " (" +
            element.kind + "): " + element.meaning + "\n";
  }
  for (const KeyDoc& key : arg.keys) {
    text += "   - " + Code(key.key) + " (" + key.kind + "): " + key.meaning + "\n";
  }
  // Only a bundle argument that accepts other keys gets this note.
  if (arg.kind == "params" && arg.open_keys) {
    text += "   - other keys are passed on unread\n";
  }
  return text;
}

std::string ArgsText(const OperationDoc& doc) {
  // With no arguments a step may give `[]` or leave `args` out; StepSchema makes `args` optional
  // in that case to match.
  if (doc.args.empty()) return "None: `[]`, or `args` left out.";
  const size_t count = doc.args.size();
  // Singular or plural by count: one argument reads "Exactly 1 value", three read "Exactly 3
  // values".
  std::string text = "Exactly " + std::to_string(count) + (count == 1 ? " value" : " values") +
                     ", by position; what the call writes (out, in/out) comes back in the "
                     "step's line.\n\n";
  for (size_t i = 0; i < count; ++i) text += ArgText(i, doc.args[i]);
  // Every ArgText ends in a line break and count is at least 1 here, so this drops exactly the
  // final break.
  text.pop_back();  // the last line's break
  return text;
}

// The operation's Markdown description: the summary, then the details when there are any, the
// arguments, the result ("none (null)" when unset) and the family, in that order.
std::string OperationText(const OperationDoc& doc) {
  std::string text = doc.summary;
  if (!doc.details.empty()) text += "\n\n" + doc.details;
  text += "\n\n**Arguments.** " + ArgsText(doc);
  text += "\n\n**Result.** " + (doc.result.empty() ? std::string("none (null)") : doc.result);
  text += "\n\n*Family:* " + doc.family + ". `ecf help " + doc.name +
          "` shows the same, with a scenario that runs it.";
  return text;
}

// The operation's own step of its example (the example's last step).
Json ExampleStep(const OperationDoc& doc) {
  // Parsed without exceptions: an example that is not JSON comes back discarded, and the schema
  // simply gets no example.
  const Json steps = Json::parse(doc.example, nullptr, false);
  if (steps.is_discarded() || !steps.is_array() || steps.empty()) return nullptr;
  const Json& step = steps.back();
  // The last step has to call this very operation, since it becomes the example of Step_NAME,
  // whose call admits only NAME.
  if (!step.is_object() || step.value("call", "") != doc.name) return nullptr;
  return step;
}

// The schema of one step of `name`: `call` is fixed to the name and `args` holds Values. With
// documentation it also gets the exact argument count and the texts; without it, only `call` is
// required.
Json StepSchema(const std::string& name, const OperationDoc* doc) {
  Json args = {{"type", "array"}, {"items", Ref("Value")}};
  Json schema = {{"type", "object"}, {"title", name}};
  if (doc != nullptr) {
    // Equal minimum and maximum fix the count: an operation of two arguments accepts exactly two
    // Values.
    args["minItems"] = doc->args.size();
    args["maxItems"] = doc->args.size();
    args["description"] = Text(ArgsText(*doc));
    schema["description"] = Text(OperationText(*doc));
    // `args` is required only when the operation takes some, matching ArgsText's "`[]`, or `args`
    // left out".
    schema["required"] = doc->args.empty() ? Json{"call"} : Json{"call", "args"};
  } else {
    // Exported but not in the table (the table's own test reports it): the
    // count is left to the driver's answer.
    schema["description"] = "Not documented; see `ecf help " + name + "`.";
    schema["required"] = {"call"};
  }
  // A one-name enum makes `call` the value that the Step discriminator maps back to this schema.
  schema["properties"] = {
      {"call", {{"type", "string"}, {"enum", {name}}}},
      {"args", args},
  };
  // Extra keys such as "answers" are refused, which keeps Step_NAME and StepWithAnswers apart in
  // CallsRequest's oneOf.
  schema["additionalProperties"] = false;
  if (doc != nullptr) {
    const Json example = ExampleStep(*doc);
    if (!example.is_null()) schema["example"] = example;
  }
  return schema;
}

// The exported operations, in the table's order (by family), then any the
// table misses.
std::vector<std::pair<std::string, const OperationDoc*>> OperationsInOrder() {
  // Each name appears once. Table entries for names the driver does not export are skipped, and a
  // repeated entry keeps its first place. Exported names the table lacks follow in Operations()'
  // own order, with the doc pointer Operations() holds; StepSchema treats a null one as
  // undocumented.
  std::vector<std::pair<std::string, const OperationDoc*>> ordered;
  std::set<std::string> seen;
  for (const OperationDoc& doc : OperationDocs()) {
    if (Operations().count(doc.name) == 0 || !seen.insert(doc.name).second) continue;
    ordered.emplace_back(doc.name, &doc);
  }
  for (const auto& [name, operation] : Operations()) {
    if (seen.insert(name).second) ordered.emplace_back(name, operation.doc);
  }
  return ordered;
}

// --- Requests and answers ----------------------------------------------------

Json CallSchemas() {
  // One Step_NAME schema per operation, plus the shapes of /calls built on them: Step picks among
  // them by `call`, and the requests and answers refer to Step and StepLine.
  Json schemas = Json::object();
  Json steps = Json::array();
  Json mapping = Json::object();
  for (const auto& [name, doc] : OperationsInOrder()) {
    schemas[StepSchemaName(name)] = StepSchema(name, doc);
    steps.push_back(Ref(StepSchemaName(name)));
    // The discriminator's mapping sends each `call` value to the full reference of its schema,
    // e.g. "X" to "#/components/schemas/Step_X".
    mapping[name] = "#/components/schemas/" + StepSchemaName(name);
  }
  // Each Step_NAME admits a single name in `call`, so at most one of them can match a step, which
  // oneOf requires.
  schemas["Step"] = {{"description",
                      "One call of an operation: {\"call\": NAME, \"args\": [...]}, the "
                      "arguments in the encoding of values (Value), one per parameter, in "
                      "order. `ecf ops` lists the operations, `ecf help NAME` explains one."},
                     {"oneOf", steps},
                     {"discriminator", {{"propertyName", "call"}, {"mapping", mapping}}}};
  schemas["Answers"] = {
      {"type", "array"},
      {"items", {{"type", "boolean"}}},
      {"description",
       "The operator's answers to the driver's questions, in the order they are asked; once "
       "they run out, every question is answered no."}};
  schemas["Steps"] = {
      {"type", "object"},
      {"description", "Steps run in order, with the operator's answers."},
      {"required", {"steps"}},
      {"properties",
       {{"steps", {{"type", "array"}, {"items", Ref("Step")}}}, {"answers", Ref("Answers")}}},
      {"additionalProperties", false}};
  // Here `call` is any string, without the per-operation enum, so this shape does not check the
  // arguments against the operation's own schema.
  schemas["StepWithAnswers"] = {
      {"type", "object"},
      {"description",
       "One step with the operator's answers to its own questions: the step as its "
       "Step_NAME schema says, and \"answers\". Only a request of one step carries them so; "
       "in a list the answers are the request's own (Steps)."},
      {"required", {"call", "answers"}},
      {"properties",
       {{"call", {{"type", "string"}}},
        {"args", {{"type", "array"}, {"items", Ref("Value")}}},
        {"answers", Ref("Answers")}}},
      {"additionalProperties", false}};
  // The four shapes exclude each other, as oneOf needs: a Step forbids "answers" while
  // StepWithAnswers requires it, the list is an array, and Steps requires "steps", which neither
  // step shape admits.
  schemas["CallsRequest"] = {
      {"description",
       "One step, with or without its answers (its line is the answer), a list of steps, or "
       "{\"steps\", \"answers\"} (the list of lines is the answer). Every step is checked "
       "before any runs: a malformed step, an unknown operation or a wrong argument runs "
       "nothing."},
      {"oneOf",
       {Ref("Step"),
        Ref("StepWithAnswers"),
        {{"type", "array"}, {"items", Ref("Step")}},
        Ref("Steps")}}};
  schemas["Dialog"] = {
      {"type", "object"},
      {"description", "A dialog the driver showed the operator during the step."},
      {"required", {"text", "kind", "question", "answer"}},
      {"properties",
       {{"text", {{"type", "string"}}},
        {"kind",
         {{"type", "integer"}, {"description", "The dialog's kind, as the host shows it."}}},
        {"question", {{"type", "boolean"}, {"description", "A yes/no question."}}},
        {"answer", {{"type", "boolean"}, {"description", "The answer given (questions)."}}}}},
      {"additionalProperties", false}};
  // exception, record_errors and printer_refusals are optional, unlike the five required keys. The
  // result's description sits beside allOf rather than beside a bare $ref, because OpenAPI 3.0
  // ignores the siblings of a $ref.
  schemas["StepLine"] = {
      {"type", "object"},
      {"description",
       "What one step did, as `ecf run` prints it: the result, every argument after the call "
       "(what the operation wrote included), the operator's dialogs."},
      {"required", {"step", "call", "result", "args", "dialogs"}},
      {"properties",
       {{"step",
         {{"type", "integer"}, {"minimum", 1}, {"description", "The step's number, from 1."}}},
        {"call", {{"type", "string"}}},
        {"result",
         {{"description", "The operation's result (null when it has none, or on an exception)."},
          {"allOf", {Ref("Value")}}}},
        {"args", {{"type", "array"}, {"items", Ref("Value")}}},
        {"dialogs", {{"type", "array"}, {"items", Ref("Dialog")}}},
        {"exception",
         {{"type", "string"},
          {"description",
           "The exception a host would have caught (the driver called before its start, a "
           "failure inside the host runtime); the steps after it run."}}},
        {"record_errors",
         {{"type", "array"},
          {"items", {{"type", "string"}}},
          {"description", "Host records of the finished document that could not be written."}}},
        {"printer_refusals",
         {{"type", "array"},
          {"items",
           {{"type", "object"},
            {"required", {"command", "reason"}},
            {"properties",
             {{"command", {{"type", "string"}, {"description", "The vendor entry point refused."}}},
              {"reason", {{"type", "string"}, {"description", "Why the printer refused it."}}}}},
            {"additionalProperties", false}}},
          {"description",
           "The commands the simulated printer refused during the step, with its reasons "
           "(absent when none was, and with another vendor's library)."}}}}},
      {"additionalProperties", false}};
  // A Recovered answer always carries recovered and registered as true; the enums admit no other
  // value.
  schemas["Recovered"] = {
      {"type", "object"},
      {"description",
       "The answer to a retry under an idempotency key whose call was running when the "
       "service stopped, and which the printer's figures show was carried out (in whole or in "
       "part): nothing was sent again."},
      {"required", {"recovered", "registered", "found"}},
      {"properties",
       {{"recovered", {{"type", "boolean"}, {"enum", {true}}}},
        {"registered", {{"type", "boolean"}, {"enum", {true}}}},
        {"note", {{"type", "string"}}},
        {"found",
         {{"type", "object"},
          {"description",
           "The printer's counters, totals and open document before the call and now (an open "
           "document now means the call did not finish)."},
          {"properties", {{"before", {{"type", "object"}}}, {"now", {{"type", "object"}}}}}}}}}};
  // Three answers that exclude each other: one step's line, an array of lines, or a Recovered
  // object, which lacks the keys a StepLine requires.
  schemas["CallsAnswer"] = {
      {"description",
       "The step's line for one step, the list of lines otherwise; or, for a retried key whose "
       "call the service stopped under, what was found."},
      {"oneOf",
       {Ref("StepLine"), {{"type", "array"}, {"items", Ref("StepLine")}}, Ref("Recovered")}}};
  return schemas;
}

// The shapes of the service's other routes and of its error bodies.
Json ServiceSchemas() {
  Json schemas = Json::object();
  // Error names StepLine and FaultResult, defined in CallSchemas and further down here; those
  // references resolve once OpenApiDocument merges the maps.
  schemas["Error"] = {
      {"type", "object"},
      {"description", "Why the request was refused or failed. Nothing ran unless said."},
      {"required", {"error"}},
      {"properties",
       {{"error", {{"type", "string"}}},
        {"recovered",
         {{"type", "boolean"},
          {"description",
           "409 for a retried key whose call the service stopped under, when the printer's "
           "figures cannot tell whether it was registered."}}},
        {"steps",
         {{"type", "array"},
          {"items", Ref("StepLine")},
          {"description", "500 from /calls: the lines of the steps that ran before the failure."}}},
        {"results",
         {{"type", "array"},
          {"items", Ref("FaultResult")},
          {"description", "/faults: the commands carried out up to the refused one."}}}}}};
  // State lists its keys without requiring any, and leaves other keys open.
  schemas["State"] = {
      {"type", "object"},
      {"description",
       "The simulated printer as it stands: identity, clock, fiscal day, counters, totals, "
       "faults, and the service's files."},
      {"properties",
       {{"printer", {{"type", "string"}}},
        {"serial", {{"type", "string"}}},
        {"ecf", {{"type", "string"}}},
        {"firmware", {{"type", "string"}}},
        {"clock", {{"type", "string"}}},
        {"daylight_saving", {{"type", "boolean"}}},
        {"movement", {{"type", "string"}, {"nullable", true}}},
        {"last_z", {{"type", "string"}, {"nullable", true}}},
        {"z_pending", {{"type", "boolean"}}},
        {"day_closed", {{"type", "boolean"}}},
        {"open",
         {{"type", "string"}, {"description", "The open document (\"none\", \"receipt\"...)."}}},
        {"rates", {{"type", "string"}}},
        {"forms", {{"type", "array"}, {"items", {{"type", "string"}}}}},
        {"totalizers", {{"type", "array"}, {"items", {{"type", "string"}}}}},
        {"counters", {{"type", "object"}, {"additionalProperties", {{"type", "string"}}}}},
        {"totals", {{"type", "object"}, {"additionalProperties", {{"type", "string"}}}}},
        {"faults",
         {{"type", "object"},
          {"properties",
           {{"power", {{"type", "string"}}},
            {"paper", {{"type", "string"}}},
            {"clock_skew", {{"type", "integer"}}},
            {"pending", {{"type", "array"}, {"items", {{"type", "string"}}}}},
            {"standing", {{"type", "array"}, {"items", {{"type", "string"}}}}}}}}},
        {"text",
         {{"type", "string"}, {"description", "The same, as `ecf-printer state` prints it."}}},
        {"driver_started", {{"type", "boolean"}}},
        {"home", {{"type", "string"}}},
        {"tape", {{"type", "string"}}},
        {"log", {{"type", "string"}}}}}};
  // Three JSON forms: {"command"}, {"commands": [...]}, or a bare array of texts; the plain-text
  // body appears only in the description.
  schemas["FaultsRequest"] = {
      {"description",
       "Control commands of the simulated printer (\"paper end\", \"power off\", \"nak next\", "
       "\"done-no-answer next\", \"clock-skew +960\", \"clear\"...): one, or a list run in "
       "order. A body that is not JSON is taken as commands one per line or separated by ';'."},
      {"oneOf",
       {{{"type", "object"},
         {"required", {"command"}},
         {"properties", {{"command", {{"type", "string"}}}}}},
        {{"type", "object"},
         {"required", {"commands"}},
         {"properties", {{"commands", {{"type", "array"}, {"items", {{"type", "string"}}}}}}}},
        {{"type", "array"}, {"items", {{"type", "string"}}}}}},
      {"example", {{"command", "paper end"}}}};
  schemas["FaultResult"] = {{"type", "object"},
                            {"required", {"command", "code", "answer"}},
                            {"properties",
                             {{"command", {{"type", "string"}}},
                              {"code", {{"type", "integer"}, {"description", "1: carried out."}}},
                              {"answer", {{"type", "string"}}}}}};
  schemas["FaultsAnswer"] = {
      {"type", "object"},
      {"required", {"results"}},
      {"properties", {{"results", {{"type", "array"}, {"items", Ref("FaultResult")}}}}}};
  schemas["Log"] = {
      {"type", "object"},
      {"required", {"log", "lines"}},
      {"properties",
       {{"log", {{"type", "string"}, {"description", "This month's debug log file."}}},
        {"lines", {{"type", "array"}, {"items", {{"type", "string"}}}}}}}};
  return schemas;
}

Json ErrorResponse(const char* description) {
  return Json{{"description", description}, {"content", JsonContent(Ref("Error"))}};
}

// Reusable error answers, under the names ResponseRef uses; all carry an Error body, and
// Unauthorized also declares the WWW-Authenticate header with the single value Bearer.
Json Responses() {
  Json responses = Json::object();
  responses["BadRequest"] = ErrorResponse(
      "Malformed: not JSON, nested too deeply, a wrong "
      "argument or value. Nothing ran.");
  responses["Unauthorized"] = {
      {"description",
       "The service runs with an access token (--token-file) and the request did not carry "
       "it."},
      {"headers", {{"WWW-Authenticate", {{"schema", {{"type", "string"}, {"enum", {"Bearer"}}}}}}}},
      {"content", JsonContent(Ref("Error"))}};
  responses["Forbidden"] = ErrorResponse(
      "Refused unread: a Host other than 127.0.0.1:PORT or localhost:PORT, an Origin other "
      "than the service's own page, a cross-origin preflight, or a request that changes "
      "something without Content-Type: application/json.");
  responses["TooLarge"] = ErrorResponse("The body is over 1 MiB. Nothing ran.");
  responses["UnsupportedEncoding"] =
      ErrorResponse("The body's Content-Encoding is not one this build takes. Nothing ran.");
  responses["InternalError"] = ErrorResponse("A failure inside the service.");
  responses["NotSimulated"] = ErrorResponse(
      "The printer library is another vendor's, not the simulated printer: no state, no "
      "faults.");
  return responses;
}

// The responses every route may give, besides its own.
void AddGuardResponses(Json& responses) {
  responses["401"] = ResponseRef("Unauthorized");
  responses["403"] = ResponseRef("Forbidden");
}

// One entry per route, each with its method, answers and guards; response names point into
// Responses() and schemas into the builders above.
Json Paths() {
  Json paths = Json::object();
  // A security list holding one empty requirement means no credentials are needed, which overrides
  // the document-wide security for that operation.
  const Json none = Json::array({Json::object()});  // no token asked

  // The page is served without the token, so it lists 403 itself and gets no 401 from
  // AddGuardResponses.
  Json page = {{"operationId", "getPage"},
               {"summary", "The page: the paper tape as it prints, the printer's state, faults"},
               {"description",
                "Served without the access token (the page asks for it once, when the service "
                "has one)."},
               {"security", none},
               {"responses",
                {{"200",
                  {{"description", "The page."},
                   {"content", {{"text/html", {{"schema", {{"type", "string"}}}}}}}}},
                 {"403", ResponseRef("Forbidden")}}}};
  paths["/"] = {{"get", page}};

  Json openapi = {
      {"operationId", "getOpenApi"},
      {"summary", "This description"},
      {"description",
       "The OpenAPI 3.0 description of the service, made from its operations table. It is "
       "guarded as every route but the page: with --token-file it needs the token."},
      {"responses",
       {{"200",
         {{"description", "The description."}, {"content", JsonContent({{"type", "object"}})}}}}}};
  AddGuardResponses(openapi["responses"]);
  paths["/openapi.json"] = {{"get", openapi}};

  // /calls takes the Idempotency-Key header, defined once under components.parameters in
  // OpenApiDocument, and shows a one-step StartImpFiscal request as its example; beside 400 and
  // the guards it answers 404, 409, 413, 415, 500 and 503.
  Json calls = {
      {"operationId", "postCalls"},
      {"summary", "Calls operations of the driver"},
      {"description",
       "Runs one step or several in the encoding of `ecf run`; the answer is the step's line or "
       "the list of lines, exactly as `ecf run` prints them. Calls are serialised: one printer "
       "command at a time, whatever the number of clients. The operator's questions are "
       "answered from `answers`, then no. A client that drops the connection does not stop "
       "its call."},
      {"parameters", {{{"$ref", "#/components/parameters/IdempotencyKey"}}}},
      {"requestBody",
       {{"required", true},
        {"content",
         {{"application/json",
           {{"schema", Ref("CallsRequest")},
            {"example",
             {{"call", "StartImpFiscal"},
              {"args",
               {{{"params",
                  {{"CDFILIAL", "0001"},
                   {"CDCAIXA", "001"},
                   {"ESQUEMA", "002"},
                   {"CDPORTAIMPFIS", "COM1"},
                   {"BOUTILTAA", false}}}}}}}}}}}}}},
      {"responses",
       {{"200",
         {{"description",
           "The steps ran (a step's own failure is in its line: its result, an exception)."},
          {"headers",
           {{"Idempotent-Replayed",
             {{"description",
               "true: the first answer under this Idempotency-Key, sent again; nothing was "
               "sent to the printer."},
              {"schema", {{"type", "string"}, {"enum", {"true"}}}}}}}},
          {"content", JsonContent(Ref("CallsAnswer"))}}},
        {"400", ResponseRef("BadRequest")},
        {"404", ErrorResponse("A step names an operation the driver does not export. Nothing "
                              "ran.")},
        {"409", ErrorResponse("The Idempotency-Key was used today for another request; or its "
                              "call was running when the service stopped and the printer "
                              "cannot tell whether it was registered (\"recovered\": true). "
                              "Nothing ran.")},
        {"413", ResponseRef("TooLarge")},
        {"415", ResponseRef("UnsupportedEncoding")},
        {"500", ErrorResponse("A failure inside the host itself; \"steps\" holds the lines of "
                              "the steps that ran.")},
        {"503", ErrorResponse("The Idempotency-Key cannot be recorded in the host folder. "
                              "Nothing ran.")}}}};
  AddGuardResponses(calls["responses"]);
  paths["/calls"] = {{"post", calls}};

  // 501 covers a printer library that is not the simulated one; 500 covers a failure inside the
  // service.
  Json state = {{"operationId", "getState"},
                {"summary", "The simulated printer's state"},
                {"responses",
                 {{"200", {{"description", "The state."}, {"content", JsonContent(Ref("State"))}}},
                  {"500", ResponseRef("InternalError")},
                  {"501", ResponseRef("NotSimulated")}}}};
  AddGuardResponses(state["responses"]);
  paths["/state"] = {{"get", state}};

  // The faults route answers 400 and 500 with its own descriptions, since both carry the "results"
  // of the commands carried out.
  Json faults = {
      {"operationId", "postFaults"},
      {"summary", "Control commands of the simulated printer"},
      {"description",
       "Sets faults (power, paper, refused or unanswered commands, clock skew) or clears "
       "them; the commands run in order and stop at the first refused."},
      {"requestBody", {{"required", true}, {"content", JsonContent(Ref("FaultsRequest"))}}},
      {"responses",
       {{"200",
         {{"description", "Every command carried out."},
          {"content", JsonContent(Ref("FaultsAnswer"))}}},
        {"400", ErrorResponse("Malformed, or a command the printer does not know (\"results\" "
                              "holds those carried out before it).")},
        {"413", ResponseRef("TooLarge")},
        {"415", ResponseRef("UnsupportedEncoding")},
        {"500", ErrorResponse("A command failed (\"results\" holds those carried out).")},
        {"501", ResponseRef("NotSimulated")}}}};
  AddGuardResponses(faults["responses"]);
  paths["/faults"] = {{"post", faults}};

  Json tape = {{"operationId", "getTape"},
               {"summary", "The paper tape so far"},
               {"responses",
                {{"200",
                  {{"description", "The tape, as the printer printed it."},
                   {"content", {{"text/plain", {{"schema", {{"type", "string"}}}}}}}}}}}};
  AddGuardResponses(tape["responses"]);
  paths["/tape"] = {{"get", tape}};

  // Both ways to resume are optional, and the description gives Last-Event-ID priority over
  // `from`; 503 is the route's only answer beyond 200 and the guards.
  Json stream = {
      {"operationId", "streamTape"},
      {"summary", "The tape as it prints: server-sent events"},
      {"description",
       "One event per printed line: `id:` the tape's byte offset after the line, `data:` the "
       "line. A quiet stream sends a comment every second. Starts at Last-Event-ID (an "
       "EventSource resuming), else at `from`, else at the end of the tape."},
      {"parameters",
       {{{"name", "from"},
         {"in", "query"},
         {"description", "The byte offset to start at (0: the whole tape)."},
         {"schema", {{"type", "integer"}, {"minimum", 0}}}},
        {{"name", "Last-Event-ID"},
         {"in", "header"},
         {"description", "The id of the last event seen."},
         {"schema", {{"type", "string"}, {"pattern", "^[0-9]+$"}}}}}},
      {"responses",
       {{"200",
         {{"description", "The stream, until the client or the service closes it."},
          {"content", {{"text/event-stream", {{"schema", {{"type", "string"}}}}}}}}},
        {"503", ErrorResponse("Too many tape streams open.")}}}};
  AddGuardResponses(stream["responses"]);
  paths["/tape/stream"] = {{"get", stream}};

  // The schema's bounds match the 400 answer: 0 to 99999, and 20 when `lines` is left out.
  Json log = {
      {"operationId", "getLog"},
      {"summary", "The debug log's last lines"},
      {"parameters",
       {{{"name", "lines"},
         {"in", "query"},
         {"description", "How many lines (default 20)."},
         {"schema", {{"type", "integer"}, {"minimum", 0}, {"maximum", 99999}, {"default", 20}}}}}},
      {"responses",
       {{"200", {{"description", "The lines."}, {"content", JsonContent(Ref("Log"))}}},
        {"400", ErrorResponse("lines is not a number up to 99999.")}}}};
  AddGuardResponses(log["responses"]);
  paths["/log"] = {{"get", log}};
  return paths;
}

}  // namespace

// The one place the name is made, used for the schema's key, every $ref and the discriminator
// mapping, so they cannot drift apart.
std::string StepSchemaName(const std::string& operation) { return "Step_" + operation; }

// `port` only sets the default of the server URL's {port} variable.
Json OpenApiDocument(int port) {
  Json document = Json::object();
  document["openapi"] = "3.0.3";
  // The document's version is the driver library's, from Zel_Version().
  document["info"] = {
      {"title", "ecf serve"},
      {"version", Zel_Version()},
      {"description",
       "The fiscal-printer driver as a local JSON service on the loopback interface: calls of "
       "its operations in the encoding of `ecf run`, the simulated printer's state and "
       "faults, its paper tape and the debug log. Requests that change something need "
       "Content-Type: application/json; a request naming another Host, or carrying another "
       "page's Origin, is refused (403). With --token-file every request but the page needs "
       "Authorization: Bearer TOKEN."}};
  // A URL template: clients fill in the variable, whose default is the port passed in.
  document["servers"] = {
      {{"url", "http://127.0.0.1:{port}"},
       {"description", "The service, on the loopback interface only."},
       {"variables",
        {{"port",
          {{"default", std::to_string(port)},
           {"description", "The port given with --port (8019 by default)."}}}}}}};
  // The token is asked only when the service runs with --token-file.
  document["security"] = {Json::object(), {{"bearer", Json::array()}}};
  document["paths"] = Paths();

  Json schemas = ValueSchemas();
  const Json calls = CallSchemas();
  const Json service = ServiceSchemas();
  // Value, call and service schemas go into one map, where a repeated name would be replaced by
  // the later builder's schema; the names shown here do not repeat, and only the per-operation
  // names begin with "Step_".
  for (const auto& [name, schema] : calls.items()) schemas[name] = schema;
  for (const auto& [name, schema] : service.items()) schemas[name] = schema;
  // Everything a $ref in the paths or schemas names lives here: the schemas, the responses, the
  // Idempotency-Key parameter and the bearer scheme.
  document["components"] = {
      {"schemas", schemas},
      {"responses", Responses()},
      {"parameters",
       {{"IdempotencyKey",
         {{"name", "Idempotency-Key"},
          {"in", "header"},
          {"required", false},
          {"description",
           "Makes the call safe to retry: the same key again on the same day gets the first "
           "answer back (Idempotent-Replayed: true) and nothing is sent to the printer; "
           "another request under a used key gets 409. Keys are written to the host folder "
           "before the call runs, so a retry after the service stopped is not run twice "
           "either."},
          {"schema", {{"type", "string"}, {"minLength", 1}}}}}}},
      {"securitySchemes",
       {{"bearer",
         {{"type", "http"},
          {"scheme", "bearer"},
          {"description",
           "The token held in the file given with --token-file; without that option no "
           "token is asked."}}}}}};
  return document;
}

}  // namespace ecf
