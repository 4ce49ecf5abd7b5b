// The simulated printer's refusals in the host's step lines: a step during
// which the printer refused commands says which and why, in `ecf run` and in
// the service alike, and `ecf run`'s exit status follows the refusals that
// made a step fail.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "calls/json_codec.h"
#include "host/commands.h"
#include "host/printer_control.h"
#include "host/service.h"
#include "platform/platform.h"
#include "zel01900/testing.h"

namespace ecf {
namespace {

Json Demo() {
  std::string text;
  EXPECT_TRUE(zel::platform::Native().ReadWholeFile(ECF_SCENARIOS_DIR "/demo.json", &text));
  return Json::parse(text);
}

// The demo's step that calls `call` (the first one).
Json DemoStep(const std::string& call) {
  const Json demo = Demo();
  for (const Json& step : demo["steps"]) {
    if (step["call"] == call) return step;
  }
  ADD_FAILURE() << "no " << call << " in the demo";
  return Json::object();
}

// The demo's closing of its sale, paid `cash` and `card` with no change.
Json Closing(double card, double cash) {
  Json step = DemoStep("FechaCupom");
  Json& packet = step["args"][0]["array"];
  packet[7] = 0.0;  // the change
  Json& payments = packet[13]["table"]["rows"];
  payments[0][15] = card;
  payments[1][15] = cash;
  return step;
}

// The till's start and its loads, as the demo does them.
Json Start() {
  Json steps = Json::array();
  const Json demo = Demo();
  for (const Json& step : demo["steps"]) {
    if (step["call"] == "AbreCupom") break;
    steps.push_back(step);
  }
  return steps;
}

std::vector<Json> Lines(const std::string& text) {
  std::vector<Json> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(Json::parse(line));
  return lines;
}

class PrinterRefusalsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ZelResetModuleState();
    home_ = zel::platform::Native().MakeTempDirectory("ecf-refusals-test-");
  }
  void TearDown() override {
    ZelResetModuleState();
    zel::platform::Native().RemoveTree(home_);
  }
  // Runs `steps` with `ecf run` (and `flags` before the file) in a new host
  // folder; the exit status, the lines in out_, the complaints in err_.
  int Run(const Json& steps, std::vector<std::string> flags = {}) {
    static int run = 0;
    const std::string home = zel::platform::JoinPath(home_, "run" + std::to_string(++run));
    const Json scenario = {{"home", home}, {"clock", "2026-12-10T10:00:00"}, {"steps", steps}};
    const std::string path = zel::platform::JoinPath(home_, "cenario.json");
    EXPECT_TRUE(zel::platform::Native().WriteWholeFile(path, scenario.dump()));
    std::ostringstream out, err;
    flags.push_back(path);
    const int status = RunCommand(flags, out, err);
    ZelResetModuleState();  // the next run starts the driver afresh
    out_ = Lines(out.str());
    err_ = err.str();
    return status;
  }
  // The refusals of the step line `number` (1-based).
  Json Refusals(size_t number) {
    EXPECT_LT(number - 1, out_.size());
    if (number - 1 >= out_.size()) return nullptr;
    return out_[number - 1].value("printer_refusals", Json());
  }

  std::string home_;
  std::vector<Json> out_;
  std::string err_;
};

// A sale with no receipt open, a sale paid below its total and a second Z
// on the same day: each step that failed on the printer names the refused
// command with the printer's reason, and the run exits 1 naming them.
TEST_F(PrinterRefusalsTest, RefusedStepsCarryThePrintersReasons) {
  Json steps = Start();
  const size_t started = steps.size();
  steps.push_back(DemoStep("VendaItem"));  // no receipt open yet
  steps.push_back(DemoStep("AbreCupom"));
  steps.push_back(DemoStep("VendaItem"));  // 18,50
  steps.push_back(Closing(5.0, 5.0));
  steps.push_back(DemoStep("Cancela_Cupom_Imp"));
  steps.push_back(DemoStep("Reducao_Z_Imp"));
  steps.push_back(DemoStep("Reducao_Z_Imp"));

  ASSERT_EQ(Run(steps), 1) << err_;
  ASSERT_EQ(out_.size(), steps.size() + 1);
  const struct {
    size_t step;
    const char* command;
    const char* reason;  // UTF-8
  } refused[] = {
      {started + 1, "IBM_FI_VendeItemDepartamento", "cupom fiscal não aberto"},
      {started + 4, "IBM_FI_TerminaFechamentoCupom",
       "pagamento menor que o total do cupom (falta 8,50)"},
      {started + 7, "IBM_FI_ReducaoZ", "redução Z do dia já emitida (movimento de 10/12/2026)"},
  };
  for (const auto& r : refused) {
    EXPECT_EQ(out_[r.step - 1]["result"], Json(false)) << out_[r.step - 1].dump();
    EXPECT_EQ(Refusals(r.step), Json::parse(std::string(R"([{"command": ")") + r.command +
                                            R"(", "reason": ")" + r.reason + R"("}])"))
        << out_[r.step - 1].dump();
    EXPECT_NE(err_.find("step " + std::to_string(r.step) + " (" +
                        out_[r.step - 1]["call"].get<std::string>() + "): " + r.command + ": " +
                        r.reason),
              std::string::npos)
        << err_;
  }
  EXPECT_NE(err_.find("in 3 of " + std::to_string(steps.size()) + " steps"), std::string::npos)
      << err_;
  // The steps the printer carried out have no refusals.
  for (size_t step : {started + 2, started + 3, started + 5, started + 6}) {
    EXPECT_FALSE(out_[step - 1].contains("printer_refusals")) << out_[step - 1].dump();
    EXPECT_EQ(out_[step - 1]["result"], Json(true)) << out_[step - 1].dump();
  }

  // --exit-zero keeps 0, with the same lines and summary.
  EXPECT_EQ(Run(steps, {"--exit-zero"}), 0);
  EXPECT_EQ(Refusals(started + 1)[0]["reason"], Json("cupom fiscal não aberto"));
  EXPECT_NE(err_.find("the printer refused commands"), std::string::npos) << err_;
}

