// `ecf demo`'s business day as the program runs it: its dates follow the day
// it runs on (so the fiscal menu's files cover the day it made, whatever the
// date), the card slip follows the card payment, the till-closing and product
// reports add up to what the day sold and the cash it moved, and every step
// that answers false says why.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "calls/json_codec.h"
#include "host/commands.h"
#include "host/demo.h"
#include "host/scenario.h"
#include "platform/platform.h"
#include "runtime/datetime.h"
#include "zel01900/testing.h"

namespace ecf {
namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The tape's documents, each the lines between two rules of 48 "=".
std::vector<std::vector<std::string>> Documents(const std::string& tape) {
  std::vector<std::vector<std::string>> documents;
  bool inside = false;
  for (const std::string& line : Lines(tape)) {
    if (line == std::string(48, '=')) {
      if (!inside) documents.emplace_back();
      inside = !inside;
    } else if (inside) {
      documents.back().push_back(line);
    }
  }
  return documents;
}

bool Holds(const std::vector<std::string>& document, const std::string& text) {
  for (const std::string& line : document) {
    if (line.find(text) != std::string::npos) return true;
  }
  return false;
}

// The amount at the end of the first line that starts with `label`; "" when
// no line does.
std::string AmountOf(const std::vector<std::string>& document, const std::string& label) {
  static const std::regex amount(R"((-?[0-9.]*[0-9]+,[0-9]{2})\s*$)");
  for (const std::string& line : document) {
    std::smatch match;
    if (line.rfind(label, 0) == 0 && std::regex_search(line, match, amount)) return match[1];
  }
  return "";
}

std::string DateText(const char* format, zel::TDateTime day) {
  int year = 0, month = 0, date = 0;
  zel::DecodeDate(day, year, month, date);
  char buffer[16];
  if (std::string(format) == "dmy") {
    std::snprintf(buffer, sizeof buffer, "%02d/%02d/%04d", date, month, year);
  } else {
    std::snprintf(buffer, sizeof buffer, "%04d%02d%02d", year, month, date);
  }
  return buffer;
}

// Units sold per product code by the scenario's receipts that were closed
// (a receipt cancelled before its closing sold nothing).
std::map<std::string, double> UnitsSold(const Json& scenario) {
  std::map<std::string, double> sold, receipt;
  for (const Json& step : scenario["steps"]) {
    const std::string call = step["call"].get<std::string>();
    if (call == "AbreCupom") {
      receipt.clear();
    } else if (call == "VendaItem") {
      const Json& item = step["args"][0]["params"];
      receipt[item["CDARVPROD"].get<std::string>()] += item["QTDE"].get<double>();
    } else if (call == "FechaCupom") {
      for (const auto& [code, units] : receipt) sold[code] += units;
      receipt.clear();
    } else if (call == "Cancela_Cupom_Imp") {
      receipt.clear();
    }
  }
  return sold;
}

class DemoDayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ZelResetModuleState();
    home_ = zel::platform::Native().MakeTempDirectory("ecf-demo-day-");
  }
  void TearDown() override {
    ZelResetModuleState();
    zel::platform::Native().RemoveTree(home_);
  }
  // Runs the demo's scenario moved to `day`, on a clock fixed at 10:00 that
  // day; keeps the lines and the tape.
  void RunOn(zel::TDateTime day) {
    scenario_ = DemoScenario(day);
    scenario_["home"] = home_;
    scenario_["clock"] = FormatIsoDateTime(zel::DateOf(day) + zel::EncodeTime(10, 0, 0, 0));
    lines_.clear();
    RunScenario(scenario_, [&](const Json& line) { lines_.push_back(line); });
    ASSERT_EQ(lines_.size(), scenario_["steps"].size() + 1);
    ASSERT_TRUE(zel::platform::Native().ReadWholeFile(
        FromJsonText(lines_.back()["tape"].get<std::string>()), &tape_));
  }
  std::string File(const std::string& relative) const {
    std::string text;
    zel::platform::Native().ReadWholeFile(zel::platform::JoinPath(home_, relative), &text);
    return text;
  }
  // The one file in `folder` of the host folder whose name starts with
  // `prefix`; "" when there is none.
  std::string Named(const std::string& folder, const std::string& prefix) const {
    std::string found;
    const std::filesystem::path dir = std::filesystem::path(home_) / folder;
    if (!std::filesystem::is_directory(dir)) return found;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
      const std::string name = entry.path().filename().string();
      if (name.rfind(prefix, 0) == 0) found = folder + "/" + name;
    }
    return found;
  }
  std::string home_;
  Json scenario_;
  std::vector<Json> lines_;
  std::string tape_;
};

