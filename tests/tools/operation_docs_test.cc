// The documented table of operations: one entry per operation, its
// arguments as the exported headers declare them, the checks made from it,
// and what `ecf ops`, `ecf help` and docs/operations.md show of it.
#include "calls/operation_docs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "calls/operations.h"
#include "calls/step.h"
#include "host/commands.h"
#include "host/operation_help.h"
#include "platform/platform.h"

namespace ecf {
namespace {

// The parameter names of every function the exported headers declare, by
// function name (comments left out).
std::map<std::string, std::vector<std::string>> DeclaredParameters() {
  // Maps each declared function name to its parameter names in order, taken from every .h file
  // directly inside ECF_INCLUDE_DIR/zel01900; files with other extensions are skipped.
  std::map<std::string, std::vector<std::string>> declared;
  for (const auto& entry : std::filesystem::directory_iterator(ECF_INCLUDE_DIR "/zel01900")) {
    const std::string name = entry.path().filename().string();
    if (entry.path().extension() != ".h") continue;
    std::string text;
    // A failed read is recorded as a test failure without stopping the scan of the remaining
    // headers.
    EXPECT_TRUE(zel::platform::Native().ReadWholeFile(ECF_INCLUDE_DIR "/zel01900/" + name, &text));
    // Line comments are blanked first so that a parenthesised phrase ending in a semicolon inside
    // a comment is not taken for a declaration.
    text = std::regex_replace(text, std::regex("//[^\n]*"), "");
    // Matches an identifier, a parenthesised list holding no nested parentheses, and a closing
    // semicolon; group 1 is the function name and group 2 the raw parameter list. The regex is
    // static, so it is compiled once for all headers.
    static const std::regex declaration(R"(\b([A-Za-z_][A-Za-z0-9_]*)\s*\(([^()]*)\)\s*;)");
    for (std::sregex_iterator it(text.begin(), text.end(), declaration), end; it != end; ++it) {
      std::vector<std::string> names;
      std::stringstream params((*it)[2].str());
      std::string param;
      // Each comma-separated parameter contributes its last identifier, so "const char* text, int
      // n" gives text then n; an empty list "()" yields no pieces and so no names.
      while (std::getline(params, param, ',')) {
        std::smatch last;
        if (std::regex_search(param, last, std::regex(R"(([A-Za-z_][A-Za-z0-9_]*)\s*$)"))) {
          names.push_back(last[1]);
        }
      }
      // A lone void, as in f(void), means no parameters, so it becomes the same empty list that
      // f() gives.
      if (names.size() == 1 && names[0] == "void") names.clear();
      // emplace keeps the first declaration when a function name occurs again.
      declared.emplace((*it)[1].str(), names);
    }
  }
  return declared;
}

// A value of the documented kind, and one of a kind the argument can never
// take.
Json Sample(const std::string& kind) {
  // Each documented kind gets one value of that kind; wrapped kinds use their one-key JSON object,
  // and "any" or an unknown kind gives null.
  if (kind == "text") return "";
  if (kind == "integer") return 0;
  if (kind == "number") return 0.5;
  if (kind == "boolean") return false;
  if (kind == "date") return Json{{"date", "2026-12-10T10:00:00"}};
  if (kind == "params") return Json{{"params", Json::object()}};
  if (kind == "array") return Json{{"array", Json::array()}};
  if (kind == "table") {
    // The table sample carries one string field and an empty rows list.
    return Json::parse(R"({"table": {"fields": [{"name": "X", "type": "string", "size": 1}],
                                      "rows": []}})");
  }
  if (kind == "list") return Json{{"list", Json::array()}};
  return nullptr;
}
// Picks a value of a different JSON type: text gets a boolean, the scalars and date get a text,
// and the wrapped kinds get a bare integer. The kind "any" would also fall through to 7, but the
// caller skips it.
Json WrongSample(const std::string& kind) {
  if (kind == "text") return true;
  if (kind == "boolean" || kind == "integer" || kind == "number" || kind == "date") return "x";
  return 7;  // params, array, table, list
}

