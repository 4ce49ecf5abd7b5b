// Why the simulated printer refused a command: each refusal carries the
// printer's reason in the operator's words, the answer (code, status bytes,
// tape) stays the vendor's, and the library keeps the refusals with their
// entry points until the control command "refusals" reads them.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "emulator/ibmfi32.h"
#include "emulator/session.h"
#include "printer_fixture.h"
#include "support/sandbox_platform.h"

namespace zel::emu::test {
namespace {

using Step = std::function<void(PrinterTest&, Printer&)>;
using Command = std::function<int(Printer&)>;

// Sells one item at quantity 1,000, so its total is the unit price: 10,00 unless a case passes
// another. The cases change the rate code (to reach the unprogrammed-rate refusal) or the price
// (to reach the blank-price refusal).
int Sell(Printer& p, const char* tax = "01", const char* price = "10,00") {
  return p.SellItem("1", "ITEM", tax, price, "1,000", "0000", "0000", "01", "UN");
}

// One parameterized case. `setup` brings the printer to the state where `command` is refused.
// `command` must return `code`, and the printer must then give `reason`. `name` becomes the test's
// suffix through the instantiation's name generator, so each name must be unique and usable as a
// test name.
struct ReasonCase {
  const char* name;
  Step setup;  // brings the printer where the command is refused
  Command command;
  int code;
  const char* reason;  // Windows-1252
};

// Puts the ReasonCase parameter on top of PrinterTest, whose p() is the printer each step and
// command works on.
class RefusalReasonTest : public PrinterTest, public ::testing::WithParamInterface<ReasonCase> {};

TEST_P(RefusalReasonTest, TheRefusalSaysWhyAndTheAnswerIsTheVendors) {
  const ReasonCase& c = GetParam();
  c.setup(*this, p());
  // Drains what the setup left: the tape of its accepted commands, and any reason from a refusal
  // of its own. The checks below then see only the refused command's output.
  p().TakePrintout();
  p().TakeRefusalReason();
  EXPECT_EQ(c.command(p()), c.code);
  EXPECT_EQ(p().TakePrintout(), "") << "a refused command prints nothing";
  EXPECT_EQ(p().TakeRefusalReason(), c.reason);
  // A reason is handed out once. A second take with no command in between must give nothing.
  EXPECT_EQ(p().TakeRefusalReason(), "") << "taken once";
}

// For cases refused from the freshly set up printer, with no receipt or report open.
void Nothing(PrinterTest&, Printer&) {}

// The setups build on each other: each calls the previous one and adds one command. A failing
// ASSERT stops the setup, and the test then fails at the command's check.
void Selling(PrinterTest&, Printer& p) {
  ASSERT_EQ(p.OpenReceipt("", "", ""), kOk);
  ASSERT_EQ(Sell(p), kOk);
}

// Once closing has started, items are refused and payments are accepted.
void Totalling(PrinterTest& t, Printer& p) {
  Selling(t, p);
  ASSERT_EQ(p.StartClosing("D", "$", "0"), kOk);
}

// Pays 4,50 of the 10,00 total, so FinishClosing is refused with 10,00 - 4,50 = 5,50 missing, the
// figure the expected reason carries.
void PartlyPaid(PrinterTest& t, Printer& p) {
  Totalling(t, p);
  ASSERT_EQ(p.Pay("Dinheiro", "4,50"), kOk);
}

// Item 1 cancelled once, so cancelling it again names it as already cancelled.
void ItemCancelled(PrinterTest& t, Printer& p) {
  Selling(t, p);
  ASSERT_EQ(p.CancelItem("1"), kOk);
}

// A whole receipt paid exactly. It leaves a day with movement and a last fiscal receipt that
// CancelReceipt could act on.
void Sold(PrinterTest&, Printer& p) {
  ASSERT_EQ(p.OpenReceipt("", "", ""), kOk);
  ASSERT_EQ(Sell(p), kOk);
  ASSERT_EQ(p.StartClosing("D", "$", "0"), kOk);
  ASSERT_EQ(p.Pay("Dinheiro", "10,00"), kOk);
  ASSERT_EQ(p.FinishClosing(""), kOk);
}

// Supply issues another document after the receipt. CancelReceipt is then refused because the
// receipt is no longer the last document.
void SoldThenSupply(PrinterTest& t, Printer& p) {
  Sold(t, p);
  ASSERT_EQ(p.Supply("1,00", ""), kOk);
}

// After this day's Z, both a second Z and a new receipt are refused with the same reason, which
// names the day of the movement.
void ZDone(PrinterTest& t, Printer& p) {
  Sold(t, p);
  ASSERT_EQ(p.ReductionZ(), kOk);
}

// The printer at work on 10/12/2026, then switched on the next day.
void NextDayWithoutZ(PrinterTest& t, Printer& p) {
  Sold(t, p);
  // Only the computer's clock moves. The day's movement stays without its Z, so the next
  // OpenReceipt is refused as a pending Z for the earlier day.
  p.SetComputerTime(EncodeDateTime(2026, 12, 11, 9, 0, 0, 0));
}

// A Z for 10/12/2026, then a clock set back a day.
void ClockBehind(PrinterTest& t, Printer& p) {
  ZDone(t, p);
  // Sets the clock one day before the day that has a Z. The reason quotes both days.
  p.SetComputerTime(EncodeDateTime(2026, 12, 9, 9, 0, 0, 0));
}

// Sets the paper fault straight in the printer's memory, with no command, so nothing is printed or
// refused before OpenReceipt.
void NoPaper(PrinterTest&, Printer& p) { p.mutable_memory().faults.paper = PaperLevel::kEnd; }

// An open management report makes a sale fail with the receipt-not-open reason, plus a note that a
// report is open.
void Report(PrinterTest&, Printer& p) { ASSERT_EQ(p.Report("texto"), kOk); }

// Starts from the forms already in the table and programs new ones up to kMaxPaymentForms. The
// expected reason carries the limit as 20, so this case also pins kMaxPaymentForms at 20.
void FormsFull(PrinterTest&, Printer& p) {
  for (int i = static_cast<int>(p.memory().forms.size()); i < kMaxPaymentForms; ++i) {
    ASSERT_EQ(p.ProgramPaymentForm("Forma " + std::to_string(i), "1"), kOk);
  }
}

// The codes are the vendor's: -1 for most refusals, -2 for bad parameters, -3 for an unprogrammed
// rate, -24 for an unprogrammed payment form. The simulated failure returns whatever code it was
// given.
INSTANTIATE_TEST_SUITE_P(
    Reasons, RefusalReasonTest,
    ::testing::Values(
        ReasonCase{"sale_without_receipt", Nothing, [](Printer& p) { return Sell(p); }, -1,
                   "cupom fiscal n\xE3o aberto"},
        ReasonCase{"closing_without_receipt", Nothing,
                   [](Printer& p) { return p.FinishClosing(""); }, -1,
                   "cupom fiscal n\xE3o aberto"},
        ReasonCase{"sale_during_report", Report, [](Printer& p) { return Sell(p); }, -1,
                   "cupom fiscal n\xE3o aberto (relat\xF3rio gerencial aberto)"},
        ReasonCase{"receipt_already_open", Selling,
                   [](Printer& p) { return p.OpenReceipt("", "", ""); }, -1,
                   "cupom fiscal j\xE1 aberto"},
        ReasonCase{"payment_below_total", PartlyPaid,
                   [](Printer& p) { return p.FinishClosing(""); }, -1,
                   "pagamento menor que o total do cupom (falta 5,50)"},
        ReasonCase{"payment_before_closing", Selling,
                   [](Printer& p) { return p.Pay("Dinheiro", "10,00"); }, -1,
                   "fechamento do cupom n\xE3o iniciado"},
        ReasonCase{"item_after_closing_started", Totalling, [](Printer& p) { return Sell(p); }, -1,
                   "cupom em fechamento: n\xE3o aceita mais itens nem cancelamento de item"},
        ReasonCase{"item_not_found", Selling, [](Printer& p) { return p.CancelItem("0009"); }, -1,
                   "item 9 n\xE3o encontrado no cupom"},
        ReasonCase{"item_cancelled_twice", ItemCancelled,
                   [](Printer& p) { return p.CancelItem("1"); }, -1, "item 1 j\xE1 cancelado"},
        ReasonCase{"clock_behind_the_last_day", ClockBehind,
                   [](Printer& p) { return p.OpenReceipt("", "", ""); }, -1,
                   "rel\xF3gio da impressora (09/12/2026) anterior ao \xFAltimo movimento "
                   "(10/12/2026)"},
        ReasonCase{"z_twice", ZDone, [](Printer& p) { return p.ReductionZ(); }, -1,
                   "redu\xE7\xE3o Z do dia j\xE1 emitida (movimento de 10/12/2026)"},
        ReasonCase{"sale_after_the_days_z", ZDone,
                   [](Printer& p) { return p.OpenReceipt("", "", ""); }, -1,
                   "redu\xE7\xE3o Z do dia j\xE1 emitida (movimento de 10/12/2026)"},
        ReasonCase{"z_pending_from_yesterday", NextDayWithoutZ,
                   [](Printer& p) { return p.OpenReceipt("", "", ""); }, -1,
                   "redu\xE7\xE3o Z pendente do movimento de 10/12/2026"},
        ReasonCase{"no_paper", NoPaper, [](Printer& p) { return p.OpenReceipt("", "", ""); }, -1,
                   "impressora sem papel"},
        ReasonCase{"rate_not_programmed", Selling, [](Printer& p) { return Sell(p, "09"); }, -3,
                   "al\xEDquota 09 n\xE3o programada"},
        ReasonCase{"payment_form_not_programmed", Totalling,
                   [](Printer& p) { return p.Pay("Cheque", "10,00"); }, -24,
                   "forma de pagamento n\xE3o programada: Cheque"},
        ReasonCase{"report_not_open", Nothing, [](Printer& p) { return p.CloseReport(); }, -1,
                   "relat\xF3rio gerencial n\xE3o aberto"},
        ReasonCase{"linked_not_open", Selling, [](Printer& p) { return p.CloseLinked(); }, -1,
                   "comprovante vinculado n\xE3o aberto"},
        ReasonCase{"blank_price", Selling, [](Printer& p) { return Sell(p, "01", ""); }, -2,
                   "par\xE2metro inv\xE1lido: pre\xE7o unit\xE1rio em branco"},
        ReasonCase{"bad_quantity", Selling,
                   [](Printer& p) {
                     // A second item whose only fault is the quantity "0". Tax, price and unit are
                     // valid, so the quantity is what the reason names.
                     return p.SellItem("2", "OUTRO", "01", "1,00", "0", "0000", "0000", "01", "UN");
                   },
                   -2, "par\xE2metro inv\xE1lido: quantidade"},
        ReasonCase{"discount_whole_subtotal", Selling,
                   [](Printer& p) { return p.StartClosing("D", "$", "10,00"); }, -2,
                   "desconto (10,00) n\xE3o menor que o subtotal (10,00)"},
        ReasonCase{"payment_forms_full", FormsFull,
                   [](Printer& p) { return p.ProgramPaymentForm("Mais uma", "1"); }, -1,
                   "tabela de formas de pagamento lotada (20)"},
        ReasonCase{"cancel_with_nothing_to_cancel", Nothing,
                   [](Printer& p) { return p.CancelReceipt(); }, -1,
                   "cancelamento n\xE3o permitido: nenhum cupom fiscal emitido"},
        ReasonCase{"cancel_after_another_document", SoldThenSupply,
                   [](Printer& p) { return p.CancelReceipt(); }, -1,
                   "cancelamento n\xE3o permitido: outro documento emitido depois do \xFAltimo "
                   "cupom fiscal"},
        ReasonCase{"daylight_saving_with_the_day_open", Sold,
                   [](Printer& p) { return p.SwitchDaylightSaving(); }, -1,
                   "hor\xE1rio de ver\xE3o s\xF3 muda logo ap\xF3s a redu\xE7\xE3o Z"},
        ReasonCase{"simulated_nak", Nothing, [](Printer& p) { return p.Nak(); }, -1,
                   "falha simulada: comando rejeitado (NAK)"},
        ReasonCase{"simulated_failure", Nothing, [](Printer& p) { return p.Fail(-6); }, -6,
                   "falha simulada: retorno -6 sem executar"}),
    [](const ::testing::TestParamInfo<ReasonCase>& info) { return info.param.name; });

// A command accepted after a refusal leaves no reason behind: the reason is
// the last command's.
TEST_F(PrinterTest, AnAcceptedCommandHasNoReason) {
  // Refused because no receipt is open, which leaves a reason pending.
  EXPECT_EQ(Sell(p()), kExecutionError);
  // Accepted, and never followed by a take. The check below shows that the acceptance itself wiped
  // the earlier reason.
  EXPECT_EQ(p().OpenReceipt("", "", ""), kOk);
  EXPECT_EQ(p().TakeRefusalReason(), "");
  EXPECT_EQ(Sell(p()), kOk);
  EXPECT_EQ(p().TakeRefusalReason(), "");
}

// The reason is an addition: with it the owner's missing CNPJ still answers
// the owner bit, and the clock fault its ST1 bit.
TEST_F(PrinterTest, ReasonsComeWithTheStatusBitsOfTheRefusal) {
  // With the owner's identification cleared from the configuration, the Reset printer refuses to
  // open a receipt. The status byte and the reason both point to the owner.
  config_.cnpj.clear();
  Reset();
  EXPECT_EQ(p().OpenReceipt("", "", ""), kExecutionError);
  EXPECT_EQ(St2(), kSt2OwnerNotProgrammed);
  EXPECT_EQ(p().TakeRefusalReason(), "CNPJ ou IE do propriet\xE1rio n\xE3o programados");

  config_ = ParseConfig("");
  Reset();
  // A sale and a Z on the fixture's current day, then the clock is set back to the day before.
  // OpenReceipt is refused for the clock, as in the clock_behind_the_last_day case.
  QuickSale();
  ASSERT_EQ(p().ReductionZ(), kOk);
  SetNow(EncodeDateTime(2026, 12, 9, 9, 0, 0, 0));
  EXPECT_EQ(p().OpenReceipt("", "", ""), kExecutionError);
  // Masks to the clock bit alone, since other ST1 bits may be set along with it.
  EXPECT_EQ(St1() & kSt1ClockError, kSt1ClockError);
  EXPECT_EQ(p().TakeRefusalReason(),
            "rel\xF3gio da impressora (09/12/2026) anterior ao \xFAltimo movimento (10/12/2026)");
}

// Through the library: every refused entry point is kept with its name, in
// order, until "refusals" reads them.
class LibraryRefusalsTest : public ::testing::Test {
 protected:
  // The entry points take no session handle, so state is shared across tests. SetUp resets it and
  // reads "refusals" once to empty anything kept by earlier tests.
  void SetUp() override {
    ASSERT_EQ(Control("init"), 1) << answer_;
    ASSERT_EQ(Control("reset"), 1) << answer_;
    ASSERT_EQ(Control("refusals"), 1);
  }
  // Runs a control command into a zeroed 16 KiB buffer and keeps its text, up to the first NUL, in
  // answer_ for the assertion messages. The shown commands answer 1 when accepted.
  int Control(const std::string& command) {
    std::vector<char> buffer(16384, '\0');
    int code = IBM_EMU_Control(command.c_str(), buffer.data(), static_cast<int32_t>(buffer.size()));
    answer_ = buffer.data();
    return code;
  }
  // Reading through "refusals" also empties the list. Each call gives only what was refused since
  // the previous read.
  std::string Refusals() {
    EXPECT_EQ(Control("refusals"), 1);
    return answer_;
  }
  // The library's version of Sell(): the same item, price and quantity.
  static int SellOne() {
    return IBM_FI_VendeItemDepartamento("1", "ITEM", "01", "10,00", "1,000", "0000", "0000", "01",
                                        "UN");
  }

