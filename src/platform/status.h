// Errors as values: what went wrong, during which operation, on which path, and the system's own
// reason. Every file, folder and registry operation returns one of these instead of throwing.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace mi {

enum class ErrorKind {
  kNotFound,
  kAlreadyExists,
  kNotEmpty,  // a folder that holds something
  kReadOnly,
  kAccessDenied,
  kNoSpace,
  kNotAFolder,
  kIsAFolder,
  kInvalidInput,
  kTooLarge,
  kNameTooLong,
  kBusy,  // another installation holds the lock
  kInUse,  // another program has the file open (the shell, an editor, an antivirus scan)
  kIo,
  kStopped,  // the person or the system asked the run to stop
  kSetAside,  // a journal that could not be followed was set aside, and nothing it names changed
};

// The facts of what went wrong, for code that says nothing in words of its own (whose journal,
// which folder, what was left as it is): the code that speaks to the person reads them and says
// them in its words. Each kind is a struct derived from this one, declared beside the code that
// finds it.
struct Finding {
  virtual ~Finding() = default;
};

struct Error {
  ErrorKind kind = ErrorKind::kIo;
  std::string operation;  // what could not be done, e.g. "copy the file"
  std::string path;       // the file or folder concerned, as the user sees it
  std::string reason;     // why, in the system's own words
  std::string sentence;   // a message written out in full, shown instead of the three above
  // The facts behind operation, path and reason, where the code that found them says no more
  // than those and the person is told more (msg::InWords); none for most errors.
  std::shared_ptr<const Finding> finding = nullptr;

  // One sentence for a course administrator: what, where and why.
  std::string Message() const;
  // The finding this error carries, where it is one of kind F; null otherwise.
  template <typename F>
  const F* Found() const {
    return dynamic_cast<const F*>(finding.get());
  }
};

// Ends the program, naming the misuse, when code asks a Status or Result for what it does not
// hold (the error of a success, the value of a failure): in every build, so that the mistake
// shows where it is made rather than as whatever the memory held.
[[noreturn]] void MisusedResult(const char* what);

class [[nodiscard]] Status {
 public:
  Status() = default;
  Status(Error error) : error_(std::move(error)) {}  // NOLINT: implicit by design
  static Status Ok() { return Status(); }

  bool ok() const { return !error_.has_value(); }
  const Error& error() const {
    if (!error_) MisusedResult("the error of a Status that succeeded");
    return *error_;
  }

 private:
  std::optional<Error> error_;
};

template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : v_(std::move(value)) {}        // NOLINT: implicit by design
  Result(Error error) : v_(std::move(error)) {}    // NOLINT: implicit by design
  Result(Status status) : v_(status.error()) {}    // NOLINT: only from a failed status

  bool ok() const { return std::holds_alternative<T>(v_); }
  const T& value() const& {
    if (!ok()) MisusedResult("the value of a Result that failed");
    return std::get<T>(v_);
  }
  T& value() & {
    if (!ok()) MisusedResult("the value of a Result that failed");
    return std::get<T>(v_);
  }
  T&& value() && {
    if (!ok()) MisusedResult("the value of a Result that failed");
    return std::get<T>(std::move(v_));
  }
  const Error& error() const {
    if (ok()) MisusedResult("the error of a Result that succeeded");
    return std::get<Error>(v_);
  }
  Status status() const { return ok() ? Status::Ok() : Status(error()); }
  T value_or(T fallback) const { return ok() ? value() : fallback; }

 private:
  std::variant<T, Error> v_;
};

Error MakeError(ErrorKind kind, std::string operation, std::string path, std::string reason);
// An error whose message is written out in full, such as a refusal of a whole package.
Error MakeMessage(ErrorKind kind, std::string sentence);
// `error`, carrying the facts `finding`.
template <typename F>
Error Carrying(Error error, F finding) {
  error.finding = std::make_shared<const F>(std::move(finding));
  return error;
}

}  // namespace mi

#define MI_CONCAT_INNER(a, b) a##b
#define MI_CONCAT(a, b) MI_CONCAT_INNER(a, b)

// Returns the error of a failed Status or Result from the enclosing function.
#define MI_RETURN_IF_ERROR(expr)                   \
  do {                                             \
    const auto& mi_status_ = (expr);               \
    if (!mi_status_.ok()) return mi_status_.error(); \
  } while (0)

// Declares `lhs` from the value of a Result, or returns its error.
#define MI_ASSIGN_OR_RETURN(lhs, expr)                         \
  auto MI_CONCAT(mi_result_, __LINE__) = (expr);               \
  if (!MI_CONCAT(mi_result_, __LINE__).ok())                   \
    return MI_CONCAT(mi_result_, __LINE__).error();            \
  lhs = std::move(MI_CONCAT(mi_result_, __LINE__)).value()
