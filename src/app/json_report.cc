#include "app/json_report.h"

#include <string_view>
#include <utility>

#include "platform/text.h"

namespace mi {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool Escaped(char32_t code) {
  return code < 0x20 || (code >= 0x7F && code <= 0x9F) || code == 0x2028 || code == 0x2029;
}

void AppendString(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  out += '"';
  for (size_t i = 0; i < text.size();) {
    // Each sequence that is not UTF-8 becomes one U+FFFD, and what follows it is read on its own.
    size_t length = 0;
    const char32_t code = DecodeUtf8(text, i, &length).value_or(kReplacement);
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

  // The members of an object: a key and its value.
  void NumberMember(std::string_view key, long long n) {
    Key(key);
    Number(n);
  }
  void StringMember(std::string_view key, std::string_view text) {
    Key(key);
    String(text);
  }
  void BoolMember(std::string_view key, bool b) {
    Key(key);
    Bool(b);
  }
  void StringOrNullMember(std::string_view key, const std::optional<std::string>& text) {
    Key(key);
    StringOrNull(text);
  }
  // `key` and an array of `items`, each written by `write(*this, item)`.
  template <typename T, typename Write>
  void ArrayMember(std::string_view key, const std::vector<T>& items, Write write) {
    Key(key);
    BeginArray();
    for (const T& item : items) write(*this, item);
    EndArray();
  }
  // `key` and an array of an object for each of `items`, whose members `members(*this, item)`
  // writes.
  template <typename T>
  void ObjectsMember(std::string_view key, const std::vector<T>& items, void (*members)(JsonWriter&, const T&)) {
    ArrayMember(key, items, [members](JsonWriter& w, const T& item) {
      w.BeginObject();
      members(w, item);
      w.EndObject();
    });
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

// The members of each kind of object, in the order json_report.h gives; the caller writes the
// braces around them.
void ModuleMembers(JsonWriter& w, const JsonModule& m) {
  w.NumberMember("module", m.module);
  w.NumberMember("first_page", m.first_page);
  w.NumberMember("last_page", m.last_page);
  w.NumberMember("pages", m.pages);
}

void CourseMembers(JsonWriter& w, const JsonCourse& course) {
  w.StringMember("name", course.name);
  w.StringMember("folder", course.folder);
  w.StringOrNullMember("total_mods", course.total_mods);
  w.BoolMember("stopped_run", course.stopped_run);
  w.ObjectsMember("modules", course.modules, ModuleMembers);
  w.ArrayMember("gaps", course.gaps, WriteRange);
  w.ArrayMember("doubled", course.doubled, [](JsonWriter& w, int page) { w.Number(page); });
}

void RecordMembers(JsonWriter& w, const JsonRecord& record) {
  w.NumberMember("line", record.line);
  w.StringMember("course", record.course);
  w.StringMember("course_folder", record.course_folder);
  w.NumberMember("module", record.module);
  w.StringMember("state", StateName(record.state));
  w.Key("pages");
  if (record.pages) {
    WriteRange(w, *record.pages);
  } else {
    w.Null();
  }
  w.Key("total_mods");
  w.BeginObject();
  w.StringOrNullMember("now", record.total_mods.now);
  w.StringOrNullMember("after", record.total_mods.after);
  w.EndObject();
  w.StringOrNullMember("reason", record.reason);
}

}  // namespace

std::string JsonText(const JsonDocument& document) {
  JsonWriter w;
  w.BeginObject();
  w.StringMember("command", CommandName(document.command));
  w.StringOrNullMember("package", document.package);
  w.NumberMember("exit_status", document.exit_status);
  w.StringOrNullMember("message", document.message);
  if (document.command == JsonCommand::kList) {
    w.ObjectsMember("courses", document.courses, CourseMembers);
  } else {
    w.ObjectsMember("records", document.records, RecordMembers);
  }
  w.EndObject();
  return w.Take() + "\n";
}

}  // namespace mi