// One sample per documented argument in order, so the array's length equals the documented
// argument count.
Json SampleArgs(const OperationDoc& doc) {
  Json args = Json::array();
  for (const ArgDoc& arg : doc.args) args.push_back(Sample(arg.kind));
  return args;
}

TEST(OperationDocsTest, EveryOperationHasExactlyOneDocNamedAsItsHeaderDeclaresIt) {
  // operator[] below also inserts a zero count for an undocumented operation; the last loop then
  // finds that name among the operations, so it is reported only once.
  std::map<std::string, int> docs;
  for (const OperationDoc& doc : OperationDocs()) ++docs[doc.name];
  const auto declared = DeclaredParameters();
  for (const auto& [name, operation] : Operations()) {
    EXPECT_EQ(docs[name], 1) << name << " needs exactly one doc";
    if (docs[name] != 1) continue;
    // Compares pointers: the operation's own doc must be the very table entry that
    // FindOperationDoc returns.
    EXPECT_EQ(operation.doc, FindOperationDoc(name)) << name;
    auto it = declared.find(name);
    // ASSERT ends the whole test at the first operation that the headers do not declare.
    ASSERT_NE(it, declared.end()) << name << " is not declared in include/zel01900";
    std::vector<std::string> names;
    for (const ArgDoc& arg : FindOperationDoc(name)->args) names.push_back(arg.name);
    // The doc's argument names must match the header's parameter names in number and in order.
    EXPECT_EQ(names, it->second) << name << ": the doc's arguments differ from the header's";
  }
  for (const auto& [name, count] : docs) {
    EXPECT_EQ(Operations().count(name), 1u) << name << " is documented but not an operation";
  }
}

// The kinds the doc gives are the ones the operation takes: a value of each
// documented kind passes the check, one of another kind is refused with the
// argument's number and name, and one argument more is refused.
TEST(OperationDocsTest, TheDocumentedKindsAreTheOnesTheOperationsTake) {
  for (const OperationDoc& doc : OperationDocs()) {
    const Operation* operation = Operations().count(doc.name) ? &FindOperation(doc.name) : nullptr;
    if (operation == nullptr) continue;  // reported above
    const Json args = SampleArgs(doc);
    // The samples of every documented kind must pass the operation's check as one whole array.
    EXPECT_NO_THROW(operation->check(args)) << doc.name << " " << args.dump();
    for (size_t i = 0; i < doc.args.size(); ++i) {
      // An argument of kind any has no kind to contradict, so it is never swapped.
      if (doc.args[i].kind == "any") continue;
      Json wrong = args;
      // Only argument i is swapped while the others keep their passing samples, so any refusal
      // must come from that argument.
      wrong[i] = WrongSample(doc.args[i].kind);
      // Numbers are one-based: index 1 of an argument named Tabela must produce "argument 2
      // (Tabela): expected".
      const std::string named =
          "argument " + std::to_string(i + 1) + " (" + doc.args[i].name + "): expected";
      try {
        operation->check(wrong);
        // Reached only when check accepted the wrong value.
        ADD_FAILURE() << doc.name << " took " << wrong.dump();
      } catch (const CallError& e) {
        EXPECT_NE(std::string(e.what()).find(named), std::string::npos)
            << doc.name << ": " << e.what();
      }
    }
    Json more = args;
    // One trailing null past the documented count must be refused, so an operation cannot take
    // more arguments than its doc lists.
    more.push_back(nullptr);
    EXPECT_THROW(operation->check(more), CallError) << doc.name;
  }
}

