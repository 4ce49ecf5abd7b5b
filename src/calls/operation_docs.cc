#include "calls/operation_docs.h"

#include <map>

#include "calls/json_codec.h"
#include "calls/operations.h"

namespace ecf {

// The till's usual start: the driver started with the till's bundle, then
// the printer's data, the non-fiscal totalizers, the tax rates and the two
// payment forms (cash and credit card) loaded, as a host does before its
// first sale. Without the payment forms a closing is refused by the printer
// ("Forma de pagamento não programada").
const char* const kExampleSetUp = R"([
  {"call": "StartImpFiscal", "args": [{"params": {
    "CDFILIAL": "0001", "CDCAIXA": "001", "NRSERIEIMP": "IB010900000000000001",
    "ESQUEMA": "002", "CDPORTAIMPFIS": "COM1", "BOUTILTAA": false,
    "ESQUEMACOR": "002", "PORTAIMPFIS": "COM1"}}]},
  {"call": "Carrega_Dados_Impressora", "args": [{"params": {"ESQUEMA": "002"}}]},
  {"call": "CarregaTotalizador", "args": ["", "", "", "", "", "002", 0, null]},
  {"call": "CarregaAliquota", "args": ["002", {"table": {
    "fields": [{"name": "CDALIQIMPFIS", "type": "string", "size": 10},
               {"name": "VRALIQIMPFIS", "type": "float"},
               {"name": "IDALIQIMPFIS", "type": "string", "size": 1}],
    "rows": []}}]},
  {"call": "CarregaRecebimento", "args": ["", "002", 0, {"table": {
    "fields": [{"name": "CDTIPORECE", "type": "string", "size": 50},
               {"name": "NMTIPORECE", "type": "string", "size": 50},
               {"name": "IDEMIVALE", "type": "string", "size": 50},
               {"name": "CDFPIMPFIS", "type": "string", "size": 50},
               {"name": "IDTIPORECE", "type": "string", "size": 50},
               {"name": "IDTPBUTTON", "type": "string", "size": 50},
               {"name": "DSIMPFISCAL", "type": "string", "size": 50},
               {"name": "IDMOSTRARECE", "type": "string", "size": 50}],
    "rows": [["001", "Dinheiro", "", "", "1", "5", "Dinheiro", "S"],
             ["002", "Cartao Credito", "", "", "3", "5", "Cartao Credito", "S"]]}}]}
])";

const std::vector<OperationDoc>& OperationDocs() {
  static const std::vector<OperationDoc> docs = [] {
    std::vector<OperationDoc> all;
    for (auto part :
         {CoreOperationDocs, ReceiptOperationDocs, DocumentOperationDocs, FiscalOperationDocs}) {
      for (OperationDoc& doc : part()) all.push_back(std::move(doc));
    }
    return all;
  }();
  return docs;
}

const OperationDoc* FindOperationDoc(const std::string& name) {
  static const std::map<std::string, const OperationDoc*> by_name = [] {
    std::map<std::string, const OperationDoc*> index;
    // The first entry of a name wins; a second one is the table's error,
    // which the table's own test reports.
    for (const OperationDoc& doc : OperationDocs()) index.emplace(doc.name, &doc);
    return index;
  }();
  auto it = by_name.find(name);
  return it == by_name.end() ? nullptr : it->second;
}

