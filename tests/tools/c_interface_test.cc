// The driver's plain C interface: requests in the encoding of `ecf run`,
// answers and return codes for everything that can go wrong, and the host's
// dialog handler behind the operator's messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "calls/json_codec.h"
#include "host/session.h"
#include "platform/platform.h"
#include "zel01900/testing.h"
#include "zel01900/zel01900_c.h"

namespace ecf {
namespace {

struct Answer {
  int code = 0;
  Json body;
};

Answer Send(const char* request) {
  char* text = nullptr;
  Answer answer;
  answer.code = Zel_Run(request, &text);
  EXPECT_NE(text, nullptr) << "every call leaves an answer";
  if (text != nullptr) answer.body = Json::parse(text);
  Zel_Free(text);
  return answer;
}

struct Seen {
  std::vector<std::string> texts;
  std::vector<int> questions;
  int answer = 0;
};

int ZEL_CALL Remember(void* context, const char* text, int /*kind*/, int question) {
  auto* seen = static_cast<Seen*>(context);
  seen->texts.push_back(text);
  seen->questions.push_back(question);
  return seen->answer;
}

// The steps of the demo's day up to its first receipt's closing: the till's
// start, the four configuration loads and a sale.
Json DemoSale() {
  std::string text;
  EXPECT_TRUE(zel::platform::Native().ReadWholeFile(ECF_SCENARIOS_DIR "/demo.json", &text));
  Json steps = Json::array();
  const Json demo = Json::parse(text);
  for (const Json& step : demo["steps"]) {
    steps.push_back(step);
    if (step["call"] == "FechaCupom") break;
  }
  Json request = Json::object();
  request["steps"] = steps;
  return request;
}

class CInterfaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ZelResetModuleState();
    SessionOptions options;
    options.clock = ParseIsoDateTime("2026-12-10T10:00:00");
    session_ = std::make_unique<HostSession>(options);
  }
  void TearDown() override {
    Zel_SetDialogHandler(nullptr, nullptr);
    session_.reset();
    ZelResetModuleState();
  }
  std::unique_ptr<HostSession> session_;
};

TEST_F(CInterfaceTest, RequestsThatCannotRunComeBackAsCodesAndErrors) {
  const std::string oversize = "[" + std::string(kMaxRequestBytes, ' ') + "]";
  const std::string deep = std::string(100, '[') + std::string(100, ']');
  struct Case {
    const char* request;
    int code;
    const char* error_part;
  } cases[] = {
      {"{not json", ZEL_BAD_REQUEST, "not valid JSON"},
      {"42", ZEL_BAD_REQUEST, "expected a step"},
      {R"({"call": "NoSuchOperation", "args": []})", ZEL_UNKNOWN_OPERATION, "NoSuchOperation"},
      {R"({"call": "FormataCNPJ", "args": [1, 2]})", ZEL_BAD_REQUEST, "argument"},
      {R"({"call": "FormataCNPJ", "args": ["1"], "clok": 1})", ZEL_BAD_REQUEST, "clok"},
      {R"({"steps": [], "answer": [true]})", ZEL_BAD_REQUEST, "answer"},
      {oversize.c_str(), ZEL_TOO_LARGE, "larger"},
      {deep.c_str(), ZEL_TOO_LARGE, "nested"},
      {nullptr, ZEL_TOO_LARGE, "null"},
  };
  for (const Case& c : cases) {
    const Answer answer = Send(c.request);
    EXPECT_EQ(answer.code, c.code) << (c.request ? std::string(c.request).substr(0, 60) : "null");
    ASSERT_TRUE(answer.body.contains("error")) << answer.body.dump();
    EXPECT_NE(answer.body["error"].get<std::string>().find(c.error_part), std::string::npos)
        << answer.body.dump();
  }
  // A malformed step later in a list stops the whole list before the first
  // runs: the printer's tape does not move.
  std::string tape_before;
  zel::platform::Native().ReadWholeFile(session_->TapePath(), &tape_before);
  Json steps = DemoSale()["steps"];
  steps.push_back(Json::parse(R"({"call": "VendaItem", "args": [{"params": {}}, 2]})"));
  EXPECT_EQ(Send(steps.dump().c_str()).code, ZEL_BAD_REQUEST);
  std::string tape_after;
  zel::platform::Native().ReadWholeFile(session_->TapePath(), &tape_after);
  EXPECT_EQ(tape_after, tape_before);
  // The answer may be left out.
  EXPECT_EQ(Zel_Run("{}", nullptr), ZEL_BAD_REQUEST);
}