// The start closes whatever document a stopped session left open; the
// printer refuses those closings when nothing is open, and the start goes
// on: the line shows them, and the run still exits 0.
TEST_F(PrinterRefusalsTest, RefusalsAStepGotPastDoNotFailTheRun) {
  Json steps = Start();
  steps.push_back(DemoStep("AbreCupom"));
  steps.push_back(DemoStep("VendaItem"));
  steps.push_back(Closing(10.0, 8.5));
  ASSERT_EQ(Run(steps), 0) << err_;
  EXPECT_EQ(err_, "");
  ASSERT_EQ(out_[0]["call"], Json("StartImpFiscal"));
  EXPECT_EQ(out_[0]["result"], Json(true));
  const Json closings = Json::parse(R"([
      {"command": "IBM_FI_FechaComprovanteNaoFiscalVinculado",
       "reason": "comprovante vinculado não aberto"},
      {"command": "IBM_FI_FechaRelatorioGerencial", "reason": "relatório gerencial não aberto"}])");
  EXPECT_EQ(Refusals(1), closings);
  for (size_t i = 1; i < steps.size(); ++i) {
    EXPECT_FALSE(out_[i].contains("printer_refusals")) << out_[i].dump();
  }
  EXPECT_EQ(out_[steps.size() - 1]["result"], Json(true)) << "paid in full";
}

// The service answers the same lines: a step refused by the printer carries
// its reasons there too.
TEST_F(PrinterRefusalsTest, TheServiceLinesCarryTheRefusals) {
  SessionOptions options;
  options.home = zel::platform::JoinPath(home_, "serve");
  options.clock = ParseIsoDateTime("2026-12-10T10:00:00");
  Service service(options);
  Json steps = Start();
  steps.push_back(DemoStep("Reducao_Z_Imp"));
  steps.push_back(DemoStep("AbreCupom"));
  const Reply reply = service.Calls(Json{{"steps", steps}}.dump(), "");
  ASSERT_EQ(reply.status, 200) << reply.body.dump();
  const Json& opened = reply.body.back();
  EXPECT_EQ(opened["result"], Json(false)) << opened.dump();
  const Json expected = Json::parse(R"json([{"command": "IBM_FI_AbreCupomMFD",
      "reason": "redução Z do dia já emitida (movimento de 10/12/2026)"}])json");
  EXPECT_EQ(opened["printer_refusals"], expected) << opened.dump();
  EXPECT_FALSE(reply.body[reply.body.size() - 2].contains("printer_refusals")) << "the Z was made";
}

TEST(RefusalsTextTest, EachLineIsACommandAndItsReason) {
  const Json expected = Json::parse(R"([
      {"command": "IBM_FI_ReducaoZ", "reason": "cupom fiscal aberto"},
      {"command": "IBM_FI_Sangria", "reason": "parâmetro inválido: valor\tda sangria"}])");
  EXPECT_EQ(
      ParseRefusalsText("IBM_FI_ReducaoZ\tcupom fiscal aberto\n"
                        "sem tabula\xC3\xA7\xC3\xA3o\n"
                        "\tsem comando\n"
                        "IBM_FI_Sangria\tpar\xC3\xA2metro inv\xC3\xA1lido: valor\tda sangria\r\n"),
      expected);
  EXPECT_EQ(ParseRefusalsText(""), Json::array());
}

}  // namespace
}  // namespace ecf
