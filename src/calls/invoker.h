// Binding of JSON arguments to the parameters of an exported function, by the
// parameter's C++ type. Used by operations.cc to register each operation.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "calls/json_codec.h"
#include "calls/operations.h"
#include "runtime/memtable.h"
#include "runtime/string_list.h"
#include "runtime/variant.h"
#include "runtime/win1252.h"

namespace ecf::detail {

// Throws CallError naming the argument by its 1-based position and showing the JSON it got; for
// index 0, expected "a text" and got 5, the message is "argument 1: expected a text, got 5". Being
// noreturn, a Decode that ends in this call needs no return after it.
[[noreturn]] inline void WrongKind(size_t index, const char* expected, const Json& got) {
  throw CallError("argument " + std::to_string(index + 1) + ": expected " + expected + ", got " +
                  got.dump());
}

// One parameter kind: Holder keeps the decoded value alive during the call,
// Get gives what the parameter binds to, Encode writes it back.
template <typename T, typename = void>
struct Param;

// Null decodes to an empty text. Encode reads the holder after the call, so "args" shows any
// change the function made through the reference.
template <>
struct Param<std::string> {
  using Holder = std::string;
  static Holder Decode(const Json& j, size_t i) {
    if (j.is_null()) return {};
    if (!j.is_string()) WrongKind(i, "a text", j);
    return FromJsonText(j.get<std::string>());
  }
  static std::string& Get(Holder& h) { return h; }
  static Json Encode(const Holder& h) { return ToJsonText(h); }
};

// A wide text, given in JSON as any text.
template <>
struct Param<std::u16string> {
  using Holder = std::u16string;
  // The value passes through Win1252 both ways: UTF-8 to Win1252 to UTF-16 on the way in, and
  // UTF-16 to Win1252 to UTF-8 on the way out.
  static Holder Decode(const Json& j, size_t i) {
    if (j.is_null()) return {};
    if (!j.is_string()) WrongKind(i, "a text", j);
    return zel::Win1252ToUtf16(FromJsonText(j.get<std::string>()));
  }
  static std::u16string& Get(Holder& h) { return h; }
  static Json Encode(const Holder& h) { return ToJsonText(zel::Utf16ToWin1252(h)); }
};

template <>
struct Param<bool> {
  using Holder = bool;
  // Only JSON true or false are accepted; unlike texts, null is refused.
  static Holder Decode(const Json& j, size_t i) {
    if (!j.is_boolean()) WrongKind(i, "a boolean", j);
    return j.get<bool>();
  }
  static bool& Get(Holder& h) { return h; }
  static Json Encode(const Holder& h) { return h; }
};

template <typename T>
struct Param<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
  using Holder = T;
  // Only JSON integers are accepted, so 3.0 is refused. The value is read as int64 and cast to T
  // with no range check.
  static Holder Decode(const Json& j, size_t i) {
    if (!j.is_number_integer()) WrongKind(i, "an integer", j);
    return static_cast<T>(j.get<int64_t>());
  }
  static T& Get(Holder& h) { return h; }
  // Widening to int64 makes narrow and unsigned parameter types come out as plain JSON integers.
  static Json Encode(const Holder& h) { return static_cast<int64_t>(h); }
};

// A float, or a date-time given as {"date": ...} (TDateTime is a double).
template <>
struct Param<double> {
  // The date flag remembers the form the value came in, so Encode gives a date back as {"date":
  // ...} and a number as a number.
  struct Holder {
    double value = 0;
    bool date = false;
  };
  // Any JSON number is accepted, integers included. A malformed date text makes ParseIsoDateTime
  // throw EncodingError.
  static Holder Decode(const Json& j, size_t i) {
    if (j.is_number()) return {j.get<double>(), false};
    if (IsTagged(j, "date") && j.at("date").is_string()) {
      return {ParseIsoDateTime(j.at("date").get<std::string>()), true};
    }
    WrongKind(i, "a number or {\"date\": ...}", j);
  }
  static double& Get(Holder& h) { return h.value; }
  static Json Encode(const Holder& h) {
    if (h.date) return Json{{"date", FormatIsoDateTime(h.value)}};
    return h.value;
  }
};

template <>
struct Param<zel::HostVariant> {
  // The params flag records that the input was {"params": ...}. EncodeVariant then writes the
  // result back as a params object, provided it still has the name/value shape.
  struct Holder {
    zel::HostVariant value;
    bool params = false;
  };
  static Holder Decode(const Json& j, size_t) { return {DecodeVariant(j), IsTagged(j, "params")}; }
  static zel::HostVariant& Get(Holder& h) { return h.value; }
  static Json Encode(const Holder& h) { return EncodeVariant(h.value, h.params); }
};

// Open arrays of variants.
template <>
struct Param<std::vector<zel::HostVariant>> {
  using Holder = std::vector<zel::HostVariant>;
  // Open arrays are accepted only in the {"array": [...]} form; their elements are taken from the
  // decoded array variant.
  static Holder Decode(const Json& j, size_t i) {
    if (!IsTagged(j, "array")) WrongKind(i, "{\"array\": [...]}", j);
    return DecodeVariant(j).Elements();
  }
  static Holder& Get(Holder& h) { return h; }
  static Json Encode(const Holder& h) { return EncodeVariant(zel::HostVariant::MakeArray(h)); }
};