bool LooksLikeUtf8(const std::string& text) {
  // Looks for a two-byte UTF-8 sequence in the range U+0080 to U+00FF: a lead byte C2 or C3
  // followed by a continuation byte 80 to BF, as in ç written C3 A7. The bound i + 1 < size makes
  // empty and one-byte texts return false without unsigned underflow.
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    const unsigned char lead = text[i], next = text[i + 1];
    if ((lead == 0xC2 || lead == 0xC3) && next >= 0x80 && next <= 0xBF) return true;
  }
  return false;
}

TEST(OperationDocsTest, EveryEntryIsCompleteAndWrittenInTheDriversEncoding) {
  // These are the kinds an argument or a key may be documented with.
  const std::set<std::string> kinds = {"text",   "integer", "number", "boolean", "date",
                                       "params", "array",   "table",  "list",    "any"};
  // Elements of an array argument take a narrower set of kinds, with no params, array or list
  // among them.
  const std::set<std::string> element_kinds = {"text", "integer", "number", "boolean",
                                               "date", "table",   "any"};
  for (const OperationDoc& doc : OperationDocs()) {
    SCOPED_TRACE(doc.name);
    EXPECT_FALSE(doc.family.empty());
    EXPECT_FALSE(doc.summary.empty());
    EXPECT_EQ(doc.summary.find('\n'), std::string::npos) << "the summary is one line";
    // Gathers every free text of the entry so that the encoding check at the end covers them all.
    std::vector<std::string> texts = {doc.summary, doc.details, doc.result};
    for (const ArgDoc& arg : doc.args) {
      EXPECT_EQ(kinds.count(arg.kind), 1u) << arg.name << ": " << arg.kind;
      EXPECT_TRUE(arg.direction == "in" || arg.direction == "out" || arg.direction == "in/out")
          << arg.name;
      EXPECT_FALSE(arg.meaning.empty()) << arg.name;
      texts.push_back(arg.meaning);
      for (size_t i = 0; i < arg.elements.size(); ++i) {
        // Elements are listed in index order from zero with no gaps, so entry i describes array
        // position i.
        EXPECT_EQ(arg.elements[i].index, static_cast<int>(i)) << arg.name;
        EXPECT_EQ(element_kinds.count(arg.elements[i].kind), 1u) << arg.elements[i].name;
        EXPECT_FALSE(arg.elements[i].meaning.empty()) << arg.elements[i].name;
        texts.push_back(arg.elements[i].meaning);
      }
      std::set<std::string> keys;
      for (const KeyDoc& key : arg.keys) {
        // insert returns false for a key already seen, so a key documented twice within one
        // argument fails.
        EXPECT_TRUE(keys.insert(key.key).second) << key.key << " twice";
        EXPECT_EQ(kinds.count(key.kind), 1u) << key.key;
        EXPECT_FALSE(key.meaning.empty()) << key.key;
        texts.push_back(key.meaning);
      }
    }
    for (const std::string& text : texts) {
      EXPECT_FALSE(LooksLikeUtf8(text)) << "a text in UTF-8, not Windows-1252: " << text;
    }
    // The example is steps, the operation's own last.
    Json steps;
    // ASSERT ends the test here, since the following lines read the parsed steps.
    ASSERT_NO_THROW(steps = Json::parse(doc.example)) << doc.example;
    ASSERT_TRUE(steps.is_array() && !steps.empty()) << doc.example;
    // value gives "" when the last step has no call, and that "" then differs from the name.
    EXPECT_EQ(steps.back().value("call", ""), doc.name);
  }
}

