// Every operation's documented example runs as `ecf run` runs it, after the
// till's usual start, against the simulated printer; and a newcomer's day is
// made from nothing but what `ecf help` prints.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <sstream>

#include "calls/json_codec.h"
#include "calls/operation_docs.h"
#include "host/commands.h"
#include "host/operation_help.h"
#include "host/scenario.h"
#include "platform/platform.h"
#include "zel01900/testing.h"

namespace ecf {
namespace {

class OperationExamplesTest : public ::testing::Test {
 protected:
  void SetUp() override { ZelResetModuleState(); }
  void TearDown() override {
    ZelResetModuleState();
    for (const std::string& home : homes_) zel::platform::Native().RemoveTree(home);
  }

  // Runs `scenario` in a host folder of its own; the lines, the closing one
  // (with the paths) last.
  std::vector<Json> Run(Json scenario) {
    ZelResetModuleState();
    homes_.push_back(zel::platform::Native().MakeTempDirectory("ecf-example-test-"));
    scenario["home"] = homes_.back();
    scenario["clock"] = "2026-12-10T10:00:00";
    std::vector<Json> lines;
    RunScenario(scenario, [&](const Json& line) { lines.push_back(line); });
    return lines;
  }

  std::string Help(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    EXPECT_EQ(HelpCommand(args, out, err), 0) << err.str();
    return out.str();
  }

  std::vector<std::string> homes_;
};

bool Failed(const Json& result) { return result == Json(false) || result == Json("ERRO"); }

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

TEST_F(OperationExamplesTest, EveryExampleRunsAfterTheTillsStart) {
  const size_t set_up = Json::parse(kExampleSetUp).size();
  for (const OperationDoc& doc : OperationDocs()) {
    SCOPED_TRACE(doc.name);
    std::vector<Json> lines;
    try {
      lines = Run(ExampleScenario(doc));
    } catch (const std::exception& e) {
      ADD_FAILURE() << "the example does not run: " << e.what();
      continue;
    }
    const size_t steps = ExampleScenario(doc)["steps"].size();
    ASSERT_EQ(lines.size(), steps + 1);
    for (size_t i = 0; i < steps; ++i) {
      EXPECT_FALSE(lines[i].contains("exception")) << lines[i].dump();
    }
    for (size_t i = 0; i < set_up; ++i) {
      EXPECT_FALSE(Failed(lines[i]["result"])) << "the till's start: " << lines[i].dump();
    }
    // The operation's own step: a false result is the example's to explain.
    const Json& own = lines[steps - 1];
    EXPECT_EQ(own["call"], Json(doc.name));
    if (Failed(own["result"])) {
      const std::string said = Lower(doc.details + " " + doc.result);
      EXPECT_TRUE(said.find("example") != std::string::npos &&
                  said.find("false") != std::string::npos)
          << "the example fails and its doc does not say why: " << own.dump().substr(0, 400);
    }
  }
}

// A three-item sale paid half in cash, half by card, then an X reading, made
// from the examples `ecf help` prints and the meanings it gives.
TEST_F(OperationExamplesTest, ANewcomersSaleAndXReadingFromTheHelpAlone) {
  const Json opening = Json::parse(Help({"AbreCupom", "--example"}));
  const Json item = Json::parse(Help({"VendaItem", "--example"}))["steps"].back();
  const Json closing = Json::parse(Help({"FechaCupom", "--example"}))["steps"].back();
  const Json reading = Json::parse(Help({"Leitura_X_Imp", "--example"}))["steps"].back();

  // The till's start and the receipt's opening, as AbreCupom's example has them.
  Json steps = opening["steps"];
  // Three items (keys CDARVPROD, NMPROD, QTDE, VALOR): 2 x 5.00 + 1 x 7.50 + 3 x 0.80.
  struct Sold {
    const char* code;
    const char* name;
    double quantity, price;
  } sold[] = {{"7891000100103", "ARROZ TIPO 1 5KG", 2, 5.0},
              {"7891000200200", "FEIJAO PRETO 1KG", 1, 7.5},
              {"7891000300307", "AGUA MINERAL 500ML", 3, 0.8}};
  for (const Sold& s : sold) {
    Json step = item;
    Json& params = step["args"][0]["params"];
    params["CDARVPROD"] = s.code;
    params["NMPROD"] = s.name;
    params["QTDE"] = s.quantity;
    params["VALOR"] = s.price;
    steps.push_back(step);
  }
  // The closing: the movements of index 13 are the payments, one row each,
  // VRMOVIVEND the amount. 19.90 in all: 9.95 by card, 9.95 in cash.
  Json step = closing;
  Json& movements = step["args"][0]["array"][13]["table"];
  const auto fields = movements["fields"];
  size_t value = 0;
  for (size_t f = 0; f < fields.size(); ++f) {
    if (fields[f]["name"] == "VRMOVIVEND") value = f;
  }
  ASSERT_EQ(movements["rows"].size(), 2u);
  for (Json& row : movements["rows"]) row[value] = 9.95;
  steps.push_back(step);
  steps.push_back(reading);

  const std::vector<Json> lines = Run(Json{{"steps", steps}});
  ASSERT_EQ(lines.size(), steps.size() + 1);
  for (size_t i = 0; i + 1 < lines.size(); ++i) {
    EXPECT_FALSE(lines[i].contains("exception")) << lines[i].dump();
    EXPECT_FALSE(Failed(lines[i]["result"])) << lines[i].dump();
  }
  EXPECT_EQ(lines[lines.size() - 3]["call"], Json("FechaCupom"));
  EXPECT_EQ(lines[lines.size() - 2]["call"], Json("Leitura_X_Imp"));

  std::string tape;
  ASSERT_TRUE(zel::platform::Native().ReadWholeFile(FromJsonText(lines.back()["tape"]), &tape));
  const size_t sale = tape.find("ARROZ TIPO 1 5KG");
  ASSERT_NE(sale, std::string::npos) << tape;
  const std::string receipt = tape.substr(sale);
  for (const char* expected : {"FEIJAO PRETO 1KG", "AGUA MINERAL 500ML", "19,90", "Cartao Credito",
                               "Dinheiro", "9,95", "LEITURA X"}) {
    EXPECT_NE(receipt.find(expected), std::string::npos) << expected << "\n" << tape;
  }
  // The X reading comes after the sale.
  EXPECT_LT(receipt.find("Dinheiro"), receipt.find("LEITURA X")) << tape;
}

}  // namespace
}  // namespace ecf
