#include "app/json_report.h"

#include <string_view>
#include <utility>

#include "platform/text.h"

namespace mi {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// The code point that starts at `text[i]`, setting `*length` to the bytes it takes. Where the
// bytes there are not UTF-8: U+FFFD, and `*length` the longest start of a well-formed sequence
// (at least one byte), so that each broken sequence is replaced once and what follows it is read
// on its own, as Unicode recommends.
char32_t DecodeAt(std::string_view text, size_t i, size_t* length) {
  const auto c = static_cast<unsigned char>(text[i]);
  *length = 1;
  if (c < 0x80) return c;
  size_t extra = 0;
  char32_t code = 0;
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  if (c >= 0xC2 && c <= 0xDF) {
    extra = 1, code = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    extra = 2, code = c & 0x0F;
    if (c == 0xE0) low = 0xA0;   // no overlong form
    if (c == 0xED) high = 0x9F;  // no surrogate
  } else if (c >= 0xF0 && c <= 0xF4) {
    extra = 3, code = c & 0x07;
    if (c == 0xF0) low = 0x90;   // no overlong form
    if (c == 0xF4) high = 0x8F;  // nothing past U+10FFFF
  } else {
    return kReplacement;  // a continuation byte, or a byte that starts no sequence
  }
  for (size_t k = 1; k <= extra; ++k) {
    if (i + k >= text.size()) return kReplacement;
    const auto d = static_cast<unsigned char>(text[i + k]);
    if (d < low || d > high) return kReplacement;
    low = 0x80, high = 0xBF;
    code = (code << 6) | (d & 0x3F);
    *length = k + 1;
  }
  return code;
}

bool Escaped(char32_t code) {
  return code < 0x20 || (code >= 0x7F && code <= 0x9F) || code == 0x2028 || code == 0x2029;
}

void AppendString(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  out += '"';
  for (size_t i = 0; i < text.size();) {
    size_t length = 0;
    const char32_t code = DecodeAt(text, i, &length);
    i += length;
    if (code == '"' || code == '\\') {
      out += '\\';
      out += static_cast<char>(code);
    } else if (Escaped(code)) {
      out += "\\u";
      for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(code >> shift) & 0xF];
    } else {
      AppendUtf8(out, code);
    }
  }
  out += '"';
}

// Writes JSON values one after another, putting the commas and colons between them. The
// caller opens and closes its objects and arrays in order and gives a key before each value of
// an object.
class JsonWriter {
 public:
  void BeginObject() { Open('{'); }
  void EndObject() { Close('}'); }
  void BeginArray() { Open('['); }
  void EndArray() { Close(']'); }

  void Key(std::string_view key) {
    BeforeValue();
    AppendString(out_, key);
    out_ += ':';
    after_key_ = true;
  }

  void String(std::string_view text) {
    BeforeValue();
    AppendString(out_, text);
  }
  void Number(long long n) {
    BeforeValue();
    out_ += std::to_string(n);
  }
  void Bool(bool b) {
    BeforeValue();
    out_ += b ? "true" : "false";
  }
  void Null() {
    BeforeValue();
    out_ += "null";
  }
  void StringOrNull(const std::optional<std::string>& text) {
    if (text) {
      String(*text);
    } else {
      Null();
    }
  }

  std::string Take() { return std::move(out_); }

 private:
  void BeforeValue() {
    if (after_key_) {
      after_key_ = false;
    } else if (!first_.empty()) {
      if (!first_.back()) out_ += ',';
      first_.back() = false;
    }
  }
  void Open(char bracket) {
    BeforeValue();
    out_ += bracket;
    first_.push_back(true);
  }
  void Close(char bracket) {
    out_ += bracket;
    first_.pop_back();
  }

  std::string out_;
  std::vector<bool> first_;  // for each open object or array: nothing is in it yet
  bool after_key_ = false;
};

const char* CommandName(JsonCommand command) {
  switch (command) {
    case JsonCommand::kCheck: return "check";
    case JsonCommand::kStatus: return "status";
    case JsonCommand::kList: return "list";
  }
  return "check";
}

const char* StateName(JsonRecord::State state) {
  using State = JsonRecord::State;
  switch (state) {
    case State::kInstalled: return "installed";
    case State::kRegistered: return "registered";
    case State::kNotInstalled: return "not installed";
    case State::kNotRegistered: return "not registered";
    case State::kDiffers: return "differs";
    case State::kRefused: return "refused";
  }
  return "refused";
}

void WriteRange(JsonWriter& w, const JsonRange& range) {
  w.BeginArray();
  w.Number(range.first);
  w.Number(range.last);
  w.EndArray();
}

void WriteRecord(JsonWriter& w, const JsonRecord& record) {
  w.BeginObject();
  w.Key("line");
  w.Number(record.line);
  w.Key("course");
  w.String(record.course);
  w.Key("course_folder");
  w.String(record.course_folder);
  w.Key("module");
  w.Number(record.module);
  w.Key("state");
  w.String(StateName(record.state));
  w.Key("pages");
  if (record.pages) {
    WriteRange(w, *record.pages);
  } else {
    w.Null();
  }
  w.Key("total_mods");
  w.BeginObject();
  w.Key("now");
  w.StringOrNull(record.total_mods.now);
  w.Key("after");
  w.StringOrNull(record.total_mods.after);
  w.EndObject();
  w.Key("reason");
  w.StringOrNull(record.reason);
  w.EndObject();
}

void WriteCourse(JsonWriter& w, const JsonCourse& course) {
  w.BeginObject();
  w.Key("name");
  w.String(course.name);
  w.Key("folder");
  w.String(course.folder);
  w.Key("total_mods");
  w.StringOrNull(course.total_mods);
  w.Key("stopped_run");
  w.Bool(course.stopped_run);
  w.Key("modules");
  w.BeginArray();
  for (const JsonModule& m : course.modules) {
    w.BeginObject();
    w.Key("module");
    w.Number(m.module);
    w.Key("first_page");
    w.Number(m.first_page);
    w.Key("last_page");
    w.Number(m.last_page);
    w.Key("pages");
    w.Number(m.pages);
    w.EndObject();
  }
  w.EndArray();
  w.Key("gaps");
  w.BeginArray();
  for (const JsonRange& gap : course.gaps) WriteRange(w, gap);
  w.EndArray();
  w.Key("doubled");
  w.BeginArray();
  for (int page : course.doubled) w.Number(page);
  w.EndArray();
  w.EndObject();
}

}  // namespace

std::string JsonText(const JsonDocument& document) {
  JsonWriter w;
  w.BeginObject();
  w.Key("command");
  w.String(CommandName(document.command));
  w.Key("package");
  w.StringOrNull(document.package);
  w.Key("exit_status");
  w.Number(document.exit_status);
  w.Key("message");
  w.StringOrNull(document.message);
  if (document.command == JsonCommand::kList) {
    w.Key("courses");
    w.BeginArray();
    for (const JsonCourse& course : document.courses) WriteCourse(w, course);
    w.EndArray();
  } else {
    w.Key("records");
    w.BeginArray();
    for (const JsonRecord& record : document.records) WriteRecord(w, record);
    w.EndArray();
  }
  w.EndObject();
  return w.Take() + "\n";
}

}  // namespace mi