TEST(OperationDocsTest, AStepIsRefusedWhereItsDocSaysTheArgumentCannotBeUsed) {
  // These extra keys are appended to VendaItem's params, so in those cases the only fault left is
  // the one under test.
  const std::string items = R"(, "NMPROD": "ARROZ", "CDALIQ": "01", "VALOR": 1.0)";
  // Builds a 56-element array of nulls, "null" followed by 55 more ", null", which is one more
  // element than the error expected below allows.
  const std::string fifty_six = "[" + [] {
    std::string nulls = "null";
    for (int i = 1; i < 56; ++i) nulls += ", null";
    return nulls;
  }() + "]";
  struct Case {
    std::string step;
    std::string error;  // "" when the step is taken
  } cases[] = {
      {R"({"call": "AbreCupom", "args": ["x"]})",
       R"(step 3 (AbreCupom): argument 1 (Params): expected {"params": {...}}, got "x")"},
      {R"({"call": "AbreCupom", "args": [12]})", "argument 1 (Params): expected {\"params\""},
      {R"({"call": "AbreCupom", "args": [null]})", "argument 1 (Params): expected {\"params\""},
      {R"({"call": "AbreCupom", "args": [{"table": {"fields": [], "rows": []}}]})",
       "argument 1 (Params): expected {\"params\""},
      {R"({"call": "AbreCupom", "args": [{"params": []}]})",
       "argument 1 (Params): expected {\"params\""},
      {R"({"call": "VendaItem", "args": [{"params": {"QTDE": "2")" + items + "}}]}",
       R"(argument 1 (Params): key "QTDE": expected a number, got "2")"},
      {R"({"call": "VendaItem", "args": [{"params": {"UTILTEF": "N"}}]})",
       R"(key "UTILTEF": expected true or false)"},
      {R"({"call": "VendaItem", "args": [{"params": {"QTD": 2.0)" + items + "}}]}",
       R"(argument 1 (Params): unknown key "QTD" (documented: ESQUEMACOR, )"},
      // Keys match whatever their case, as the driver reads them.
      {R"({"call": "VendaItem", "args": [{"params": {"qtde": 2)" + items + "}}]}", ""},
      {R"({"call": "VerificaSerialImp", "args": [{"params": {"ANY": 1}}]})", ""},
      {R"({"call": "FechaCupom", "args": [{"array": )" + fifty_six +
           R"(}, null, {"array": [null, null, null, null]}]})",
       "argument 1 (Params): expected at most 55 elements, got 56"},
      // The elements of an array the driver reads are of their kinds, or null.
      {R"({"call": "FechaCupom", "args": [{"array": [null, "Obrigado", "002", null, false,
           true, "dez"]}, null, {"array": []}]})",
       R"(argument 1 (Params): element 6 (DESCONTO): expected a number, got "dez")"},
      {R"({"call": "FechaCupom", "args": [{"array": [null, "Obrigado", "002", null, false,
           true, 0, null, 0, "N", "", false, null, {"list": []}]}, null, {"array": []}]})",
       R"(element 13 (MOVCAIXA): expected {"table": {...}}, got {"list":[]})"},
      {R"({"call": "FechaCupom", "args": [{"array": [null, null, null, 7, null, null, 1.5]},
           null, {"array": ["anything", 1]}]})", ""},
      {R"({"call": "FechaCupom", "args": ["x", null, {"array": []}]})",
       R"(argument 1 (Params): expected {"array": [...]}, got "x")"},
      // A result array the driver writes may be longer than what it writes.
      {R"({"call": "FechaCupom", "args": [{"array": []}, null, {"array": [1, 2, 3, 4, 5]}]})", ""},
      {R"({"call": "Cancela_Cupom_Imp", "args": [{"params": {}}, {"array": [null]}]})",
       "argument 1 (Params): expected {\"array\": [...]}"},
      // What the invoker refuses by the C++ type is named too.
      {R"({"call": "CarregaAliquota", "args": ["002", {"list": []}]})",
       "argument 2 (Tabela): expected {\"table\""},
      {R"({"call": "FechaCupom", "args": [{"array": []}, "slip", {"array": []}]})",
       "argument 2 (TextosTef): expected {\"list\""},
      {R"({"call": "Nr_Cupom", "args": ["", 2]})", "argument 2 (stEsquema): expected a text"},
      {R"({"call": "AbreCupom", "args": []})", "expected 1 argument(s), got 0"},
  };
  // Every case runs as step 3, and an empty error means CheckStep must accept the step.
  for (const Case& c : cases) {
    const Json step = Json::parse(c.step);
    if (c.error.empty()) {
      EXPECT_NO_THROW(CheckStep(step, 3)) << c.step;
      continue;
    }
    try {
      CheckStep(step, 3);
      ADD_FAILURE() << "taken: " << c.step;
    } catch (const ScenarioError& e) {
      // The expected error is matched as a substring, so most cases give only its distinctive
      // part.
      EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << c.step << "\n"
                                                                        << e.what();
      // rfind at position 0 is a starts-with test: every refusal must begin with "step 3 (call):
      // ".
      EXPECT_EQ(
          std::string(e.what()).rfind("step 3 (" + step["call"].get<std::string>() + "): ", 0), 0u)
          << e.what();
    }
  }
}