TEST(DemoDatesTest, EveryDateOfTheScenarioMovesToTheDayAndNothingElse) {
  const Json sample = Json::parse(R"({"steps": [
      {"call": "A", "args": ["01/12/2026", "10/12/2026", {"date": "2026-12-10T18:00:00"},
        {"array": ["002", "10/12/2026"]}, {"params": {"DT": "09/12/2026"}},
        {"table": {"fields": [], "rows": [["2026-12-10T09:01:00", 10.0, "000017"]]}},
        "10/12/20261", "32/12/2026", "2026-12-10", "Fim do turno", "", 1]}]})");
  struct Case {
    int year, month, day;
    const char* first;
    const char* last;
    const char* stamp;
    const char* in_bundle;
  };
  for (const Case& c :
       {Case{2026, 12, 10, "01/12/2026", "10/12/2026", "2026-12-10", "09/12/2026"},
        Case{2027, 1, 3, "25/12/2026", "03/01/2027", "2027-01-03", "02/01/2027"},
        Case{2028, 3, 1, "21/02/2028", "01/03/2028", "2028-03-01", "29/02/2028"},
        Case{2026, 11, 30, "21/11/2026", "30/11/2026", "2026-11-30", "29/11/2026"}}) {
    const Json moved =
        MoveDemoToDay(sample, zel::EncodeDateTime(c.year, c.month, c.day, 23, 59, 0, 0));
    const Json& args = moved["steps"][0]["args"];
    SCOPED_TRACE(c.last);
    EXPECT_EQ(args[0], Json(c.first));
    EXPECT_EQ(args[1], Json(c.last));
    EXPECT_EQ(args[2]["date"], Json(std::string(c.stamp) + "T18:00:00"));
    EXPECT_EQ(args[3]["array"], Json::array({"002", c.last}));
    EXPECT_EQ(args[4]["params"]["DT"], Json(c.in_bundle));
    EXPECT_EQ(args[5]["table"]["rows"][0],
              Json::array({std::string(c.stamp) + "T09:01:00", 10.0, "000017"}));
    // Texts that are not a date, or not a whole one, stay as they are.
    for (size_t i = 6; i < args.size(); ++i) EXPECT_EQ(args[i], sample["steps"][0]["args"][i]);
  }
}

// The fiscal menu's files cover the day the demo made, on any day: the
// fiscal-memory reading lists the day's reduction, the MFD mirror the day's
// documents, the Ato COTEPE file the day's reduction record.
class DemoFilesTest : public DemoDayTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(DemoFilesTest, TheFiscalMenuFilesHoldTheDayTheDemoMade) {
  const zel::TDateTime day = ParseIsoDateTime(GetParam());
  ASSERT_NO_FATAL_FAILURE(RunOn(day));
  for (size_t i = 0; i + 1 < lines_.size(); ++i) {
    EXPECT_FALSE(lines_[i].contains("exception")) << lines_[i].dump();
    if (lines_[i]["call"] != Json("GeraReciboSangria")) {
      EXPECT_NE(lines_[i]["result"], Json(false)) << lines_[i].dump();
    }
  }
  const std::string dmy = DateText("dmy", day);
  const std::string reading = Named("Dados/MenuFiscal", "LMFS_");
  ASSERT_FALSE(reading.empty());
  EXPECT_NE(File(reading).find("CRZ:0001 " + dmy), std::string::npos) << File(reading);

  const std::string mirror = Named("MenuFiscal", "Espelho_MFD_");
  ASSERT_FALSE(mirror.empty());
  EXPECT_NE(File(mirror).find("COO 000001 - " + dmy), std::string::npos) << File(mirror);
  EXPECT_EQ(File(mirror).find("REGISTROS: 0"), std::string::npos) << File(mirror);

  const std::string mfd = Named("Dados/MenuFiscal", "IBM_" + DateText("ymd", day));
  ASSERT_FALSE(mfd.empty());
  EXPECT_NE(File(mfd).find("COO 000001"), std::string::npos);