template <>
struct Param<zel::MemTable> {
  using Holder = std::unique_ptr<zel::MemTable>;
  // The table lives on the heap behind a unique_ptr. Param<T*> relies on that: it uses .get() and
  // an empty holder for null. Encode writes the table as the call left it.
  static Holder Decode(const Json& j, size_t i) {
    if (!IsTagged(j, "table")) WrongKind(i, "{\"table\": ...}", j);
    auto table = std::make_unique<zel::MemTable>();
    DecodeTable(j, *table);
    return table;
  }
  static zel::MemTable& Get(Holder& h) { return *h; }
  static Json Encode(const Holder& h) { return EncodeTable(*h); }
};

template <>
struct Param<zel::StringList> {
  using Holder = std::unique_ptr<zel::StringList>;
  // The list is built the same way as a table, for the same reason: Param<T*> needs a pointer-like
  // holder.
  static Holder Decode(const Json& j, size_t i) {
    if (!IsTagged(j, "list")) WrongKind(i, "{\"list\": [...]}", j);
    auto list = std::make_unique<zel::StringList>();
    DecodeList(j, *list);
    return list;
  }
  static zel::StringList& Get(Holder& h) { return *h; }
  static Json Encode(const Holder& h) { return EncodeList(*h); }
};

// A pointer parameter (a list or table the host may leave out): null or the
// object itself.
template <typename T>
struct Param<T*> {
  using Holder = typename Param<std::remove_const_t<T>>::Holder;
  // JSON null yields an empty holder, so the function receives nullptr and the argument is encoded
  // back as null. Any other value is decoded as the pointee type, which must have a unique_ptr
  // holder, as tables and lists do.
  static Holder Decode(const Json& j, size_t i) {
    if (j.is_null()) return nullptr;
    return Param<std::remove_const_t<T>>::Decode(j, i);
  }
  static T* Get(Holder& h) { return h.get(); }
  static Json Encode(const Holder& h) {
    if (!h) return nullptr;
    return Param<std::remove_const_t<T>>::Encode(h);
  }
};

// Stripping the reference and const makes a parameter of type const std::string& or int& use the
// same Param as its value type. Get hands out a reference into the holder, which is how output
// parameters reach Encode.
template <typename T>
using Bare = std::remove_cv_t<std::remove_reference_t<T>>;

template <typename R>
Json EncodeResult(const R& value) {
  // Texts and C strings are converted to UTF-8, and a null const char* becomes JSON null. Any
  // other result type goes straight into Json.
  if constexpr (std::is_same_v<R, std::string>) {
    return ToJsonText(value);
  } else if constexpr (std::is_same_v<R, zel::HostVariant>) {
    return EncodeVariant(value);
  } else if constexpr (std::is_same_v<R, const char*>) {
    return value ? Json(ToJsonText(value)) : Json(nullptr);
  } else {
    return value;
  }
}

template <size_t N>
void CheckCount(const Json& args) {
  // When args is not an array, the message reports a count of 0, for example "expected 3
  // argument(s), got 0".
  if (!args.is_array() || args.size() != N) {
    throw CallError("expected " + std::to_string(N) + " argument(s), got " +
                    std::to_string(args.is_array() ? args.size() : 0));
  }
}

// Decodes the arguments without calling: CallError for a wrong count or kind.
template <typename R, typename... A, size_t... I>
void Check(R (*)(A...), const Json& args, std::index_sequence<I...>) {
  CheckCount<sizeof...(A)>(args);
  // Decoding every argument is the check itself; the holders are then thrown away, so errors match
  // what Invoke would raise. A braced initialiser evaluates left to right, so the first bad
  // argument is the one reported.
  [[maybe_unused]] std::tuple<typename Param<Bare<A>>::Holder...> holders{
      Param<Bare<A>>::Decode(args[I], I)...};
}

template <typename R, typename... A, size_t... I>
CallOutcome Invoke(R (*fn)(A...), const Json& args, std::index_sequence<I...>) {
  CheckCount<sizeof...(A)>(args);
  // All arguments are decoded before fn runs, so a wrong count or kind throws before the printer
  // sees anything.
  std::tuple<typename Param<Bare<A>>::Holder...> holders{Param<Bare<A>>::Decode(args[I], I)...};
  CallOutcome outcome;
  if constexpr (std::is_void_v<R>) {
    fn(Param<Bare<A>>::Get(std::get<I>(holders))...);
    outcome.result = nullptr;
  } else {
    outcome.result = EncodeResult(fn(Param<Bare<A>>::Get(std::get<I>(holders))...));
  }
  // The arguments are encoded only after the call, from the holders fn received by reference. This
  // way output parameters appear with their new values.
  outcome.args = Json::array();
  (outcome.args.push_back(Param<Bare<A>>::Encode(std::get<I>(holders))), ...);
  return outcome;
}

template <typename R, typename... A>
Invoker MakeInvoker(R (*fn)(A...)) {
  // The lambda captures the function pointer by value and expands one index per parameter.
  return [fn](const Json& args) { return Invoke(fn, args, std::index_sequence_for<A...>{}); };
}

template <typename R, typename... A>
Checker MakeChecker(R (*fn)(A...)) {
  // This is the checking twin of MakeInvoker: it decodes the arguments only, so a step can be
  // validated without calling fn.
  return [fn](const Json& args) { Check(fn, args, std::index_sequence_for<A...>{}); };
}

}  // namespace ecf::detail
