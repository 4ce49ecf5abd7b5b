/*
 * Checks the codec between JSON values and host variants: each JSON shape decodes to one variant
 * kind, texts change encoding on the way in and back, params keep key order, ISO date-times parse
 * and format symmetrically, tables round-trip through a packet, and malformed input raises
 * EncodingError.
 */
#include "calls/json_codec.h"

#include <gtest/gtest.h>

#include "runtime/datetime.h"

namespace ecf {
namespace {

TEST(JsonCodecTest, ScalarsDecodeToTheirVariantKinds) {
  using Kind = zel::HostVariant::Kind;
  // Each JSON literal is paired with the variant kind it must decode to; a tagged object such as
  // date or array picks a kind that no bare JSON value gives.
  struct Case {
    const char* json;
    Kind kind;
  };
  const Case cases[] = {
      {"\"abc\"", Kind::kText},
      {"12", Kind::kInteger},
      {"1.5", Kind::kFloat},
      {"1e3", Kind::kFloat},
      {"true", Kind::kBoolean},
      {"null", Kind::kEmpty},
      {R"({"date": "2026-12-10T10:00:00"})", Kind::kDateTime},
      {R"({"array": [1, "a"]})", Kind::kArray},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DecodeVariant(Json::parse(c.json)).kind(), c.kind) << c.json;
  }
}

TEST(JsonCodecTest, TextsCrossAsUtf8AndLiveAsWindows1252) {
  // The JSON text is UTF-8, but the variant holds the word with each accented letter as one single
  // byte; encoding turns it back into the equal UTF-8 JSON.
  const zel::HostVariant v = DecodeVariant(Json("Reduções"));
  EXPECT_EQ(v.AsString(),
            "Redu\xE7\xF5"
            "es");
  EXPECT_EQ(EncodeVariant(v), Json("Reduções"));
}

TEST(JsonCodecTest, ParamsKeepTheirOrderBothWays) {
  const Json in = Json::parse(R"({"params": {"Z": 1, "A": "x", "M": false}})");
  const zel::HostVariant params = DecodeVariant(in);
  ASSERT_EQ(params.Elements().size(), 3u);
  // Elements are name and value pairs in the JSON object's own order, so Z comes first though it
  // sorts last.
  EXPECT_EQ(params.Elements()[0].Elements()[0].AsString(), "Z");
  EXPECT_EQ(params.Elements()[2].Elements()[1].AsBoolean(), false);
  // With as_params the params wrapper is rebuilt, giving back the input exactly.
  EXPECT_EQ(EncodeVariant(params, /*as_params=*/true), in);
}

TEST(JsonCodecTest, DateTimesRoundTripWithAndWithoutMilliseconds) {
  for (const char* text :
       {"2026-12-10T10:00:00", "1899-12-30T00:00:00", "2024-01-05T03:04:05.006"}) {
    EXPECT_EQ(FormatIsoDateTime(ParseIsoDateTime(text)), text);
  }
  // A date without a time parses to a whole number, with no fraction of a day.
  EXPECT_DOUBLE_EQ(ParseIsoDateTime("2024-01-05"), 45296.0);
  // An impossible day, a non-ISO layout, hour 25 and empty input are all refused.
  for (const char* bad : {"2024-02-30T00:00:00", "10/12/2026", "2026-12-10T25:00:00", ""}) {
    EXPECT_THROW(ParseIsoDateTime(bad), EncodingError) << bad;
  }
}

TEST(JsonCodecTest, TableRoundTripsThroughAPacket) {
  const Json in = Json::parse(R"({"table": {
      "fields": [{"name": "CDTIPORECE", "type": "string", "size": 3},
                 {"name": "VRMOV", "type": "currency"},
                 {"name": "QT", "type": "integer"},
                 {"name": "OK", "type": "boolean"},
                 {"name": "DTHR", "type": "datetime"},
                 {"name": "OBS", "type": "memo"},
                 {"name": "VRTAXA", "type": "float"}],
      "rows": [["001", 12.5, 3, true, "2026-12-10T10:00:00", "linha", 0.25],
               ["0020", null, null, null, null, null, null]]}})");
  const zel::HostVariant packet = DecodeVariant(in);
  ASSERT_TRUE(packet.IsTable());
  Json out = EncodeVariant(packet);
  // A text longer than its field is cut to the field's width.
  Json expected = in;
  // The second row's first field is a string of size 3, so its text 0020 comes back as 002, while
  // its nulls come back as null.
  expected["table"]["rows"][1][0] = "002";
  EXPECT_EQ(out, expected);
}

TEST(JsonCodecTest, TableWithoutFieldsStaysClosedForTheOperationToFill) {
  zel::MemTable table;
  // With no fields the table is left inactive, encoding it gives empty fields and rows, and rows
  // with no fields to hold them are refused.
  DecodeTable(Json::parse(R"({"table": {"fields": []}})"), table);
  EXPECT_FALSE(table.Active());
  EXPECT_EQ(EncodeTable(table), Json::parse(R"({"table": {"fields": [], "rows": []}})"));
  EXPECT_THROW(DecodeTable(Json::parse(R"({"table": {"fields": [], "rows": [[1]]}})"), table),
               EncodingError);
}

TEST(JsonCodecTest, MalformedValuesNameWhatIsWrong) {
  const char* bad[] = {
      R"({"unknown": 1})",
      R"({"params": [1]})",
      R"({"table": {"fields": [{"name": "A", "type": "decimal"}]}})",
      R"({"table": {"fields": [{"name": "A"}], "rows": [[1, 2]]}})",
      R"({"date": 5})",
      // Found by fuzzing: these escaped as the JSON library's own errors.
      R"({"table": {"fields": [{"name": "A", "type": 3}]}})",
      R"({"table": {"fields": [{"name": "A", "size": "x"}]}})",
      R"({"table": {"fields": [{"name": "A", "size": -1}]}})",
      R"({"table": {"fields": [{"name": "A", "type": "datetime"}], "rows": [[{"date": 1}]]}})",
  };
  for (const char* json : bad) {
    // Every case must come out as the codec's own EncodingError, whatever part of the value is
    // wrong.
    EXPECT_THROW(DecodeVariant(Json::parse(json)), EncodingError) << json;
  }
}

}  // namespace
}  // namespace ecf