// Requests as `ecf serve` and the C interface take them are checked alike,
// and the invoker refuses before calling: a start with a misspelt key never
// starts the driver.
TEST(OperationDocsTest, RequestsAndCallsAreRefusedBeforeAnythingRuns) {
  // The first step is well formed and the second is not, so the refusal must name step 2, which
  // shows that steps are counted from 1 and that checking continues past the first step.
  const Json request = Json::parse(R"([{"call": "FormataCNPJ", "args": ["1"]},
      {"call": "AbreCupom", "args": ["x"]}])");
  try {
    ParseRequest(request);
    ADD_FAILURE() << "taken";
  } catch (const ScenarioError& e) {
    EXPECT_NE(std::string(e.what()).find("step 2 (AbreCupom): argument 1 (Params)"),
              std::string::npos)
        << e.what();
  }
  try {
    // The invoke must throw on the unknown key, and DriverStarted below confirms that this
    // happened before the driver was started.
    FindOperation("StartImpFiscal").invoke(Json::parse(R"([{"params": {"CDFILAL": "0001"}}])"));
    ADD_FAILURE() << "started";
  } catch (const CallError& e) {
    EXPECT_NE(std::string(e.what()).find("unknown key \"CDFILAL\""), std::string::npos) << e.what();
  }
  EXPECT_FALSE(DriverStarted());
}

class OperationsCommandTest : public ::testing::Test {
 protected:
  // Accepts any command with the (args, out, err) signature and returns its exit code.
  int Run(int (*command)(const std::vector<std::string>&, std::ostream&, std::ostream&),
          std::vector<std::string> args) {
    // Both streams are emptied first so that out_ and err_ hold only this run's output.
    out_.str("");
    err_.str("");
    return command(args, out_, err_);
  }
  std::ostringstream out_, err_;
};

TEST_F(OperationsCommandTest, OpsListsEveryOperationOnceUnderItsFamily) {
  ASSERT_EQ(Run(OpsCommand, {}), 0) << err_.str();
  const std::string list = out_.str();
  std::istringstream lines(list);
  std::string line, family;
  std::map<std::string, int> seen;
  while (std::getline(lines, line)) {
    // A nonempty line that does not start with a space is a family heading, and it applies to the
    // operation lines that follow it.
    if (!line.empty() && line[0] != ' ') family = line;
    std::istringstream words(line);
    std::string first;
    words >> first;
    // Only lines that start with two spaces and whose first word is a documented name count as
    // operation lines; other indented lines are skipped.
    const OperationDoc* doc = line.rfind("  ", 0) == 0 ? FindOperationDoc(first) : nullptr;
    if (doc == nullptr) continue;
    ++seen[first];
    EXPECT_EQ(family, doc->family) << line;
    // The summary is looked for as ToJsonText renders it.
    EXPECT_NE(line.find(ToJsonText(doc->summary)), std::string::npos) << line;
  }
  // seen[name] is 0 for an operation missing from the list and 2 or more for one listed twice.
  for (const auto& [name, operation] : Operations()) EXPECT_EQ(seen[name], 1) << name;
  EXPECT_NE(list.find("  FechaCupom "), std::string::npos);
  // Argument kinds appear in parentheses, with a direction written before a kind such as in/out
  // array.
  EXPECT_NE(list.find("(array, list, in/out array)"), std::string::npos) << list;

  // --markdown must print exactly OperationsMarkdown(), and an unknown option exits 2 with the
  // usage on err.
  EXPECT_EQ(Run(OpsCommand, {"--markdown"}), 0);
  EXPECT_EQ(out_.str(), OperationsMarkdown());
  EXPECT_EQ(Run(OpsCommand, {"--nope"}), 2);
  EXPECT_NE(err_.str().find("usage: ecf ops"), std::string::npos);
}

