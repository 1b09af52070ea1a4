// The committed document fixtures (tests/tools/fixtures, which dravelin-doc
// checks) and the seeds of the document fuzz corpus are what the writer
// makes today of the scene documents, and the hand-made smallest document
// with its variants. This test compares them; with DRAVELIN_WRITE_FIXTURES=1
// in the environment it writes them anew.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/base/engine_memory.h"
#include "core/document/sketch_document.h"
#include "core/model/sketch.h"
#include "tests/core/document/document_fixture.h"
#include "tests/support/document_scenes.h"
#include "tests/support/test_constructions.h"

namespace {

namespace fs = std::filesystem;

struct NamedBytes {
  std::string name;
  std::vector<uint8_t> bytes;
};

class DocumentFixturesTest : public DocumentTest {
 protected:
  /* The scene document, written natively or in the handheld variant. */
  std::vector<uint8_t> Scene(int32_t scene, bool handheld, bool withToolAndMenus = false) {
    SketchDocument* document = MakeSceneDocument(scene);
    if (withToolAndMenus) {
      Sketch* tool = NewSketch(0, nullptr);
      {
        ScopedCurrentPage current(tool);
        SketchObject* a = FreePoint(0, 0);
        SketchObject* b = FreePoint(40, 0);
        BuildObject(kCodeCircleByPoint, {a, b});
        tool->givensMap = static_cast<GivenEntry*>(EngineAlloc(2 * sizeof(GivenEntry), 0));
        tool->givensMap[0] = {a->handle, a->type};
        tool->givensMap[1] = {b->handle, b->type};
        tool->givenCount = 2;
      }
      AttachDocumentItem(document, tool, kDocumentTools);
      const uint8_t menus[] = {'m', 'e', 'n', 'u', 1, 2, 3, 4};
      AddMenuBlock(document, menus, sizeof menus);
    }
    std::vector<uint8_t> bytes = Write(document, handheld);
    FreeSketchDocument(document);
    return bytes;
  }

  std::vector<NamedBytes> Fixtures() {
    return {{"w1.dvl", W1()},
            {"constructions.dvl", Scene(1, false)},
            {"pages_tools_menus.dvl", Scene(2, false, true)},
            {"handheld.dv4", Scene(2, true)}};
  }

  /* The fuzz seeds: every fixture read as it is and with every 7th and 66th allocation refused, and W1's variants. */
  std::vector<NamedBytes> Seeds() {
    std::vector<NamedBytes> seeds;
    auto add = [&](const std::string& name, uint8_t mode, const std::vector<uint8_t>& bytes) {
      NamedBytes seed{name, {mode}};
      seed.bytes.insert(seed.bytes.end(), bytes.begin(), bytes.end());
      seeds.push_back(seed);
    };
    for (const NamedBytes& f : Fixtures()) {
      add(f.name, 0, f.bytes);
      add(f.name + ".every7", 0x85, f.bytes);
      add(f.name + ".every66", 0xC0, f.bytes);
    }
    add("values.dvl", 0, Scene(4, false));
    add("w1_other_header_id", 0, W1({.segmentHeaderId = 2001}));
    add("w1_no_end", 0, W1({.segmentEnd = false}));
    add("w1_unknown_kind", 0, W1({.segmentKind = 30}));
    add("w1_four_objects", 0, W1({.objectCount = 4}));
    add("w1_parent_count", 0, W1({.parentCount = 5}));
    add("w1_short_header", 0, W1({.objectHeaderBytes = 12}));
    return seeds;
  }

  static void Check(const fs::path& folder, const std::vector<NamedBytes>& files) {
    bool write = std::getenv("DRAVELIN_WRITE_FIXTURES") != nullptr;
    for (const NamedBytes& f : files) {
      fs::path path = folder / f.name;
      if (write) {
        fs::create_directories(folder);
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(f.bytes.data()),
                                                    static_cast<std::streamsize>(f.bytes.size()));
      }
      std::ifstream in(path, std::ios::binary);
      std::vector<uint8_t> committed{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
      EXPECT_EQ(committed, f.bytes) << path << " is not what the writer makes (DRAVELIN_WRITE_FIXTURES=1 writes it)";
    }
  }
};

TEST_F(DocumentFixturesTest, CommittedFixturesAreTheWritersOutput) {
  Check(fs::path(DRAVELIN_SOURCE_DIR) / "tests/tools/fixtures", Fixtures());
}

TEST_F(DocumentFixturesTest, TheFuzzCorpusHoldsTheWritersDocuments) {
  Check(fs::path(DRAVELIN_SOURCE_DIR) / "fuzz/corpus/fuzz_document", Seeds());
}

}  // namespace