TEST_F(CInterfaceTest, ACallBeforeTheStartIsAnExceptionInItsLineNotACrash) {
  const Answer answer = Send(R"({"call": "AbreCupom", "args": [{"params": {}}]})");
  EXPECT_EQ(answer.code, ZEL_STEP_RAISED);
  EXPECT_EQ(answer.body["step"], 1);
  EXPECT_NE(answer.body["exception"].get<std::string>().find("StartImpFiscal"), std::string::npos)
      << answer.body.dump();
  // The process goes on, and so does the interface.
  EXPECT_EQ(Send(R"({"call": "FormataCNPJ", "args": ["12345678000195"]})").code, ZEL_OK);
}

TEST_F(CInterfaceTest, ASaleRunsAndTheHostsHandlerAnswersTheOperatorsDialogs) {
  Seen seen;
  Zel_SetDialogHandler(&Remember, &seen);
  const Answer sale = Send(DemoSale().dump().c_str());
  ASSERT_EQ(sale.code, ZEL_OK) << sale.body.dump();
  ASSERT_TRUE(sale.body.is_array() && !sale.body.empty()) << sale.body.dump();
  EXPECT_EQ(sale.body.back()["call"], "FechaCupom");
  EXPECT_EQ(sale.body.back()["result"], true) << sale.body.back().dump();
  std::string tape;
  ASSERT_TRUE(zel::platform::Native().ReadWholeFile(session_->TapePath(), &tape));
  EXPECT_NE(tape.find("CUPOM FISCAL"), std::string::npos);

  // Selling with no receipt open: the driver tells the operator, through the
  // host's handler, and the step's line reports the same dialog.
  seen.texts.clear();
  const Json sale_steps = DemoSale()["steps"];
  const Json item = sale_steps[sale_steps.size() - 2];  // the last item sold
  ASSERT_EQ(item["call"], "VendaItem");
  const Answer refused = Send(item.dump().c_str());
  ASSERT_EQ(refused.code, ZEL_OK) << refused.body.dump();
  EXPECT_EQ(refused.body["result"], false);
  ASSERT_FALSE(seen.texts.empty());
  ASSERT_FALSE(refused.body["dialogs"].empty());
  EXPECT_EQ(refused.body["dialogs"].back()["text"], seen.texts.back());
}

TEST_F(CInterfaceTest, QuestionsTakeTheRequestsAnswersThenTheHandlersThenNo) {
  ASSERT_EQ(Send(DemoSale().dump().c_str()).code, ZEL_OK);
  // The product report asks the operator before it prints; `Fechado` comes
  // back true only when the operator said yes.
  const Json report = {
      {"call", "Relatorio_Produto"},
      {"args",
       {"", "", "", "", "", "", Json{{"table", {{"fields", Json::array()}, {"rows", Json::array()}}}},
        "S", "N", "002", false}}};
  auto closed = [](const Answer& answer) { return answer.body["args"][10]; };
  Seen seen;  // registered after the sale: only the report's question
  Zel_SetDialogHandler(&Remember, &seen);

  // The question among a step's dialogs (the report also gives notices).
  auto question = [](const Answer& answer) {
    const Json& line = answer.body.is_array() ? answer.body[0] : answer.body;
    for (const Json& dialog : line["dialogs"]) {
      if (dialog["question"] == true) return dialog;
    }
    return Json();
  };
  auto questions_to_handler = [&seen] {
    return std::count(seen.questions.begin(), seen.questions.end(), 1);
  };

  const Answer from_request =
      Send(Json{{"steps", {report}}, {"answers", {true}}}.dump().c_str());
  ASSERT_EQ(from_request.code, ZEL_OK) << from_request.body.dump();
  EXPECT_EQ(from_request.body[0]["args"][10], true);
  EXPECT_EQ(question(from_request)["answer"], true) << from_request.body.dump();
  EXPECT_EQ(questions_to_handler(), 0) << "the request's answer comes first";

  seen.answer = 1;
  const Answer from_handler = Send(report.dump().c_str());
  EXPECT_EQ(closed(from_handler), true) << from_handler.body.dump();
  EXPECT_EQ(questions_to_handler(), 1);
  EXPECT_EQ(question(from_handler)["answer"], true);

  Zel_SetDialogHandler(nullptr, nullptr);
  const Answer unanswered = Send(report.dump().c_str());
  EXPECT_EQ(closed(unanswered), false) << unanswered.body.dump();
  EXPECT_EQ(question(unanswered)["answer"], false);
  EXPECT_EQ(questions_to_handler(), 1);

  EXPECT_EQ(std::string(Zel_Version()), ZEL_VERSION);
}

}  // namespace
}  // namespace ecf