TEST_F(OperationsCommandTest, HelpShowsEveryElementAndKeyAndARunnableExample) {
  for (const OperationDoc& doc : OperationDocs()) {
    ASSERT_EQ(Run(HelpCommand, {doc.name}), 0) << err_.str();
    const std::string help = out_.str();
    // Only the first 30 characters of the summary are looked for, or the whole summary when it is
    // shorter, converted by ToJsonText.
    EXPECT_NE(help.find(ToJsonText(doc.summary.substr(0, 30))), std::string::npos) << doc.name;
    for (const ArgDoc& arg : doc.args) {
      EXPECT_NE(help.find(arg.name + ": "), std::string::npos) << doc.name << " " << arg.name;
      for (const ElementDoc& e : arg.elements) {
        // Element and key names are searched with a space on each side, so a name found only
        // inside a longer word does not count.
        EXPECT_NE(help.find(" " + e.name + " "), std::string::npos) << doc.name << " " << e.name;
      }
      for (const KeyDoc& k : arg.keys) {
        EXPECT_NE(help.find(" " + k.key + " "), std::string::npos) << doc.name << " " << k.key;
      }
    }
    // The scenario printed last is the example after the till's start.
    const size_t scenario = help.rfind("{\"steps\": [");
    ASSERT_NE(scenario, std::string::npos) << help;
    // Parsing from that point to the end must give ExampleScenario, so nothing but the scenario
    // may follow it.
    EXPECT_EQ(Json::parse(help.substr(scenario)), ExampleScenario(doc)) << doc.name;
    // --example prints the scenario alone, and it must parse as a whole.
    ASSERT_EQ(Run(HelpCommand, {doc.name, "--example"}), 0);
    EXPECT_EQ(Json::parse(out_.str()), ExampleScenario(doc)) << doc.name;
  }
  // An unknown name and a missing name both exit 2 and point the user to ecf ops.
  EXPECT_EQ(Run(HelpCommand, {"NoSuchOperation"}), 2);
  EXPECT_NE(err_.str().find("ecf ops"), std::string::npos) << err_.str();
  EXPECT_EQ(Run(HelpCommand, {}), 2);
  EXPECT_NE(err_.str().find("ecf ops"), std::string::npos) << err_.str();
  EXPECT_NE(CommandUsage("ops"), "");
  EXPECT_NE(CommandUsage("help"), "");
}

TEST(OperationsMarkdownTest, DocsOperationsMdIsWhatTheTableGenerates) {
  std::string file;
  // The file is read two folders up from ECF_SCENARIOS_DIR.
  ASSERT_TRUE(
      zel::platform::Native().ReadWholeFile(ECF_SCENARIOS_DIR "/../../docs/operations.md", &file))
      << "docs/operations.md is missing; make it with `make docs`";
  // EXPECT_TRUE on == prints only the message on failure, rather than both whole texts as
  // EXPECT_EQ would.
  EXPECT_TRUE(file == OperationsMarkdown())
      << "docs/operations.md differs from the table of operations; regenerate it with `make "
         "docs` (build/bin/ecf ops --markdown > docs/operations.md)";
}

}  // namespace
}  // namespace ecf
