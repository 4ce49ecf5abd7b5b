// The driver's plain C interface (include/zel01900/zel01900_c.h): requests in
// the JSON encoding of `ecf run`, run one at a time, with the host's own
// dialog behind the driver's operator messages.
#define ZEL_C_BUILDING
#include "zel01900/zel01900_c.h"

#include <cstdlib>
#include <cstring>
#include <deque>
#include <exception>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "calls/json_codec.h"
#include "calls/step.h"
#include "hostutil/host_services.h"

namespace ecf {
namespace {

// The host's dialog while a request runs: each dialog is handed to the
// registered handler (questions answered no without one) and kept for the
// step's line. Records of documents are accepted as the default handlers
// accept them.
class CHostHandlers : public zel::HostHandlers {
 public:
  ZelDialogHandler handler = nullptr;
  void* context = nullptr;
  std::vector<Dialog> dialogs;
  std::deque<bool> answers;  // the request's own, used first

  bool Mensagem(const std::string& text, const std::string& caption, const std::string& flag,
                const std::string& question, int kind, const std::string& extra,
                const std::string& colour_scheme, int options) override {
    Dialog dialog{text, kind, question == "S", false};
    if (dialog.question && !answers.empty()) {
      dialog.answer = answers.front();
      answers.pop_front();
    } else if (handler != nullptr) {
      const std::string utf8 = ToJsonText(text);
      const int answer = handler(context, utf8.c_str(), kind, dialog.question ? 1 : 0);
      dialog.answer = dialog.question && answer != 0;
    } else {
      zel::DefaultHandlers().Mensagem(text, caption, flag, question, kind, extra, colour_scheme,
                                      options);
    }
    dialogs.push_back(dialog);
    return dialog.answer;
  }
  zel::HostVariant GravaCER(const std::string& key1, const std::string& key2,
                            zel::TDateTime movement_date) override {
    return zel::DefaultHandlers().GravaCER(key1, key2, movement_date);
  }
  zel::HostVariant SetDocNaoFiscaisECF(const zel::NonFiscalDocRecord& record) override {
    return zel::DefaultHandlers().SetDocNaoFiscaisECF(record);
  }
};

// One printer, one command at a time: every call holds this lock.
std::mutex& CallLock() {
  static std::mutex lock;
  return lock;
}

CHostHandlers& Handlers() {
  static CHostHandlers handlers;
  return handlers;
}

// The answer in memory the host releases with Zel_Free (malloc'd, so that
// any host's release through this library frees what this library took).
void Give(const Json& body, char** answer) {
  if (answer == nullptr) return;
  const std::string text = body.dump(-1, ' ', false, Json::error_handler_t::replace);
  char* copy = static_cast<char*>(std::malloc(text.size() + 1));
  if (copy != nullptr) std::memcpy(copy, text.c_str(), text.size() + 1);
  *answer = copy;
}

int Refuse(int code, const std::string& message, char** answer) {
  Give(Json{{"error", message}}, answer);
  return code;
}

// Installs the C host's handlers for one request and takes them away after,
// whatever happens in between; answers to questions come from the request's
// "answers" first, as in `ecf run`, then from the registered handler.
class Installed {
 public:
  Installed() : previous_(zel::SetHostHandlers(&Handlers())) {}
  ~Installed() { zel::SetHostHandlers(previous_); }
  Installed(const Installed&) = delete;
  Installed& operator=(const Installed&) = delete;

 private:
  zel::HostHandlers* previous_;
};

int Run(const char* request, char** answer) {
  if (request == nullptr) return Refuse(ZEL_TOO_LARGE, "the request is null", answer);
  const size_t length = strnlen(request, kMaxRequestBytes + 1);
  if (length > kMaxRequestBytes) {
    return Refuse(ZEL_TOO_LARGE,
                  "the request is larger than " + std::to_string(kMaxRequestBytes) + " bytes",
                  answer);
  }
  const std::string text(request, length);
  if (JsonDepth(text) > kMaxScenarioDepth) {
    return Refuse(ZEL_TOO_LARGE,
                  "the request is nested deeper than " + std::to_string(kMaxScenarioDepth) +
                      " levels",
                  answer);
  }
  const Json parsed_json = Json::parse(text, nullptr, false);
  if (parsed_json.is_discarded()) return Refuse(ZEL_BAD_REQUEST, "the request is not valid JSON", answer);

  std::lock_guard<std::mutex> lock(CallLock());
  Request parsed;
  try {
    parsed = ParseRequest(parsed_json);
  } catch (const ScenarioError& e) {
    return Refuse(e.unknown_operation() ? ZEL_UNKNOWN_OPERATION : ZEL_BAD_REQUEST,
                  ToJsonText(e.what()), answer);
  }

  CHostHandlers& handlers = Handlers();
  Installed installed;
  handlers.answers = std::move(parsed.answers);
  Json lines = Json::array();
  bool raised = false;
  int number = 0;
  try {
    for (const auto& step : parsed.steps) {
      handlers.dialogs.clear();
      Json line = CallStep(step, ++number);
      // Answers given with the request stand in for the operator's first
      // questions (as in `ecf run`); the handler answers the rest.
      line["dialogs"] = DialogsJson(handlers.dialogs);
      raised = raised || line.contains("exception");
      lines.push_back(std::move(line));
    }
  } catch (const std::exception& e) {
    handlers.dialogs.clear();
    handlers.answers.clear();
    Give(Json{{"error", ToJsonText(e.what())}, {"steps", lines}}, answer);
    return ZEL_FAILED;
  }
  handlers.dialogs.clear();
  handlers.answers.clear();
  Give(parsed.single ? lines[0] : lines, answer);
  return raised ? ZEL_STEP_RAISED : ZEL_OK;
}

}  // namespace
}  // namespace ecf

extern "C" {

ZEL_C_API int ZEL_CALL Zel_Run(const char* request, char** answer) {
  if (answer != nullptr) *answer = nullptr;
  try {
    return ecf::Run(request, answer);
  } catch (const std::bad_alloc&) {
    return ZEL_FAILED;  // no memory left even for the answer
  } catch (const std::exception& e) {
    return ecf::Refuse(ZEL_FAILED, ecf::ToJsonText(e.what()), answer);
  } catch (...) {
    return ecf::Refuse(ZEL_FAILED, "an unknown failure inside the driver", answer);
  }
}

ZEL_C_API void ZEL_CALL Zel_Free(char* answer) { std::free(answer); }

ZEL_C_API void ZEL_CALL Zel_SetDialogHandler(ZelDialogHandler handler, void* context) {
  std::lock_guard<std::mutex> lock(ecf::CallLock());
  ecf::Handlers().handler = handler;
  ecf::Handlers().context = context;
}

ZEL_C_API const char* ZEL_CALL Zel_Version(void) { return ZEL_VERSION; }

}  // extern "C"
