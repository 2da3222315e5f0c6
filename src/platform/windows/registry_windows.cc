/*
 * Reads and writes string values under the current user's registry root, and can put a value back
 * as it was before a change. For that, Capture turns the present state into a text, to be taken
 * before WriteString, and Restore later acts on its first character: 0 for no key, 1 for a key
 * without the value, 3 for a value with its type and bytes. Read and Capture share one query that
 * fetches the raw data, so a value of another type than a string also survives the round trip.
 */
#include "platform/windows/registry_windows.h"

#include <cstring>
#include <vector>

#include "platform/windows/util_windows.h"

namespace mi {
namespace {

// The registry functions return their error code instead of leaving it for GetLastError, so each
// caller hands its own in.
Error RegistryError(const char* operation, const std::string& key, LONG code) {
  return MakeError(KindOf(static_cast<DWORD>(code)), operation, "HKEY_CURRENT_USER\\" + key, SystemReason(static_cast<DWORD>(code)));
}

// The value's type and data, read whole whatever its length; false when there is none.
bool Query(HKEY key, const std::string& name, DWORD* type, std::vector<BYTE>* data) {
  const std::wstring wide = Wide(name);
  DWORD size = 0;
  if (RegQueryValueExW(key, wide.c_str(), nullptr, type, nullptr, &size) != ERROR_SUCCESS) return false;
  for (;;) {
    // The two spare bytes keep the buffer's pointer non-null even for a value without data, where
    // a null one would only ask for the size again. They are not offered to the call, and the
    // resize below cuts them off.
    data->assign(size + 2, 0);
    DWORD got = size;
    const LONG rc = RegQueryValueExW(key, wide.c_str(), nullptr, type, data->data(), &got);
    // The value grew between the two calls: got now holds the size needed, and the read is tried
    // again with that.
    if (rc == ERROR_MORE_DATA) {
      size = got;
      continue;
    }
    if (rc != ERROR_SUCCESS) return false;
    data->resize(got);
    return true;
  }
}

std::string Hex(const std::vector<BYTE>& data) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  for (BYTE b : data) {
    out += kHex[b >> 4];
    out += kHex[b & 15];
  }
  return out;
}

// The reverse of Hex, two digits to a byte, so "4100" gives 0x41 and 0x00. It expects text that
// Hex wrote; a single digit left at the end is ignored.
std::vector<BYTE> Unhex(const std::string& text) {
  std::vector<BYTE> out;
  for (size_t i = 0; i + 1 < text.size(); i += 2) out.push_back(static_cast<BYTE>(std::stoi(text.substr(i, 2), nullptr, 16)));
  return out;
}

}  // namespace

Result<std::optional<RegistryValue>> WindowsRegistry::Read(const std::string& key, const std::string& name) {
  Key handle;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, Wide(key).c_str(), 0, KEY_READ, handle.put()) != ERROR_SUCCESS) {
    return std::optional<RegistryValue>();  // no key: as good as no value
  }
  DWORD type = 0;
  std::vector<BYTE> data;
  if (!Query(handle.get(), name, &type, &data)) return std::optional<RegistryValue>();
  // A value of another type, REG_EXPAND_SZ included, is reported as present but without its text,
  // so that the caller can tell it from a missing one.
  if (type != REG_SZ) return std::optional<RegistryValue>(RegistryValue{ValueType::kOther, ""});
  // The registry stores a string with or without its terminating null, as its writer chose, so any
  // at the end are dropped: the bytes 41 00 00 00 make two characters, then just "A". An odd last
  // byte is left out by the division.
  std::wstring wide(data.size() / 2, L'\0');
  if (!wide.empty()) std::memcpy(wide.data(), data.data(), wide.size() * 2);
  while (!wide.empty() && wide.back() == L'\0') wide.pop_back();
  return std::optional<RegistryValue>(RegistryValue{ValueType::kString, Utf8(wide)});
}

