// The OpenAPI description of `ecf serve` (GET /openapi.json): one step
// schema per exported operation, of the operation's own arity and made from
// its documented entry; and, over HTTP, the served description validated by
// a real OpenAPI validator (tools/openapi-check, through Node) with what the
// service really takes and answers checked against its schemas. The
// validator's part skips, saying why, where Node or the validator is missing.
#include "host/openapi.h"

#include <algorithm>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "calls/operation_docs.h"
#include "calls/operations.h"
#include "calls/step.h"
#include "tools/serve_fixture.h"

namespace ecf::test {
namespace {

// The validator script and its installed modules sit in openapi-check, beside the scenarios
// directory.
const char* const kCheckDir = ECF_SCENARIOS_DIR "/../openapi-check";

// How many arguments the operation's function takes, as its own check says
// when given none.
int Arity(const std::string& name, const Operation& operation) {
  // Matches the count at the start of the check's message; for example "expected 4 arguments"
  // gives 4.
  static const std::regex kCount(R"(^expected (\d+) argument)");
  try {
    // An empty argument list passing the check means the operation takes none.
    operation.check(Json::array());
    return 0;
  } catch (const CallError& e) {
    std::cmatch match;
    if (std::regex_search(e.what(), match, kCount)) return std::stoi(match[1]);
    // Returns -1 after recording the failure, so the test goes on to the other operations.
    ADD_FAILURE() << name << ": no count in \"" << e.what() << "\"";
    return -1;
  }
}

TEST(OpenApiTest, EveryOperationHasAStepSchemaOfItsOwnArity) {
  const Json document = OpenApiDocument();
  const Json& schemas = document["components"]["schemas"];
  // A floor that shows the table was really filled before each entry is checked.
  ASSERT_GT(Operations().size(), 60u);
  std::set<std::string> in_union;
  // The refs listed in Step's oneOf, gathered once so each operation can be looked up in them and
  // the totals compared at the end.
  for (const Json& ref : schemas["Step"]["oneOf"]) in_union.insert(ref["$ref"].get<std::string>());
  const Json& mapping = schemas["Step"]["discriminator"]["mapping"];

  for (const auto& [name, operation] : Operations()) {
    SCOPED_TRACE(name);
    const std::string ref = "#/components/schemas/" + StepSchemaName(name);
    ASSERT_TRUE(schemas.contains(StepSchemaName(name)));
    const Json& step = schemas[StepSchemaName(name)];
    // Each step schema admits only its own operation's name in call.
    EXPECT_EQ(step["properties"]["call"]["enum"], Json::array({name}));
    EXPECT_EQ(in_union.count(ref), 1u);
    EXPECT_EQ(mapping.value(name, ""), ref);

    const int arity = Arity(name, operation);
    const Json& args = step["properties"]["args"];
    // With min and max both equal to the arity, a step must carry exactly that many arguments; a
    // missing bound reads as -1 and fails against any counted arity.
    EXPECT_EQ(args.value("minItems", -1), arity);
    EXPECT_EQ(args.value("maxItems", -1), arity);
    // Without arguments a step may leave "args" out, as `ecf run` takes it.
    const bool args_required = std::find(step["required"].begin(), step["required"].end(),
                                         "args") != step["required"].end();
    EXPECT_EQ(args_required, arity > 0);

    // The descriptions are the table's: its summary first, every argument's
    // name in order, the result.
    const OperationDoc* doc = operation.doc;
    ASSERT_NE(doc, nullptr);
    const std::string description = step.value("description", "");
    // rfind at position 0 tests that the description starts with the summary, as ToJsonText
    // renders it.
    EXPECT_EQ(description.rfind(ToJsonText(doc->summary), 0), 0u) << description;
    if (!doc->details.empty()) {
      EXPECT_NE(description.find(ToJsonText(doc->details)), std::string::npos);
    }
    const std::string args_text = args.value("description", "");
    // Each search starts where the last item was found, so the numbered items, such as "1. `x`"
    // and then "2. `y`", must appear in order.
    size_t at = 0;
    for (size_t i = 0; i < doc->args.size(); ++i) {
      const std::string item = std::to_string(i + 1) + ". `" + ToJsonText(doc->args[i].name) + "`";
      at = args_text.find(item, at);
      ASSERT_NE(at, std::string::npos) << item << " in " << args_text;
    }
    if (!doc->result.empty()) {
      EXPECT_NE(description.find(ToJsonText(doc->result)), std::string::npos);
    }
    // The example is the operation's own step, and the driver takes it.
    ASSERT_TRUE(step.contains("example"));
    EXPECT_EQ(step["example"]["call"], name);
    // The driver's own step check must accept the example as it stands.
    EXPECT_NO_THROW(CheckStep(step["example"], 1));
  }
  // Nothing but the exported operations.
  EXPECT_EQ(in_union.size(), Operations().size());
  EXPECT_EQ(mapping.size(), Operations().size());
  size_t step_schemas = 0;
  for (const auto& [key, value] : schemas.items()) step_schemas += key.rfind("Step_", 0) == 0;
  EXPECT_EQ(step_schemas, Operations().size());
}

TEST(OpenApiTest, NamesTheServiceItsVersionRoutesAndOptionalToken) {
  // The port passed in becomes the default of the server URL's port variable, as text.
  const Json document = OpenApiDocument(40123);
  EXPECT_EQ(document["openapi"], "3.0.3");
  EXPECT_EQ(document["info"]["version"], ZEL_VERSION);
  EXPECT_EQ(document["servers"][0]["url"], "http://127.0.0.1:{port}");
  EXPECT_EQ(document["servers"][0]["variables"]["port"]["default"], "40123");
  // The token is optional as a whole, and never asked for the page.
  EXPECT_EQ(document["security"], Json::parse(R"([{}, {"bearer": []}])"));
  EXPECT_EQ(document["components"]["securitySchemes"]["bearer"]["scheme"], "bearer");
  EXPECT_EQ(document["paths"]["/"]["get"]["security"], Json::parse("[{}]"));

  struct Route {
    const char* path;
    const char* method;
    std::vector<const char*> statuses;
  };
  const Route routes[] = {
      {"/", "get", {"200", "403"}},
      {"/openapi.json", "get", {"200", "401", "403"}},
      {"/calls", "post", {"200", "400", "401", "403", "404", "409", "413", "415", "500", "503"}},
      {"/state", "get", {"200", "401", "403", "500", "501"}},
      {"/faults", "post", {"200", "400", "401", "403", "413", "415", "500", "501"}},
      {"/tape", "get", {"200", "401", "403"}},
      {"/tape/stream", "get", {"200", "401", "403", "503"}},
      {"/log", "get", {"200", "400", "401", "403"}},
  };
  // The description has exactly these paths, and each operation's response codes must match its
  // list exactly, neither more nor fewer.
  EXPECT_EQ(document["paths"].size(), std::size(routes));
  for (const Route& route : routes) {
    SCOPED_TRACE(std::string(route.method) + " " + route.path);
    ASSERT_TRUE(document["paths"].contains(route.path));
    const Json& operation = document["paths"][route.path][route.method];
    ASSERT_TRUE(operation.is_object());
    std::set<std::string> statuses;
    for (const auto& [status, response] : operation["responses"].items()) statuses.insert(status);
    EXPECT_EQ(statuses, std::set<std::string>(route.statuses.begin(), route.statuses.end()));
  }
  const Json& calls = document["paths"]["/calls"]["post"];
  // POST /calls takes an Idempotency-Key header by reference and marks replays in the headers of
  // its 200 answer.
  EXPECT_EQ(calls["parameters"][0]["$ref"], "#/components/parameters/IdempotencyKey");
  EXPECT_EQ(document["components"]["parameters"]["IdempotencyKey"]["name"], "Idempotency-Key");
  EXPECT_TRUE(calls["responses"]["200"]["headers"].contains("Idempotent-Replayed"));
}

// The first of `names` found on the PATH, or "".
std::string FindProgram(std::initializer_list<const char*> names) {
  // Names are tried in the given order; the shell's command -v runs with its output discarded, and
  // exit status 0 means the program is on the PATH.
  for (const char* name : names) {
    const std::string command = std::string("command -v ") + name + " > /dev/null 2>&1";
    if (std::system(command.c_str()) == 0) return name;
  }
  return "";
}

class OpenApiServeTest : public ServeTest {
 protected:
  // Records a failure when there is no answer or the status differs, then parses the body with
  // exceptions off, so a body that is not JSON does not end the test.
  Json Get(const std::string& path, int status) {
    auto res = client_->Get(path);
    EXPECT_TRUE(res && res->status == status) << path << ": " << (res ? res->body : "no answer");
    return res ? Json::parse(res->body, nullptr, false) : Json();
  }
  Json Post(const std::string& path, const std::string& body, int status) {
    auto res = client_->Post(path, body, "application/json");
    EXPECT_TRUE(res && res->status == status) << path << ": " << (res ? res->body : "no answer");
    return res ? Json::parse(res->body, nullptr, false) : Json();
  }
};

TEST_F(OpenApiServeTest, TheServedDescriptionIsValidAndAgreesWithWhatTheServiceDoes) {
  const std::string node = FindProgram({"node", "nodejs"});
  auto& native = zel::platform::Native();
  const std::string check = zel::platform::JoinPath(kCheckDir, "check.js");
  const Json served = Get("/openapi.json", 200);
  // The served description is the one built for the port the fixture's service really listens on.
  EXPECT_EQ(served, OpenApiDocument(serve_->port()));

  // What the service takes and answers: a call before the start (its
  // exception), the till's start and the demo's sale as one list, the same
  // with the operator's answers, a single step, state, faults, the log, and
  // its refusals.
  Json fit = Json::object();
  // ImpressoraOK before any start still answers 200, with the failure reported in the body's
  // exception.
  const Json early =
      Post("/calls", R"({"call": "ImpressoraOK", "args": ["002", false, false, false]})", 200);
  ASSERT_TRUE(early.contains("exception")) << early.dump();
  fit["StepLine"].push_back(early);
  const Json steps = DemoScenario()["steps"];
  // The first nine demo steps, sent as one list, must answer one line per step.
  const Json sale(std::vector<Json>(steps.begin(), steps.begin() + 9));
  const Json lines = Post("/calls", sale.dump(), 200);
  ASSERT_EQ(lines.size(), sale.size()) << lines.dump();
  for (const Json& line : lines) fit["StepLine"].push_back(line);
  fit["CallsAnswer"] = Json::array({early, lines});
  // The object form carries steps with the operator's answers, and a single step may carry answers
  // of its own.
  const Json with_answers = {{"steps", Json::array({steps[1]})}, {"answers", {true, false}}};
  const Json step_with_answers = {
      {"call", "StopImpFiscal"}, {"args", Json::array()}, {"answers", {true}}};
  fit["CallsRequest"] = Json::array({sale, with_answers, steps[0], step_with_answers});
  fit["CallsAnswer"].push_back(Post("/calls", with_answers.dump(), 200));
  fit["CallsAnswer"].push_back(Post("/calls", step_with_answers.dump(), 200));
  // In a list, a step carries no answers of its own.
  Post("/calls", Json::array({step_with_answers}).dump(), 400);
  // Every demo step and every step of the example set-up must fit the Step schema.
  for (const Json& step : steps) fit["Step"].push_back(step);
  for (const Json& step : Json::parse(kExampleSetUp)) fit["Step"].push_back(step);
  fit["State"] = Json::array({Get("/state", 200)});
  fit["FaultsAnswer"] =
      Json::array({Post("/faults", R"({"commands": ["paper end", "clear"]})", 200)});
  // The faults route's three request forms: a commands list, one command, and a bare array.
  fit["FaultsRequest"] =
      Json::array({Json::parse(R"({"commands": ["paper end", "clear"]})"),
                   Json::parse(R"({"command": "clear"})"), Json::parse(R"(["clear"])")});
  fit["Log"] = Json::array({Get("/log?lines=5", 200)});
  // An unknown operation gives 404, broken JSON 400, a wrong argument count 400, a bad lines value
  // 400 and an unknown path 404; each body must fit the Error schema.
  fit["Error"] = Json::array({Post("/calls", R"({"call": "NoSuchOperation", "args": []})", 404),
                              Post("/calls", "{not json", 400),
                              Post("/calls", R"({"call": "StartImpFiscal", "args": []})", 400),
                              Get("/log?lines=x", 400), Get("/nowhere", 404)});
  // And what it refuses, the description refuses too.
  const Json misfit = {
      {"Step", Json::parse(R"([{"call": "StartImpFiscal", "args": []},
                               {"call": "NoSuchOperation", "args": []},
                               {"call": "StartImpFiscal"},
                               {"call": "StopImpFiscal", "args": [], "answers": [true]},
                               {"call": "AnalisaRetorno", "args": ["002", 1, false, false]}])")},
      {"Value", Json::parse(R"([{"params": 1}, {"date": "tomorrow"}, {"array": [], "list": []},
                                {"table": {"rows": 1}}, {"list": [1]}, [1]])")},
      {"StepLine", Json::parse(R"([{"step": 1, "call": "X", "result": null, "args": []}])")},
      {"CallsRequest", Json::parse(R"([{"steps": {}}, "StartImpFiscal",
                       [{"call": "StopImpFiscal", "args": [], "answers": [true]}]])")}};
  // The description itself: every operation's example fits its step.
  for (const auto& [name, schema] : served["components"]["schemas"].items()) {
    // Each Step_ schema's example is filed under that schema's own name.
    if (name.rfind("Step_", 0) == 0) fit[name] = Json::array({schema["example"]});
  }

  // The skips come after the service calls, so their status checks still run where Node or the
  // validator is missing.
  if (node.empty()) GTEST_SKIP() << "node is not installed (scripts/install-deps.sh)";
  if (!native.FileExists(zel::platform::JoinPath(
          kCheckDir, "node_modules/@apidevtools/swagger-parser/package.json"))) {
    GTEST_SKIP() << "the OpenAPI validator is not installed in tools/openapi-check "
                    "(scripts/install-deps.sh runs npm ci there)";
  }
  const std::string description = zel::platform::JoinPath(home_, "openapi.json");
  const std::string samples = zel::platform::JoinPath(home_, "samples.json");
  const std::string out = zel::platform::JoinPath(home_, "check.out");
  // Samples hold fit, what each named schema must accept, and misfit, what it must refuse.
  ASSERT_TRUE(native.WriteWholeFile(description, served.dump(1)));
  ASSERT_TRUE(native.WriteWholeFile(samples, Json{{"fit", fit}, {"misfit", misfit}}.dump(1)));
  // All output goes to check.out and is read back, so a failure shows what the validator said.
  const std::string command = node + " " + Quoted(check) + " " + Quoted(description) + " " +
                              Quoted(samples) + " > " + Quoted(out) + " 2>&1";
  const int status = std::system(command.c_str());
  std::string said;
  native.ReadWholeFile(out, &said);
  ASSERT_EQ(status, 0) << said;
  // A zero exit alone is not enough; the output must also report valid;.
  EXPECT_NE(said.find("valid;"), std::string::npos) << said;

  // A description with a fault is refused: the check is not a formality.
  Json broken = served;
  // Removes the responses of POST /calls and adds an unknown keyword to one schema.
  broken["paths"]["/calls"]["post"].erase("responses");
  broken["components"]["schemas"]["Text"]["nullabel"] = true;
  ASSERT_TRUE(native.WriteWholeFile(description, broken.dump()));
  const std::string again =
      node + " " + Quoted(check) + " " + Quoted(description) + " > " + Quoted(out) + " 2>&1";
  EXPECT_NE(std::system(again.c_str()), 0);
  native.ReadWholeFile(out, &said);
  // The refusal must name the missing responses.
  EXPECT_NE(said.find("responses"), std::string::npos) << said;
}

// With an access token the description is guarded like every route but the
// page.
TEST(OpenApiTokenTest, TheDescriptionNeedsTheTokenWhenTheServiceHasOne) {
  if (zel::platform::NativeIsWindows()) {
    GTEST_SKIP() << "starts and kills processes through a POSIX shell";
  }
  auto& native = zel::platform::Native();
  const std::string home = native.MakeTempDirectory("ecf-openapi-token-");
  const std::string token_file = zel::platform::JoinPath(home, "token");
  // The token file ends in a newline, yet the bearer header below, sent without it, is accepted.
  ASSERT_TRUE(native.WriteWholeFile(token_file, "s3cret\n"));
  {
    // The service runs as its own process, with the token file passed on its command line.
    ServeProcess serve(home, "--token-file " + Quoted(token_file));
    if (!serve.available()) GTEST_SKIP() << "ZEL_BUILD_BIN not set (run under ctest)";
    ASSERT_TRUE(serve.ok()) << serve.output();
    auto client = serve.Client();
    // Without an Authorization header the description answers 401.
    auto refused = client->Get("/openapi.json");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 401);
    auto served = client->Get("/openapi.json", {{"Authorization", "Bearer s3cret"}});
    ASSERT_TRUE(served);
    EXPECT_EQ(served->status, 200);
    // The served document still names the port this process listens on.
    EXPECT_EQ(Json::parse(served->body)["servers"][0]["variables"]["port"]["default"],
              std::to_string(serve.port()));
  }
  // The temporary home is removed only after the block has ended and serve is gone.
  native.RemoveTree(home);
}

}  // namespace
}  // namespace ecf::test