  bool reduction = false;
  for (const std::string& line : Lines(File("Dados/MenuFiscal/Ato_Cotepe.txt"))) {
    if (line.rfind("E12", 0) == 0 && line.find(DateText("ymd", day)) != std::string::npos) {
      reduction = true;
    }
  }
  EXPECT_TRUE(reduction) << File("Dados/MenuFiscal/Ato_Cotepe.txt");
}

INSTANTIATE_TEST_SUITE_P(AnyDay, DemoFilesTest,
                         ::testing::Values("2026-12-10T00:00:00",  // the scenario's own day
                                           "2026-12-12T00:00:00", "2027-01-01T00:00:00",
                                           "2028-02-29T00:00:00", "2030-07-31T00:00:00"));

// The card slip goes into a linked receipt for the card payment of the sale:
// the payment form and amount the linked receipt names are those of the
// sale's card payment.
TEST_F(DemoDayTest, TheCardSlipIsLinkedToTheCardPayment) {
  ASSERT_NO_FATAL_FAILURE(RunOn(zel::EncodeDate(2027, 3, 15)));
  const auto documents = Documents(tape_);
  const std::vector<std::string>* sale = nullptr;
  const std::vector<std::string>* linked = nullptr;
  for (const auto& document : documents) {
    if (!sale && Holds(document, "CUPOM FISCAL") && Holds(document, "TROCO R$")) sale = &document;
    if (!linked && Holds(document, "COO do documento vinculado:")) linked = &document;
  }
  ASSERT_TRUE(sale && linked) << tape_;
  EXPECT_TRUE(Holds(*linked, "COO do documento vinculado:               000001")) << tape_;
  const std::string card = AmountOf(*sale, "Cartao Credito");
  EXPECT_EQ(card, "20,00");
  EXPECT_EQ(AmountOf(*linked, "Cartao Credito"), card);
  EXPECT_EQ(AmountOf(*linked, "Dinheiro"), "");
  // The slip's own text tells the same amount.
  EXPECT_TRUE(Holds(*linked, "VALOR: R$ " + card));
}

// The till-closing reports: what the host tables hand over is what the day
// did. The product reports list exactly the units the closed receipts sold,
// their total is the day's net sales, and the closing reports come out even
// (SOBRA 0,00) with the withdrawals, supply and change voucher the printer
// registered.
TEST_F(DemoDayTest, TheClosingReportsAddUpToTheDay) {
  ASSERT_NO_FATAL_FAILURE(RunOn(zel::EncodeDate(2027, 3, 15)));
  const auto documents = Documents(tape_);

  std::map<std::string, std::string> expected;
  for (const auto& [code, units] : UnitsSold(scenario_)) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.2f", units);
    std::string text = buffer;
    text.replace(text.find('.'), 1, ",");
    expected[code] = text;
  }
  ASSERT_FALSE(expected.empty());

  std::string net_sales;
  for (const Json& line : lines_) {
    if (line.value("call", std::string()) == "DadosUltimaRedZ") {
      net_sales = line["args"][1]["array"][48].get<std::string>();
    }
  }
  ASSERT_FALSE(net_sales.empty());
  while (net_sales.size() > 4 && net_sales[0] == '0') net_sales.erase(0, 1);

  const std::vector<std::string>* reading_x = nullptr;
  for (const auto& document : documents) {
    if (Holds(document, "LEITURA X")) reading_x = &document;
  }
  ASSERT_NE(reading_x, nullptr);

  static const std::regex product(R"(^([0-9]{13}) .{17} +([0-9]+,[0-9]{2}) +([0-9]+,[0-9]{2})$)");
  int product_reports = 0, closing_reports = 0;
  for (const auto& document : documents) {
    if (Holds(document, "RELATORIO DE PRODUTOS")) {
      ++product_reports;
      std::map<std::string, std::string> listed;
      for (const std::string& line : document) {
        std::smatch match;
        if (std::regex_match(line, match, product)) listed[match[1]] = match[2];
      }
      EXPECT_EQ(listed, expected) << tape_;
    }
    if (Holds(document, "TOTAL VENDAS")) {
      ++closing_reports;
      EXPECT_FALSE(Holds(document, "FALTA")) << tape_;
      EXPECT_EQ(AmountOf(document, "SOBRA"), "0,00") << tape_;
      EXPECT_EQ(AmountOf(document, "TOTAL VENDAS"), net_sales);
      // The movements handed to the report are the ones the printer took.
      EXPECT_EQ(AmountOf(document, "SUPRIMENTO"), AmountOf(*reading_x, "Suprimento"));
      EXPECT_EQ(AmountOf(document, "CONTRA-VALE EMITIDO"),
                AmountOf(*reading_x, "01 CONTRA-VALE EMITIDO"));
      EXPECT_EQ(AmountOf(document, "Dinheiro"), AmountOf(*reading_x, "Sangria"));
      EXPECT_EQ(AmountOf(document, "Cartao Credito"), AmountOf(*reading_x, "Cartao Credito"));
    }
  }
  // The till period's reports and the day's.
  EXPECT_EQ(product_reports, 2);
  EXPECT_EQ(closing_reports, 2);
  // Everything in the drawer was withdrawn: the printer's cash ends at zero.
  EXPECT_EQ(AmountOf(*reading_x, "Dinheiro"), "0,00") << tape_;
}