Status WindowsRegistry::WriteString(const std::string& key, const std::string& name, const std::string& text) {
  Key handle;
  SECURITY_ATTRIBUTES security{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  LONG rc = RegCreateKeyExW(HKEY_CURRENT_USER, Wide(key).c_str(), 0, const_cast<wchar_t*>(L""),
                            REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, &security, handle.put(), nullptr);
  if (rc != ERROR_SUCCESS) return RegistryError("create the registry key", key, rc);
  const std::wstring wide = Wide(text);
  // The size is in bytes and counts the terminating null, as REG_SZ data should: "ab" is written
  // as 6 bytes.
  rc = RegSetValueExW(handle.get(), Wide(name).c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(wide.c_str()),
                      static_cast<DWORD>((wide.size() + 1) * sizeof(wchar_t)));
  if (rc != ERROR_SUCCESS) return RegistryError("write to the registry key", key, rc);
  // On disk before the run goes on, as the registry file on Linux is: an installation said to
  // be complete keeps its value when the machine stops right after.
  RegFlushKey(handle.get());
  return Status::Ok();
}

Result<std::string> WindowsRegistry::Capture(const std::string& key, const std::string& name) {
  Key handle;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, Wide(key).c_str(), 0, KEY_READ, handle.put()) != ERROR_SUCCESS) {
    return std::string("0");
  }
  DWORD type = 0;
  std::vector<BYTE> data;
  if (!Query(handle.get(), name, &type, &data)) return std::string("1");
  // A REG_SZ (type 1) holding "A" and its null becomes "31:41000000".
  return "3" + std::to_string(type) + ":" + Hex(data);  // the data as the wide functions give it
}

Status WindowsRegistry::Restore(const std::string& key, const std::string& name, const std::string& capture) {
  // An empty capture records no earlier state, so the registry is left alone.
  if (capture.empty()) return Status::Ok();
  Key handle;
  const std::wstring wide_key = Wide(key), wide_name = Wide(name);
  // A failure here is not yet an error: a captured value needs the key created again, while in the
  // other cases there is nothing left to remove.
  LONG rc = RegOpenKeyExW(HKEY_CURRENT_USER, wide_key.c_str(), 0, KEY_ALL_ACCESS, handle.put());
  if (capture[0] == '2' || capture[0] == '3') {
    if (rc != ERROR_SUCCESS) {
      rc = RegCreateKeyExW(HKEY_CURRENT_USER, wide_key.c_str(), 0, const_cast<wchar_t*>(L""), REG_OPTION_NON_VOLATILE,
                           KEY_ALL_ACCESS, nullptr, handle.put(), nullptr);
      if (rc != ERROR_SUCCESS) return RegistryError("create the registry key", key, rc);
    }
    // In "31:41000000" the colon is at 2, so the type is the one character between, 1, and the
    // data starts at 3.
    const size_t colon = capture.find(':');
    const DWORD type = static_cast<DWORD>(std::stoul(capture.substr(1, colon - 1)));
    const std::vector<BYTE> data = Unhex(capture.substr(colon + 1));
    // "2": the data as an earlier version read it through the ANSI functions.
    rc = capture[0] == '3' ? RegSetValueExW(handle.get(), wide_name.c_str(), 0, type, data.data(), static_cast<DWORD>(data.size()))
                           : RegSetValueExA(handle.get(), name.c_str(), 0, type, data.data(), static_cast<DWORD>(data.size()));
    if (rc != ERROR_SUCCESS) return RegistryError("write to the registry key", key, rc);
    return Status::Ok();
  }
  if (rc != ERROR_SUCCESS) return Status::Ok();  // no key: nothing to take away
  rc = RegDeleteValueW(handle.get(), wide_name.c_str());
  // A value already gone is the state wanted, so Restore can be run again after it was cut short.
  if (rc != ERROR_SUCCESS && rc != ERROR_FILE_NOT_FOUND) return RegistryError("write to the registry key", key, rc);
  // Only a capture of "0" may remove the key; with "1" the key was there before and stays, even
  // when empty.
  if (capture[0] == '0') {
    DWORD subkeys = 0, values = 0;
    if (RegQueryInfoKeyW(handle.get(), nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr, nullptr,
                         nullptr, nullptr) == ERROR_SUCCESS &&
        subkeys == 0 && values == 0) {
      RegDeleteKeyW(HKEY_CURRENT_USER, wide_key.c_str());  // it was not there before, and holds nothing else
    }
  }
  return Status::Ok();
}

}  // namespace mi
