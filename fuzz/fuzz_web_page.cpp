// Exports the pages of a document read from arbitrary bytes (any format the
// reader takes) as web pages. The page text is the export writer's input
// from a document: its labels, texts, names and numbers.
//
// Checked: every page exports with 13 or 14; the text is valid UTF-8; the
// Construction parameter's value holds no '"', '<' or '>' (the texts are
// escaped, so nothing of a document adds markup), every line of it is
// "{k} ...;" numbered from 1; and nothing is left allocated.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/base/engine_memory.h"
#include "core/document/applet/applet_export.h"
#include "core/document/document_file.h"
#include "core/document/sketch_document.h"
#include "core/model/object_handle.h"
#include "core/storage/record_stream.h"
#include "fuzz/fuzz_engine_setup.h"
#include "fuzz/fuzz_stream_input.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

bool ValidUtf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    const auto c = static_cast<uint8_t>(s[i]);
    const size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return false;
    for (size_t k = 1; k < n; ++k) {
      if ((static_cast<uint8_t>(s[i + k]) & 0xC0) != 0x80) return false;
    }
    i += n;
  }
  return true;
}

void CheckPage(std::string_view page) {
  Check(ValidUtf8(page));
  constexpr std::string_view kOpen = "<PARAM NAME=Construction VALUE=\"\r\n";
  const size_t from = page.find(kOpen);
  Check(from != std::string_view::npos);
  const size_t start = from + kOpen.size();
  const size_t end = page.find("\">\r\nSorry", start);
  Check(end != std::string_view::npos);
  std::string_view value = page.substr(start, end - start);
  Check(value.find_first_of("\"<>") == std::string_view::npos);
  int line = 0;
  while (!value.empty()) {
    const size_t eol = value.find("\r\n");
    Check(eol != std::string_view::npos);
    const std::string_view text = value.substr(0, eol);
    const std::string number = "{" + std::to_string(++line) + "} ";
    Check(text.substr(0, number.size()) == number && text.back() == ';');
    value.remove_prefix(eol + 2);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool installed = InstallEngineForFuzzing();
  if (!installed) return 0;
  const int64_t before = EngineLiveBlocks();
  const uint32_t handles = LiveObjectHandles();
  StreamHandle stream = OpenFuzzInputStream(data, size);
  if (stream == 0) return 0;
  SketchDocument* document = nullptr;
  bool copy = false;
  char* notice = nullptr;
  ReadDocument(stream, &document, &copy, nullptr, &notice, false);
  EngineFree(notice);
  StreamDiscard(stream);
  if (document) {
    for (int32_t i = 0; i < document->pageCount; ++i) {
      document->currentPage = document->pages[i];
      StreamHandle out = 0;
      Check(StreamOpenMemory(0, &out) == kResultOk);
      const ResultCode r = ExportAppletPage(out, document, "fuzz.htm");
      Check(r == kResultAppletAllExported || r == kResultAppletSomeLeftOut);
      StreamClose(out, nullptr);
      int32_t length = 0;
      void* bytes = StreamTakeContents(out, &length);
      Check(bytes != nullptr);
      CheckPage({static_cast<const char*>(bytes), static_cast<size_t>(length)});
      EngineFree(bytes);
    }
    FreeSketchDocument(document);
  }
  Check(EngineLiveBlocks() == before);
  Check(LiveObjectHandles() == handles);
  return 0;
}
