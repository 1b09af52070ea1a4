// A document written on the Macintosh (character set 2): its caption text,
// label and page name are decoded from their stored bytes as they are read,
// and also when only the page's build tag names the writer at its end. The
// fixture tests/tools/fixtures/macintosh.dvl is the writer's document of a
// caption of the lines "ab" and "PN", a point labelled "QXQ" and a page named
// "PN", with the text bytes replaced by Macintosh ones ("\xB0\xB2": infinity,
// less-or-equal; "\xA5\xD2": bullet, left quote; "\x8E\xB0\x8E": e acute,
// infinity, e acute; the name "\xA5\xA5")
// and the writer platform 2 in the header (DRAVELIN_WRITE_FIXTURES=1 writes
// it anew).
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
#include "core/model/object_create.h"
#include "core/model/object_kinds.h"
#include "core/model/recompute.h"
#include "core/model/sketch.h"
#include "core/model/sketch_object.h"
#include "core/prefs/prefs.h"
#include "core/storage/record_stream.h"
#include "tests/support/fake_text_port.h"
#include "tests/support/installed_kinds.h"
#include "tests/support/markup_test_util.h"
#include "tests/support/page_fixture.h"
#include "tests/support/sketch_harness.h"
#include "text/install_text.h"
#include "text/labels/auto_labels.h"
#include "text/labels/captions.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

constexpr size_t kHeaderPlatform = 4 + 8 + 22;  // the writer platform: after the magic and the header chunk's own header

/* Replaces every occurrence of from by to (of the same length). */
void Patch(Bytes* bytes, const std::string& from, const std::string& to) {
  ASSERT_EQ(from.size(), to.size());
  auto at = bytes->begin();
  int found = 0;
  while ((at = std::search(at, bytes->end(), from.begin(), from.end())) != bytes->end()) {
    std::copy(to.begin(), to.end(), at);
    ++found;
  }
  EXPECT_GT(found, 0) << from;
}

class MacintoshDocumentTest : public ::testing::Test {
 protected:
  MacintoshDocumentTest() {
    StreamTableCreate();
    InstallTextEngine();
    SetDesktopTextPort(&port_);
  }
  ~MacintoshDocumentTest() override {
    FreeSketchDocument(read_);
    SetDesktopTextPort(nullptr);
    FreeTextDrawingCaches();
  }

  /* The writer's document of the scene, with the Macintosh bytes put in. */
  Bytes MacintoshDocument() {
    SetRandomSeed(1);
    SketchDocument* document = nullptr;
    EXPECT_EQ(NewSketchDocument(&document, nullptr), kResultOk);
    document->windowWidth = 400;
    document->windowHeight = 300;
    Sketch* page = nullptr;
    EXPECT_EQ(AddPage(document, &page, kDocumentPages), kResultOk);
    {
      ScopedCurrentPage current(page);
      SetSketchName(page, "PN");
      CaptionSpec spec = {};
      spec.style = g_prefs.defaultStyles[kTextCaption];
      spec.root = ParseTree("<VL<T2xab><T2xPN>>").release();
      spec.x = 20;
      spec.y = 30;
      CreationSpec creation{kCodeIndependent, 0, kShown, kKindCaption, kLineNormal, 19, 0};
      SketchObject* caption = CreateObject(&creation, &spec, 0, 0, nullptr, true, false, nullptr, false);
      RecomputeObject(caption, nullptr, true);
      SketchObject* point = MakeFreePoint(100, 100);
      SetLabelText(point, "QXQ", false);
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
    Patch(&bytes, "T2xab", "T2x\xB0\xB2");
    Patch(&bytes, "T2xPN", "T2x\xA5\xD2");
    Patch(&bytes, "QXQ", "\x8E\xB0\x8E");
    Patch(&bytes, std::string("PN\0", 3), std::string("\xA5\xA5\0", 3));
    if (bytes.size() > kHeaderPlatform) bytes[kHeaderPlatform] = 2;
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

  /* The read page's caption text, point label and name. */
  void ExpectDecoded(const std::string& what) {
    ASSERT_NE(read_, nullptr) << what;
    Sketch* page = GetDocumentPage(read_, 0);
    ASSERT_NE(page, nullptr) << what;
    ScopedCurrentPage current(page);
    std::string caption, label;
    for (SketchObject* o = page->firstObject; o; o = o->orderNext) {
      if (o->kind == kKindCaption) caption = PlainTextOf(o->textTree);
      if (o->kind == kKindPoint) label = std::string(LabelText(o));
    }
    EXPECT_EQ(caption, "∞≤\r\n•“") << what;
    EXPECT_EQ(label, "é∞é") << what;
    EXPECT_STREQ(page->name, "••") << what;
  }

  SketchHarness h_;
  FakeTextPort port_;
  SketchDocument* read_ = nullptr;
};

TEST_F(MacintoshDocumentTest, TheFixtureIsTheWritersDocumentWithMacintoshBytes) {
  const Bytes made = MacintoshDocument();
  const fs::path path = fs::path(DRAVELIN_SOURCE_DIR) / "tests/tools/fixtures/macintosh.dvl";
  if (std::getenv("DRAVELIN_WRITE_FIXTURES")) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(made.data()),
                                                static_cast<std::streamsize>(made.size()));
  }
  std::ifstream in(path, std::ios::binary);
  const Bytes committed{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  EXPECT_EQ(committed, made) << path << " is not what the writer makes (DRAVELIN_WRITE_FIXTURES=1 writes it)";
  ASSERT_FALSE(IsFatalError(Read(committed)));
  ExpectDecoded("written on the Macintosh");
}

TEST_F(MacintoshDocumentTest, AWriterNamedOnlyByTheBuildTagIsDecodedAtTheEnd) {
  Bytes bytes = MacintoshDocument();
  bytes[kHeaderPlatform] = 0;
  Patch(&bytes, "_W_", "_M_");
  ASSERT_FALSE(IsFatalError(Read(bytes)));
  ExpectDecoded("named by the build tag");
}

TEST_F(MacintoshDocumentTest, ThisSystemsDocumentsAreNotConverted) {
  Bytes bytes = MacintoshDocument();
  bytes[kHeaderPlatform] = 3;
  ASSERT_FALSE(IsFatalError(Read(bytes)));
  Sketch* page = GetDocumentPage(read_, 0);
  ScopedCurrentPage current(page);
  int32_t captions = 0;
  for (SketchObject* o = page->firstObject; o; o = o->orderNext) {
    if (o->kind != kKindCaption) continue;
    ++captions;
    EXPECT_EQ(PlainTextOf(o->textTree), "°²\r\n¥Ò");  // read as Windows-1252
  }
  EXPECT_EQ(captions, 1);  // a caption read from a document keeps its text
}

}  // namespace