namespace {

// A value as the error shows it: short enough for one line.
std::string Shown(const Json& value) {
  std::string text = value.dump();
  if (text.size() > 60) text = text.substr(0, 57) + "...";
  return text;
}

bool SameKey(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

std::string ArgName(size_t index, const ArgDoc& arg) {
  return "argument " + std::to_string(index + 1) + " (" + arg.name + ")";
}

}  // namespace

bool ValueFitsKind(const std::string& kind, const Json& value) {
  if (kind == "text") return value.is_string() || value.is_null();
  if (kind == "integer") return value.is_number_integer();
  if (kind == "number") return value.is_number();
  if (kind == "boolean") return value.is_boolean();
  if (kind == "date") return IsTagged(value, "date") || value.is_number();
  if (kind == "params") return IsTagged(value, "params") && value.at("params").is_object();
  if (kind == "array") return IsTagged(value, "array") && value.at("array").is_array();
  if (kind == "table") return IsTagged(value, "table");
  if (kind == "list") return IsTagged(value, "list");
  return true;  // "any"
}

std::string KindWritten(const std::string& kind) {
  if (kind == "text") return "a text";
  if (kind == "integer") return "an integer";
  if (kind == "number") return "a number";
  if (kind == "boolean") return "true or false";
  if (kind == "date") return "{\"date\": \"2026-12-10T10:00:00\"}";
  if (kind == "params") return "{\"params\": {...}}";
  if (kind == "array") return "{\"array\": [...]}";
  if (kind == "table") return "{\"table\": {...}}";
  if (kind == "list") return "{\"list\": [...]}";
  return "any value";
}

void CheckArgsAgainstDoc(const OperationDoc& doc, const Json& args) {
  if (!args.is_array()) return;  // the count check of the invoker says so
  const size_t count = std::min(args.size(), doc.args.size());
  for (size_t i = 0; i < count; ++i) {
    const ArgDoc& arg = doc.args[i];
    const Json& value = args[i];
    const bool tagged_kind =
        arg.kind == "params" || arg.kind == "array" || arg.kind == "table" || arg.kind == "list";
    if (!tagged_kind) continue;  // scalars: the invoker checks them by the C++ type
    // A table or list the host may leave out is null; whether it may is the
    // invoker's to say (by the C++ parameter).
    if ((arg.kind == "table" || arg.kind == "list") && value.is_null()) continue;
    if (!ValueFitsKind(arg.kind, value)) {
      throw CallError(ArgName(i, arg) + ": expected " + KindWritten(arg.kind) + ", got " +
                      Shown(value));
    }
    // An array the driver only reads is refused when longer than its
    // elements: the host's positions are most likely shifted. One it writes
    // back may be longer (a host sizes its result arrays as it likes).
    if (arg.kind == "array" && arg.direction == "in" && !arg.elements.empty() &&
        value.at("array").size() > arg.elements.size()) {
      throw CallError(ArgName(i, arg) + ": expected at most " +
                      std::to_string(arg.elements.size()) + " elements, got " +
                      std::to_string(value.at("array").size()));
    }
    // The elements of an array the driver reads: each of its documented kind,
    // or null (an element the host leaves unset). One it writes back may hold
    // anything before the call.
    if (arg.kind == "array" && arg.direction == "in") {
      const Json& elements = value.at("array");
      for (const ElementDoc& element : arg.elements) {
        const size_t at = static_cast<size_t>(element.index);
        if (at >= elements.size() || elements[at].is_null()) continue;
        if (!ValueFitsKind(element.kind, elements[at])) {
          throw CallError(ArgName(i, arg) + ": element " + std::to_string(element.index) + " (" +
                          element.name + "): expected " + KindWritten(element.kind) + ", got " +
                          Shown(elements[at]));
        }
      }
    }
    if (arg.kind != "params") continue;
    for (const auto& [key, key_value] : value.at("params").items()) {
      const KeyDoc* known = nullptr;
      for (const KeyDoc& k : arg.keys) {
        if (SameKey(k.key, key)) known = &k;
      }
      if (known == nullptr) {
        if (arg.open_keys) continue;
        std::string list;
        for (const KeyDoc& k : arg.keys) list += (list.empty() ? "" : ", ") + k.key;
        throw CallError(ArgName(i, arg) + ": unknown key \"" + key + "\" (documented: " + list +
                        ")");
      }
      if (!ValueFitsKind(known->kind, key_value)) {
        throw CallError(ArgName(i, arg) + ": key \"" + key + "\": expected " +
                        KindWritten(known->kind) + ", got " + Shown(key_value));
      }
    }
  }
}

}  // namespace ecf
