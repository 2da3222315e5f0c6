/*
 * Checks the text JsonText makes of a JsonDocument by reading it back with the strict ParseJson
 * and comparing keys, kinds and values in the tree that results. AlgebraRecord gives a filled-in
 * record which the tests use as it is or change a field at a time; Parsed makes sure that the text
 * is one line of valid JSON before anything is looked up in it. Since indexing the tree gives an
 * absent value rather than an error, the tests check a value's kind wherever its default could
 * pass for the expected answer. The last tests turn to the reader itself, on whose strictness the
 * others depend.
 */
#include "app/json_report.h"

#include <gtest/gtest.h>

#include "json_parse.h"

namespace mi {
namespace {

using testing::JsonValue;
using testing::ParseJson;

// The document read back, failing the test where it is not valid JSON on one line.
JsonValue Parsed(const std::string& text) {
  // Checked apart from the next line: for an empty text, size() - 1 wraps round to npos, which is
  // also what find returns when it finds nothing, so the comparison below would pass.
  EXPECT_FALSE(text.empty());
  // The first line break has to be the last byte. For "{}\n" find gives 2 and size() - 1 is 2; a
  // break further in, or none at the end, makes the two differ.
  EXPECT_EQ(text.find('\n'), text.size() - 1) << "one line, ending with a line break: " << text;
  std::string error;
  std::optional<JsonValue> value = ParseJson(text, &error);
  // EXPECT and not ASSERT, since gtest's ASSERT returns without a value and this function has one
  // to give.
  EXPECT_TRUE(value.has_value()) << error << "\n" << text;
  // After a failure the caller gets an absent value, whose members index to absent values in turn,
  // so its own checks fail without reading an empty optional.
  return value.value_or(JsonValue{});
}

using Keys = std::vector<std::string>;
// The order counts: Keys() lists members as the document has them, and vectors compare element by
// element.
const Keys kRecordKeys = {"line", "course", "course_folder", "module", "state", "pages", "total_mods", "reason"};

// Sets each of the record's keys but the reason, which the tests expect to read back as null. The
// two totals are text, now and after, while line, module and pages are numbers. The backslashes in
// the folder make even this plain record need escaping.
JsonRecord AlgebraRecord() {
  JsonRecord record;
  record.line = 2;
  record.course = "Algebra";
  record.course_folder = "C:\\Shell\\Algebra";
  record.module = 4;
  record.state = JsonRecord::State::kInstalled;
  record.pages = JsonRange{10, 12};
  record.total_mods = {"3", "4"};
  return record;
}

// Looks at the document twice: through the tree, where a failure names the value that is wrong,
// and then as exact text, which also fixes the spacing and the way numbers and escapes are
// written.
TEST(JsonText, CheckDocumentHasItsKeysInOrderAndNoCourses) {
  JsonDocument doc;
  doc.command = JsonCommand::kCheck;
  doc.package = "D:\\Package";
  doc.exit_status = 0;
  doc.records.push_back(AlgebraRecord());
  doc.courses.push_back(JsonCourse{});  // not the check's: left out
  const std::string text = JsonText(doc);
  const JsonValue v = Parsed(text);

  EXPECT_EQ(v.Keys(), (Keys{"command", "package", "exit_status", "message", "records"}));
  EXPECT_TRUE(v["command"].IsString("check"));
  EXPECT_TRUE(v["package"].IsString("D:\\Package"));
  EXPECT_TRUE(v["exit_status"].IsInt(0));
  ASSERT_EQ(v["records"].array.size(), 1u);
  // Refers into the tree that v owns, so v has to be a named variable that outlives it.
  const JsonValue& r = v["records"][0];
  EXPECT_EQ(r.Keys(), kRecordKeys);
  // IsInt compares the digits as written, so 2.0 or 2e0 would fail here though they have the same
  // value.
  EXPECT_TRUE(r["line"].IsInt(2));
  EXPECT_TRUE(r["course"].IsString("Algebra"));
  EXPECT_TRUE(r["course_folder"].IsString("C:\\Shell\\Algebra"));
  EXPECT_TRUE(r["module"].IsInt(4));
  EXPECT_TRUE(r["state"].IsString("installed"));
  // The kind comes first because a null also has an empty array member; the size alone would not
  // tell a wrong kind from a missing page.
  ASSERT_EQ(r["pages"].kind, JsonValue::kArray);
  ASSERT_EQ(r["pages"].array.size(), 2u);
  EXPECT_TRUE(r["pages"][0].IsInt(10));
  EXPECT_TRUE(r["pages"][1].IsInt(12));
  EXPECT_EQ(r["total_mods"].Keys(), (Keys{"now", "after"}));
  EXPECT_TRUE(r["total_mods"]["now"].IsString("3"));
  EXPECT_TRUE(r["total_mods"]["after"].IsString("4"));
  EXPECT_TRUE(r["reason"].IsNull());
  // The exact text, so that a change of layout is a decision and not an accident.
  EXPECT_EQ(text,
            "{\"command\":\"check\",\"package\":\"D:\\\\Package\",\"exit_status\":0,\"message\":null,\"records\":[{\"line\":2,"
            "\"course\":\"Algebra\",\"course_folder\":\"C:\\\\Shell\\\\Algebra\",\"module\":4,\"state\":\"installed\","
            "\"pages\":[10,12],\"total_mods\":{\"now\":\"3\",\"after\":\"4\"},\"reason\":null}]}\n");
}

// IsNull holds for a null that is written and not for a missing key, which indexes to kAbsent.
// That difference lets this test tell "null" from "left out".
TEST(JsonText, NullsAreWrittenAsNullNotLeftOut) {
  JsonDocument doc;
  doc.command = JsonCommand::kCheck;
  doc.exit_status = 1;
  JsonRecord record = AlgebraRecord();
  record.state = JsonRecord::State::kRefused;
  record.pages.reset();
  // Both totals are unset, yet total_mods is still expected to be an object with its two keys,
  // each null, and not a null itself.
  record.total_mods = {std::nullopt, std::nullopt};
  record.reason = "The course Algebra has pages of module 4 that are not the package's: 10-11.";
  doc.records.push_back(record);
  const JsonValue v = Parsed(JsonText(doc));

  // The package was not set on this document, so its null comes from the default.
  EXPECT_TRUE(v["package"].IsNull());
  EXPECT_TRUE(v["exit_status"].IsInt(1));
  const JsonValue& r = v["records"][0];
  EXPECT_EQ(r.Keys(), kRecordKeys);
  EXPECT_TRUE(r["pages"].IsNull());
  EXPECT_TRUE(r["total_mods"]["now"].IsNull());
  EXPECT_TRUE(r["total_mods"]["after"].IsNull());
  EXPECT_TRUE(r["reason"].IsString(*record.reason));
}

// A list with nothing in it must still be written, under the one key that belongs to the command:
// check and status have "records", list has "courses". The other key must not appear even as an
// empty array.
TEST(JsonText, EmptyListsAreEmptyArraysOfTheCommandsOwnKey) {
  struct Case {
    JsonCommand command;
    const char* name;
    const char* present;
    const char* absent;
  } const cases[] = {
      {JsonCommand::kCheck, "check", "records", "courses"},
      {JsonCommand::kStatus, "status", "records", "courses"},
      {JsonCommand::kList, "list", "courses", "records"},
  };
  for (const auto& c : cases) {
    JsonDocument doc;
    doc.command = c.command;
    doc.exit_status = 2;
    const JsonValue v = Parsed(JsonText(doc));
    EXPECT_TRUE(v["command"].IsString(c.name)) << c.name;
    EXPECT_EQ(v.Keys(), (Keys{"command", "package", "exit_status", "message", c.present})) << c.name;
    // Needed before the next check: a missing key gives an absent value whose array is empty too,
    // so empty() alone would pass with the key left out.
    EXPECT_EQ(v[c.present].kind, JsonValue::kArray) << c.name;
    EXPECT_TRUE(v[c.present].array.empty()) << c.name;
    EXPECT_EQ(v[c.absent].kind, JsonValue::kAbsent) << c.name;
  }
}

// One document holds a record for each state, so the loop below also shows that records are
// written in the order they were added.
TEST(JsonText, EachStateHasItsWord) {
  using State = JsonRecord::State;
  const std::pair<State, const char*> cases[] = {
      {State::kInstalled, "installed"},          {State::kRegistered, "registered"},
      {State::kNotInstalled, "not installed"},   {State::kNotRegistered, "not registered"},
      {State::kDiffers, "differs"},              {State::kRefused, "refused"},
  };
  JsonDocument doc;
  doc.command = JsonCommand::kStatus;
  for (const auto& [state, word] : cases) {
    JsonRecord record = AlgebraRecord();
    record.state = state;
    doc.records.push_back(record);
  }
  const JsonValue v = Parsed(JsonText(doc));
  // Stops at a wrong count, which would otherwise show up as a string of misleading failures about
  // words.
  ASSERT_EQ(v["records"].array.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_TRUE(v["records"][i]["state"].IsString(cases[i].second)) << cases[i].second;
}

// Names come from disks and module lists: whatever bytes they hold, the document is valid JSON,
// UTF-8 stays as it is, and what is not UTF-8 reads back as U+FFFD.
TEST(JsonText, StringsAreEscapedAndAlwaysValid) {
  // U+FFFD in UTF-8, the character that stands in for bytes that cannot be decoded.
  const std::string fffd = "\xEF\xBF\xBD";
  struct Case {
    // The rows that are not UTF-8 also fix how many replacements are written. A sequence that
    // starts well and is cut short gives one, as E2 82 does; bytes that can form no sequence give
    // one each, so the overlong C0 AF gives two and the surrogate ED A0 80 gives three.
    std::string name;
    std::string written;                                  // as it appears in the document's text
    std::optional<std::string> read_back = std::nullopt;  // where it is not the name itself
  } const cases[] = {
      {"Say \"hi\"", "\"Say \\\"hi\\\"\""},
      {"C:\\Shell\\Algebra\\", "\"C:\\\\Shell\\\\Algebra\\\\\""},
      {"two\nlines\r", "\"two\\u000Alines\\u000D\""},
      {"col\tumn", "\"col\\u0009umn\""},
      {"a\x1B[2Kb", "\"a\\u001B[2Kb\""},
      {std::string("nul\0end", 7), "\"nul\\u0000end\""},
      {"del\x7F", "\"del\\u007F\""},
      {"next\xC2\x85line", "\"next\\u0085line\""},  // U+0085, a C1 control
      {"a\xE2\x80\xA8" "b\xE2\x80\xA9", "\"a\\u2028b\\u2029\""},
      {"G\xC3\xA9om\xC3\xA9trie \xE6\x97\xA5", "\"G\xC3\xA9om\xC3\xA9trie \xE6\x97\xA5\""},
      {"smile \xF0\x9F\x98\x80", "\"smile \xF0\x9F\x98\x80\""},
      {"", "\"\""},
      // Not UTF-8: each broken sequence once, and what follows it read on its own.
      {"G\xE9om\xE9trie", "\"G" + fffd + "om" + fffd + "trie\"", "G" + fffd + "om" + fffd + "trie"},
      {"cut\xE2\x82", "\"cut" + fffd + "\"", "cut" + fffd},
      {"cut\xE2\x82x", "\"cut" + fffd + "x\"", "cut" + fffd + "x"},
      {"\xF0\x9F\x98\"", "\"" + fffd + "\\\"\"", fffd + "\""},  // a quotation mark ends no name early
      {"\x80", "\"" + fffd + "\"", fffd},
      {"\xFF\xFE", "\"" + fffd + fffd + "\"", fffd + fffd},
      {"\xC0\xAF", "\"" + fffd + fffd + "\"", fffd + fffd},                     // overlong '/'
      {"\xED\xA0\x80", "\"" + fffd + fffd + fffd + "\"", fffd + fffd + fffd},  // a surrogate
      {"\xF4\x90\x80\x80", "\"" + fffd + fffd + fffd + fffd + "\"", fffd + fffd + fffd + fffd},  // past U+10FFFF
  };
  for (const auto& c : cases) {
    // Rows of valid UTF-8 leave read_back unset and must come back as the name itself.
    const std::string read_back = c.read_back.value_or(c.name);
    JsonDocument doc;
    doc.command = JsonCommand::kCheck;
    doc.package = c.name;
    JsonRecord record = AlgebraRecord();
    record.course = c.name;
    // Here the name follows other text, so its escaping must not depend on standing at the start
    // of the string.
    record.course_folder = "C:\\Shell\\" + c.name;
    record.total_mods = {c.name, c.name};
    record.reason = c.name;
    doc.records.push_back(record);
    const std::string text = JsonText(doc);
    // Stops one short of the end, because the last byte is the document's own line break.
    for (size_t i = 0; i + 1 < text.size(); ++i) {
      // The cast matters where char is signed: a byte such as 0xC3 would be negative there and
      // fail the comparison.
      EXPECT_GE(static_cast<unsigned char>(text[i]), 0x20) << "a raw control character at " << i << ": " << c.written;
    }
    // The closing quotation mark in the key keeps this from matching "course_folder". The tree
    // cannot show this, since an escaped and a raw character read back alike.
    EXPECT_NE(text.find("\"course\":" + c.written), std::string::npos) << text;
    const JsonValue v = Parsed(text);
    const JsonValue& r = v["records"][0];
    EXPECT_TRUE(v["package"].IsString(read_back)) << c.written;
    EXPECT_TRUE(r["course"].IsString(read_back)) << c.written;
    EXPECT_TRUE(r["course_folder"].IsString("C:\\Shell\\" + read_back)) << c.written;
    EXPECT_TRUE(r["total_mods"]["now"].IsString(read_back)) << c.written;
    EXPECT_TRUE(r["total_mods"]["after"].IsString(read_back)) << c.written;
    EXPECT_TRUE(r["reason"].IsString(read_back)) << c.written;
  }
}

// The counterpart of the check document: courses are written and records left out. One course has
// something in each list; the other has empty lists, no total and a stopped run.
TEST(JsonText, ListDocumentWithModulesGapsAndDoubledPages) {
  JsonDocument doc;
  doc.command = JsonCommand::kList;
  doc.exit_status = 0;
  doc.records.push_back(AlgebraRecord());  // not the list's: left out
  JsonCourse algebra;
  algebra.name = "Algebra";
  algebra.folder = "C:\\Shell\\Algebra";
  algebra.total_mods = "3";
  // In order: module, first page, last page, number of pages. Module 2 runs from 5 to 9 but has 4
  // pages, so a count worked out from the range, 5, would be caught.
  algebra.modules = {{1, 1, 4, 4}, {2, 5, 9, 4}, {3, 12, 13, 2}};
  // A gap of one page is still written as a pair, its first and last the same.
  algebra.gaps = {{10, 11}, {20, 20}};
  algebra.doubled = {7, 13};
  JsonCourse empty;
  empty.name = "Stopped \"half\"";
  empty.folder = "C:\\Shell\\Stopped \"half\"";
  empty.stopped_run = true;
  doc.courses = {algebra, empty};
  const JsonValue v = Parsed(JsonText(doc));

  EXPECT_EQ(v.Keys(), (Keys{"command", "package", "exit_status", "message", "courses"}));
  EXPECT_TRUE(v["command"].IsString("list"));
  ASSERT_EQ(v["courses"].array.size(), 2u);
  const Keys course_keys = {"name", "folder", "total_mods", "stopped_run", "modules", "gaps", "doubled"};

  const JsonValue& a = v["courses"][0];
  EXPECT_EQ(a.Keys(), course_keys);
  EXPECT_TRUE(a["name"].IsString("Algebra"));
  EXPECT_TRUE(a["folder"].IsString("C:\\Shell\\Algebra"));
  EXPECT_TRUE(a["total_mods"].IsString("3"));
  // A missing value has a boolean of false, so without this check the next one would pass on a key
  // that is not there.
  EXPECT_EQ(a["stopped_run"].kind, JsonValue::kBool);
  EXPECT_FALSE(a["stopped_run"].boolean);
  ASSERT_EQ(a["modules"].array.size(), 3u);
  // The same numbers as given above, written out again in the order of the keys checked below.
  const int modules[3][4] = {{1, 1, 4, 4}, {2, 5, 9, 4}, {3, 12, 13, 2}};
  for (size_t i = 0; i < 3; ++i) {
    const JsonValue& m = a["modules"][i];
    EXPECT_EQ(m.Keys(), (Keys{"module", "first_page", "last_page", "pages"}));
    EXPECT_TRUE(m["module"].IsInt(modules[i][0])) << i;
    EXPECT_TRUE(m["first_page"].IsInt(modules[i][1])) << i;
    EXPECT_TRUE(m["last_page"].IsInt(modules[i][2])) << i;
    EXPECT_TRUE(m["pages"].IsInt(modules[i][3])) << i;
  }
  ASSERT_EQ(a["gaps"].array.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    const JsonValue& gap = a["gaps"][i];
    ASSERT_EQ(gap.array.size(), 2u);
    EXPECT_TRUE(gap[0].IsInt(algebra.gaps[i].first));
    EXPECT_TRUE(gap[1].IsInt(algebra.gaps[i].last));
  }
  ASSERT_EQ(a["doubled"].array.size(), 2u);
  EXPECT_TRUE(a["doubled"][0].IsInt(7));
  EXPECT_TRUE(a["doubled"][1].IsInt(13));

  const JsonValue& e = v["courses"][1];
  EXPECT_EQ(e.Keys(), course_keys);
  EXPECT_TRUE(e["name"].IsString("Stopped \"half\""));
  EXPECT_TRUE(e["total_mods"].IsNull());
  EXPECT_TRUE(e["stopped_run"].boolean);
  for (const char* key : {"modules", "gaps", "doubled"}) {
    EXPECT_EQ(e[key].kind, JsonValue::kArray) << key;
    EXPECT_TRUE(e[key].array.empty()) << key;
  }
}

// Large values must come out as plain digits. IsInt compares text, so 1000000 written as 1e+06 or
// with separators would fail, as would 2147483647, the largest 32-bit int, if it were rounded.
TEST(JsonText, NumbersAsTheyAre) {
  JsonDocument doc;
  doc.command = JsonCommand::kStatus;
  doc.exit_status = 1618;
  JsonRecord record = AlgebraRecord();
  record.line = 1000000;
  record.module = 9999;
  record.pages = JsonRange{0, 2147483647};
  doc.records.push_back(record);
  const JsonValue v = Parsed(JsonText(doc));
  EXPECT_TRUE(v["exit_status"].IsInt(1618));
  EXPECT_TRUE(v["records"][0]["line"].IsInt(1000000));
  EXPECT_TRUE(v["records"][0]["module"].IsInt(9999));
  EXPECT_TRUE(v["records"][0]["pages"][0].IsInt(0));
  EXPECT_TRUE(v["records"][0]["pages"][1].IsInt(2147483647));
}

// The reader the tests rely on refuses what is not JSON, or a test of valid output could pass on
// invalid output.
TEST(ParseJson, RefusesWhatIsNotJson) {
  // Strings and not char pointers, so that the row with a NUL can give its length, 6, and keep the
  // bytes after it. The last row is well-formed JSON, refused for its depth: the outermost bracket
  // is depth 0 and the parser stops past 256, well before the 300th.
  const std::string cases[] = {
      "",
      "   ",
      "{",
      "[1,]",
      "{\"a\":1,}",
      "[1 2]",
      "{\"a\" 1}",
      "{'a':1}",
      "{a:1}",
      "{\"a\":1,\"a\":2}",
      "{} {}",
      "01",
      "-",
      "+1",
      "1.",
      ".5",
      "1e",
      "NaN",
      "tru",
      "nul",
      "\"abc",
      "\"tab\there\"",
      std::string("\"nul\0\"", 6),
      "\"\\x41\"",
      "\"\\u12\"",
      "\"\\uD800\"",
      "\"\\uDC00\"",
      "\"\\uD800\\u0041\"",
      "\"\xC3\"",
      "\"\xE9t\xE9\"",
      "\"\xED\xA0\x80\"",
      "\"\xC0\xAF\"",
      "[\"ok\"]\x01",
      "\xEF\xBB\xBF{}",  // a byte order mark
      std::string(300, '[') + std::string(300, ']'),
  };
  for (const auto& text : cases) {
    std::string error;
    EXPECT_FALSE(ParseJson(text, &error).has_value()) << text;
    // A refusal has to give its reason too, since Parsed prints it when a document fails.
    EXPECT_FALSE(error.empty()) << text;
  }
}

TEST(ParseJson, ReadsEveryKindOfValue) {
  // The escaped pair works out as 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, which is F0 9F 98 80
  // in UTF-8. The white space at both ends is allowed, and so is a raw U+2028 inside a string.
  const std::optional<JsonValue> v = ParseJson(
      " {\"a\": [1, -0.5e+3, true, false, null, \"\\u00e9\\ud83d\\ude00\\/\\n\", {}, []], \"b\": \"x\xE2\x80\xA8\"}\r\n");
  // ASSERT, because v is dereferenced from here on.
  ASSERT_TRUE(v.has_value());
  EXPECT_EQ(v->Keys(), (Keys{"a", "b"}));
  const JsonValue& a = (*v)["a"];
  ASSERT_EQ(a.array.size(), 8u);
  EXPECT_TRUE(a[0].IsInt(1));
  EXPECT_EQ(a[1].kind, JsonValue::kNumber);
  // An exact comparison is fine: -0.5e+3 is -500, which a double holds exactly.
  EXPECT_EQ(a[1].number, -500);
  EXPECT_TRUE(a[2].boolean);
  EXPECT_EQ(a[3].kind, JsonValue::kBool);
  EXPECT_FALSE(a[3].boolean);
  EXPECT_TRUE(a[4].IsNull());
  EXPECT_TRUE(a[5].IsString("\xC3\xA9\xF0\x9F\x98\x80/\n"));
  EXPECT_EQ(a[6].kind, JsonValue::kObject);
  EXPECT_EQ(a[7].kind, JsonValue::kArray);
  EXPECT_TRUE((*v)["b"].IsString("x\xE2\x80\xA8"));
  // A key that is not there and an index one past the last element both give the absent value,
  // which is what lets the tests above chain their lookups.
  EXPECT_EQ((*v)["c"].kind, JsonValue::kAbsent);
  EXPECT_EQ(a[8].kind, JsonValue::kAbsent);
}

}  // namespace
}  // namespace mi