// Why a false answer: the printer's refusals first, then the operator's no,
// then the driver's message; an ordinary false says what it means.
TEST(DemoWhyFalseTest, TheReasonComesFromTheStep) {
  struct Case {
    const char* line;
    const char* reason;
  };
  for (
      const Case& c : {
          Case{
              R"({"call": "Sangria", "result": false, "printer_refusals": ["ST2 1: comando não executado"],
                    "dialogs": [{"text": "Erro ao enviar comando para a impressora.", "kind": 0,
                                 "question": false, "answer": false}]})",
              "the printer refused: ST2 1: comando não executado"},
          Case{R"({"call": "Sangria", "result": false,
                    "printer_refusals": [{"text": "Papel acabou"}], "dialogs": []})",
               "the printer refused: Papel acabou"},
          Case{R"({"call": "Sangria", "result": false,
                    "dialogs": [{"text": "Erro ao enviar comando para a impressora.", "kind": 0,
                                 "question": false, "answer": false}]})",
               "the driver said \"Erro ao enviar comando para a impressora.\""},
          Case{R"({"call": "ImprimeTef", "result": false, "printer_refusals": [],
                    "dialogs": [{"text": "Impressora não responde. Imprimir novamente?", "kind": 3,
                                 "question": true, "answer": false}]})",
               "the operator answered no to \"Impressora não responde. Imprimir novamente?\""},
          Case{R"({"call": "GeraReciboSangria", "result": false,
                    "dialogs": [{"text": "Deseja abrir o caixa?", "kind": 1, "question": true, "answer": false},
                                {"text": "Confirma impressão da redução z?", "kind": 1, "question": true, "answer": true}]})",
               "the operator answered no to \"Deseja abrir o caixa?\" (it answers true only when "
               "the "
               "till is opened again)"},
          Case{R"({"call": "FechaPorta", "result": false, "dialogs": []})",
               "the driver showed no message; the debug log has the printer's answers"},
      }) {
    EXPECT_EQ(WhyFalse(Json::parse(c.line)), c.reason) << c.line;
  }
}

// `ecf demo` itself, on today's clock: it succeeds, and a step that answers
// false is followed, after its dialogs, by the reason.
TEST_F(DemoDayTest, EveryFalseStepOfTheDemoSaysWhy) {
  std::ostringstream out, err;
  ASSERT_EQ(DemoCommand({"--home", home_}, out, err), 0) << err.str();
  const std::vector<std::string> lines = Lines(out.str());
  static const std::regex step(R"(^ ?[0-9]+\. ([A-Za-z_0-9]+)\.* (.*)$)");
  int falses = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    std::smatch match;
    if (!std::regex_match(lines[i], match, step) || match[2] != "false") continue;
    ++falses;
    size_t next = i + 1;
    while (next < lines.size() && lines[next].rfind("      [", 0) == 0) ++next;
    ASSERT_LT(next, lines.size());
    EXPECT_EQ(lines[next].rfind("      why false: ", 0), 0u) << out.str();
    if (match[1] == "GeraReciboSangria") {
      EXPECT_NE(lines[next].find("\"Deseja abrir o caixa?\""), std::string::npos) << lines[next];
    }
  }
  EXPECT_GE(falses, 1) << out.str();  // the closing's ordinary false
  EXPECT_EQ(out.str().find("FALTA"), std::string::npos) << out.str();
}

}  // namespace
}  // namespace ecf
