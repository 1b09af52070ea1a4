#include "interact/targets/link_targets.h"

#include <cstring>

#include "core/base/engine_memory.h"
#include "core/services/ui_services.h"

namespace {

constexpr char kFilePrefix[] = "file:///";

// The schemes of the program's own, by class.
//   class           scheme
constexpr struct {
  int32_t linkClass;
  const char* scheme;
} kSchemes[] = {
    {kLinkProgram, "sketchapp://"},
    {kLinkDocument, "sketchdoc://"},
    {kLinkHelp, "help://"},
};

// ASCII only: the C runtime's classes follow the locale.
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

/* Characters kept as they are in an encoded path: the unreserved ones and "/". */
bool KeptInPath(unsigned char c) {
  return IsLetter(static_cast<char>(c)) || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' ||
         c == '~' || c == '/';
}

/*
** Decodes [from, to) into out (room for to - from + 1 bytes): every %XX
** escape becomes its byte, a backslash a "/". False on a NUL, escaped or not.
*/
bool DecodePath(const char* from, const char* to, char* out, size_t* length) {
  size_t n = 0;
  for (const char* p = from; p < to; ++p) {
    char c = *p;
    if (c == '%' && to - p > 2 && HexValue(p[1]) >= 0 && HexValue(p[2]) >= 0) {
      c = static_cast<char>(HexValue(p[1]) * 16 + HexValue(p[2]));
      p += 2;
    }
    if (c == '\0') return false;
    out[n++] = c == '\\' ? '/' : c;
  }
  out[n] = '\0';
  *length = n;
  return true;
}

/*
** Takes the dot segments out of a decoded relative path in place: empty
** and "." segments go, ".." takes the segment before it. False when the
** path is absolute, starts with a drive letter ("C:"), or a ".." has no
** segment before it. A trailing "/" stays.
*/
bool NormalisePath(char* path, size_t* length) {
  size_t n = *length;
  if (n > 0 && path[0] == '/') return false;
  if (n >= 2 && IsLetter(path[0]) && path[1] == ':') return false;
  bool trailing = n > 0 && path[n - 1] == '/';
  size_t out = 0;      // the normalised path is path[0, out)
  int32_t depth = 0;   // its segments
  size_t at = 0;
  while (at < n) {
    size_t end = at;
    while (end < n && path[end] != '/') ++end;
    size_t size = end - at;
    if (size == 2 && path[at] == '.' && path[at + 1] == '.') {
      if (depth == 0) return false;
      --depth;
      while (out > 0 && path[out - 1] != '/') --out;  // back over the segment
      if (out > 0) --out;                             // and its separator
    } else if (size > 0 && !(size == 1 && path[at] == '.')) {
      if (depth > 0) path[out++] = '/';
      std::memmove(path + out, path + at, size);
      out += size;
      ++depth;
    }
    at = end + 1;
  }
  if (trailing && depth > 0) path[out++] = '/';
  path[out] = '\0';
  *length = out;
  return true;
}

}  // namespace

const char* SchemeRest(const char* text) {
  if (!text) return nullptr;
  const char* p = text;
  while (IsLetter(*p)) ++p;
  if (p == text || *p != ':') return nullptr;
  ++p;
  if (*p == '/') ++p;
  if (*p == '/') ++p;
  return p;
}

bool SchemeIs(const char* text, const char* rest, const char* scheme) {
  size_t n = std::strlen(scheme);
  if (!text || !rest || static_cast<size_t>(rest - text) != n) return false;
  for (size_t i = 0; i < n; ++i) {
    if (LowerAscii(text[i]) != LowerAscii(scheme[i])) return false;
  }
  return true;
}

int32_t ClassifyLink(const char* text, const char** rest) {
  const char* after = SchemeRest(text);
  if (rest) *rest = text;
  for (const auto& row : kSchemes) {
    if (!SchemeIs(text, after, row.scheme)) continue;
    if (rest) *rest = after;
    return row.linkClass;
  }
  return kLinkOther;
}

ResultCode ConcatLink(char** out, const char* prefix, const char* folder, const char* rest) {
  *out = nullptr;
  const char* parts[3] = {prefix, folder, rest};
  size_t n = 1;
  for (const char* part : parts) n += part ? std::strlen(part) : 0;
  char* text = static_cast<char*>(EngineAlloc(n, 0));
  if (!text) return kResultOutOfMemory;
  size_t at = 0;
  for (const char* part : parts) {
    size_t length = part ? std::strlen(part) : 0;
    if (length) std::memcpy(text + at, part, length);
    at += length;
  }
  text[at] = '\0';
  *out = text;
  return kResultOk;
}

ResultCode SafeLinkRest(const char* rest, char** out) {
  *out = nullptr;
  if (!rest) rest = "";
  size_t total = std::strlen(rest);
  size_t pathLength = std::strcspn(rest, "#?");
  char* path = static_cast<char*>(EngineAlloc(pathLength + 1, 0));
  if (!path) return kResultOutOfMemory;
  size_t decoded = 0;
  if (!DecodePath(rest, rest + pathLength, path, &decoded) || !NormalisePath(path, &decoded)) {
    EngineFree(path);
    return kResultLinkRefused;
  }
  // Every byte of the path may take three; the fragment is kept as it is.
  char* encoded = static_cast<char*>(EngineAlloc(3 * decoded + (total - pathLength) + 1, 0));
  if (!encoded) {
    EngineFree(path);
    return kResultOutOfMemory;
  }
  static constexpr char kHex[] = "0123456789ABCDEF";
  size_t n = 0;
  for (size_t i = 0; i < decoded; ++i) {
    auto c = static_cast<unsigned char>(path[i]);
    if (KeptInPath(c)) {
      encoded[n++] = static_cast<char>(c);
    } else {
      encoded[n++] = '%';
      encoded[n++] = kHex[c >> 4];
      encoded[n++] = kHex[c & 15];
    }
  }
  std::memcpy(encoded + n, rest + pathLength, total - pathLength);
  encoded[n + total - pathLength] = '\0';
  EngineFree(path);
  *out = encoded;
  return kResultOk;
}

char* ResolveLinkTarget(const char* documentFolder, const char* programFolder, const char* text, ResultCode* result) {
  const char* rest = nullptr;
  char* out = nullptr;
  int32_t linkClass = ClassifyLink(text, &rest);
  if (linkClass == kLinkOther) {
    *result = ConcatLink(&out, nullptr, nullptr, text);
    return out;
  }
  if (linkClass == kLinkDocument && !documentFolder) {
    *result = kResultNoDocumentFolder;
    return nullptr;
  }
  char* safe = nullptr;
  if ((*result = SafeLinkRest(rest, &safe)) != kResultOk) return nullptr;
  switch (linkClass) {
    case kLinkProgram:
      *result = ConcatLink(&out, kFilePrefix, programFolder, safe);
      break;
    case kLinkDocument:
      *result = ConcatLink(&out, kFilePrefix, documentFolder, safe);
      break;
    default: {
      char* folder = GetHelpFolderUrl();
      if (!folder) {
        *result = kResultNoHelpFolder;
      } else {
        *result = ConcatLink(&out, nullptr, folder, safe);
        EngineFree(folder);
      }
      break;
    }
  }
  EngineFree(safe);
  return out;
}