  zel::test::SandboxPlatform sandbox_;
  std::string answer_;
};

// Each kept refusal is one line, the entry point's name, a tab, then the reason, in call order.
// The last reason says 5,00 is missing: 10,00 total minus the 5,00 paid.
TEST_F(LibraryRefusalsTest, RefusedEntryPointsAreKeptWithTheirReasonsUntilRead) {
  EXPECT_EQ(SellOne(), -1);
  EXPECT_EQ(IBM_FI_TerminaFechamentoCupom(""), -1);
  ASSERT_EQ(IBM_FI_AbreCupomMFD("", "", ""), 1);
  ASSERT_EQ(SellOne(), 1);
  ASSERT_EQ(IBM_FI_IniciaFechamentoCupom("D", "$", "0"), 1);
  ASSERT_EQ(IBM_FI_EfetuaFormaPagamento("Dinheiro", "5,00"), 1);
  EXPECT_EQ(IBM_FI_TerminaFechamentoCupom(""), -1);
  // The status bytes of the refusal are the vendor's, as without the reasons.
  int32_t ack = 0, st1 = 0, st2 = 0;
  // RetornoImpressora reports the status of the last command, the refused close. Its ACK and
  // not-executed ST2 bit are the same as the vendor's.
  ASSERT_EQ(IBM_FI_RetornoImpressora(&ack, &st1, &st2), 1);
  EXPECT_EQ(ack, kAck);
  EXPECT_EQ(st2, kSt2NotExecuted);

  EXPECT_EQ(Refusals(),
            "IBM_FI_VendeItemDepartamento\tcupom fiscal n\xE3o aberto\n"
            "IBM_FI_TerminaFechamentoCupom\tcupom fiscal n\xE3o aberto\n"
            "IBM_FI_TerminaFechamentoCupom\tpagamento menor que o total do cupom (falta 5,00)\n");
  EXPECT_EQ(Refusals(), "") << "read once";
  // Cancels the receipt that is still open. An accepted command adds nothing to the list.
  EXPECT_EQ(IBM_FI_CancelaCupom(), 1);
  EXPECT_EQ(Refusals(), "") << "accepted commands are not kept";
}

TEST_F(LibraryRefusalsTest, SimulatedFaultsAndNullArgumentsSayWhatHappened) {
  // "fail" makes the next LeituraX return -6 without executing, and "nak next" makes the next
  // command fail with -1. Both are kept as refusals with a simulated-failure reason.
  ASSERT_EQ(Control("fail IBM_FI_LeituraX -6"), 1) << answer_;
  EXPECT_EQ(IBM_FI_LeituraX(), -6);
  ASSERT_EQ(Control("nak next"), 1) << answer_;
  EXPECT_EQ(IBM_FI_LeituraX(), -1);
  // A null buffer is refused with -2 before anything reaches the printer, and it is kept with a
  // reason naming the null buffer.
  EXPECT_EQ(IBM_FI_NumeroCupom(nullptr), -2);
  // A command carried out whose answer is lost is no refusal.
  ASSERT_EQ(Control("done-no-answer next"), 1) << answer_;
  // Returns 0 and is not in the list below, because the command was carried out.
  EXPECT_EQ(IBM_FI_LeituraX(), 0);
  EXPECT_EQ(Refusals(),
            "IBM_FI_LeituraX\tfalha simulada: retorno -6 sem executar\n"
            "IBM_FI_LeituraX\tfalha simulada: comando rejeitado (NAK)\n"
            "IBM_FI_NumeroCupom\tpar\xE2metro inv\xE1lido: buffer nulo\n");
}

TEST_F(LibraryRefusalsTest, OnlyTheMostRecentAreKeptAndResetForgetsThem) {
  // Five more refusals than the list holds, so the five oldest must be dropped.
  const size_t total = Session::kMaxRefusals + 5;
  for (size_t i = 0; i < total; ++i) {
    // Alternating, so that the kept ones show which were dropped.
    if (i % 2 == 0) {
      EXPECT_EQ(SellOne(), -1);
    } else {
      EXPECT_EQ(IBM_FI_FechaRelatorioGerencial(), -1);
    }
  }
  std::vector<std::string> lines;
  const std::string text = Refusals();
  // Splits on each '\n'. Every kept line ends with one, so the count equals the number of refusals
  // kept, and an empty answer gives no lines.
  for (size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
    lines.push_back(text.substr(at, end - at));
  }
  ASSERT_EQ(lines.size(), Session::kMaxRefusals);
  // The last command (number total - 1, even) was a sale.
  EXPECT_EQ(lines.back(), "IBM_FI_VendeItemDepartamento\tcupom fiscal n\xE3o aberto");
  EXPECT_EQ(lines.front(), total % 2 == 0
                               ? "IBM_FI_VendeItemDepartamento\tcupom fiscal n\xE3o aberto"
                               : "IBM_FI_FechaRelatorioGerencial\trelat\xF3rio gerencial n\xE3o "
                                 "aberto");

  EXPECT_EQ(SellOne(), -1);
  // Reset also forgets the refusal from the sale just before it.
  ASSERT_EQ(Control("reset"), 1) << answer_;
  EXPECT_EQ(Refusals(), "");
}

}  // namespace
}  // namespace zel::emu::test
