/*
 * Builds errors either from separate facts or from a finished sentence, words both kinds as one
 * message, and aborts the program when a result is misused.
 */
#include "platform/status.h"

#include <cstdio>
#include <cstdlib>

namespace mi {

void MisusedResult(const char* what) {
  std::fprintf(stderr, "module-installer: internal error: asked for %s\n", what);
  std::abort();
}

Error MakeError(ErrorKind kind, std::string operation, std::string path, std::string reason) {
  return Error{kind, std::move(operation), std::move(path), std::move(reason), {}, nullptr};
}

Error MakeMessage(ErrorKind kind, std::string sentence) { return Error{kind, {}, {}, {}, std::move(sentence), nullptr}; }

std::string Error::Message() const {
  if (!sentence.empty()) return sentence;
  std::string text = "Could not " + operation;
  if (!path.empty()) text += " \"" + path + "\"";
  if (!reason.empty()) {
    text += ": " + reason;
  }
  // A reason already ending in a full stop gets no second one; back() is valid because the text
  // starts with "Could not ".
  if (text.back() != '.') text += '.';
  return text;
}

}  // namespace mi
