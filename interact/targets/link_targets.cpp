#include "interact/targets/link_targets.h"

#include <cctype>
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

bool IsLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }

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
    if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(scheme[i]))) {
      return false;
    }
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

char* ResolveLinkTarget(const char* documentFolder, const char* programFolder, const char* text, ResultCode* result) {
  const char* rest = nullptr;
  char* out = nullptr;
  switch (ClassifyLink(text, &rest)) {
    case kLinkProgram:
      *result = ConcatLink(&out, kFilePrefix, programFolder, rest);
      return out;
    case kLinkDocument:
      if (!documentFolder) {
        *result = kResultNoDocumentFolder;
        return nullptr;
      }
      *result = ConcatLink(&out, kFilePrefix, documentFolder, rest);
      return out;
    case kLinkHelp: {
      char* folder = GetHelpFolderUrl();
      if (!folder) {
        *result = kResultNoHelpFolder;
        return nullptr;
      }
      *result = ConcatLink(&out, nullptr, folder, rest);
      EngineFree(folder);
      return out;
    }
    default:
      *result = ConcatLink(&out, nullptr, nullptr, text);
      return out;
  }
}
