// Merged text in a document: written and read back it shows its parts
// again; a document whose references name parents or parts that do not
// exist (damaged, or edited by hand) reads without following them. Both
// documents are seeds of the document fuzz corpus
// (fuzz/corpus/fuzz_document/merged_*; DRAVELIN_WRITE_FIXTURES=1 writes them).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/base/engine_memory.h"
#include "core/base/random_numbers.h"
#include "core/document/document_file.h"
#include "core/document/sketch_document.h"
#include "core/model/construction_codes.h"
#include "core/model/object_create.h"
#include "core/model/object_kinds.h"
#include "core/model/recompute.h"
#include "core/model/selection.h"
#include "core/model/sketch.h"
#include "core/model/sketch_object.h"
#include "core/prefs/prefs.h"
#include "core/storage/record_stream.h"
#include "tests/support/fake_text_port.h"
#include "tests/support/markup_test_util.h"
#include "tests/support/sketch_harness.h"
#include "text/drawing/caption_text.h"
#include "text/install_text.h"
#include "text/labels/captions.h"
#include "text/merged/merged_text.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

class MergedDocumentTest : public ::testing::Test {
 protected:
  MergedDocumentTest() {
    StreamTableCreate();
    InstallTextEngine();
    SetDesktopTextPort(&port_);
  }
  ~MergedDocumentTest() override {
    FreeSketchDocument(read_);
    SetDesktopTextPort(nullptr);
    FreeTextDrawingCaches();
  }

  /* A page with a caption "AB" and a distance merged into one text, written natively. */
  Bytes MergedDocument() {
    SetRandomSeed(1);
    SketchDocument* document = nullptr;
    EXPECT_EQ(NewSketchDocument(&document, nullptr), kResultOk);
    document->windowWidth = 400;
    document->windowHeight = 300;
    Sketch* page = nullptr;
    EXPECT_EQ(AddPage(document, &page, kDocumentPages), kResultOk);
    {
      // The merge acts on the front page.
      Sketch* before = SetCurrentPage(page);
      ActivateCurrentPage();
      CaptionSpec spec = {};
      spec.style = g_prefs.defaultStyles[kTextCaption];
      spec.root = ParseTree("<T2xAB>").release();
      CreationSpec creation{kCodeIndependent, 0, kShown, kKindCaption, kLineNormal, 19, 0};
      SketchObject* caption = CreateObject(&creation, &spec, 0, 0, nullptr, true, false, nullptr, false);
      RecomputeObject(caption, nullptr, true);
      SketchObject* a = MakeFreePoint(10, 10);
      SketchObject* b = MakeFreePoint(90, 10);
      SketchObject* d = MakeObject(41, {a, b});
      DeselectAll();
      SelectObject(caption);
      SelectObject(d);
      MergeTextCommand(0);
      DeselectAll();
      SetCurrentPage(before);
      ActivateCurrentPage();
    }
    StreamHandle h = 0;
    EXPECT_EQ(StreamOpenMemory(0, &h), kResultOk);
    EXPECT_EQ(WriteDocument(h, document, false), kResultOk);
    FreeSketchDocument(document);
    StreamClose(h, nullptr);
    int32_t length = 0;
    auto* data = static_cast<uint8_t*>(StreamTakeContents(h, &length));
    if (!data) return {};
    Bytes bytes(data, data + length);
    EngineFree(data);
    return bytes;
  }

  ResultCode Read(const Bytes& bytes) {
    FreeSketchDocument(read_);
    read_ = nullptr;
    void* block = EngineAlloc(bytes.size(), 0);
    std::memcpy(block, bytes.data(), bytes.size());
    StreamHandle h = 0;
    EXPECT_EQ(StreamOpenOnBlock(block, static_cast<int32_t>(bytes.size()), &h), kResultOk);
    bool copy = false;
    char* notice = nullptr;
    const ResultCode r = ReadDocument(h, &read_, &copy, nullptr, &notice, false);
    EngineFree(notice);
    StreamDiscard(h);
    return r;
  }

  /* The read page's merged text, made current; null when there is none. */
  SketchObject* ReadMerged() {
    Sketch* page = read_ ? GetDocumentPage(read_, 0) : nullptr;
    if (!page) return nullptr;
    SetCurrentPage(page);
    for (SketchObject* o = page->firstObject; o; o = o->orderNext) {
      if (IsMergedText(o)) return o;
    }
    return nullptr;
  }

  /* Compares the seed with the committed one (mode byte 0, then the document), writing it when asked. */
  static void CheckSeed(const std::string& name, const Bytes& document) {
    Bytes seed{0};
    seed.insert(seed.end(), document.begin(), document.end());
    const fs::path path = fs::path(DRAVELIN_SOURCE_DIR) / "fuzz/corpus/fuzz_document" / name;
    if (std::getenv("DRAVELIN_WRITE_FIXTURES")) {
      std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(seed.data()),
                                                  static_cast<std::streamsize>(seed.size()));
    }
    std::ifstream in(path, std::ios::binary);
    const Bytes committed{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_EQ(committed, seed) << path << " is not what the writer makes (DRAVELIN_WRITE_FIXTURES=1 writes it)";
  }

  SketchHarness h_;
  FakeTextPort port_;
  SketchDocument* read_ = nullptr;
};

TEST_F(MergedDocumentTest, MergedTextReadBackShowsItsParts) {
  const Bytes bytes = MergedDocument();
  CheckSeed("merged_text.dvl", bytes);
  ASSERT_FALSE(IsFatalError(Read(bytes)));
  SketchObject* merged = ReadMerged();
  ASSERT_NE(merged, nullptr);
  EXPECT_EQ(ListCount(merged->parents), 2u);
  const std::string shown = PlainTextOf(merged->textTree, kWriteShownChoice);
  EXPECT_EQ(shown.substr(0, 2), "AB");
  EXPECT_GT(shown.size(), 2u);
  SetCurrentPage(h_.page());
}

TEST_F(MergedDocumentTest, ReferencesOutsideTheParentsAreDroppedWhenRead) {
  Bytes bytes = MergedDocument();
  // The reference to parent 1 ("?1x1": shown alternative 1, user word 1) names parent 7 instead.
  const std::string from = "<?1x1<", to = "<?1x7<";
  auto at = std::search(bytes.begin(), bytes.end(), from.begin(), from.end());
  ASSERT_NE(at, bytes.end());
  std::copy(to.begin(), to.end(), at);
  CheckSeed("merged_text_bad_reference.dvl", bytes);
  ASSERT_FALSE(IsFatalError(Read(bytes)));
  SketchObject* merged = ReadMerged();
  ASSERT_NE(merged, nullptr);
  const TextCache* cache = CaptionTextOf(merged)->cache;
  ASSERT_NE(cache, nullptr);
  EXPECT_EQ(CacheItem(cache, kSlotObject), 0);  // parent 7 does not exist: never followed
  EXPECT_NE(CacheItem(cache, kValueSlotItems + kSlotObject), 0);
  const std::string shown = PlainTextOf(merged->textTree, kWriteShownChoice);
  EXPECT_EQ(shown.find("AB"), std::string::npos) << shown;
  SetCurrentPage(h_.page());
}

}  // namespace
