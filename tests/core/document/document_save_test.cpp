// Saving never loses work: a document is saved through a temporary file
// that replaces the target only when complete, and only then counts as
// saved; every failure leaves the target as it was and the document
// modified. Opening reads a file as a document.
#include "core/document/document_save.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/base/engine_memory.h"
#include "core/document/sketch_document.h"
#include "core/model/sketch.h"
#include "core/model/undo_records.h"
#include "tests/core/document/document_fixture.h"
#include "tests/support/document_scenes.h"
#include "tests/support/test_constructions.h"

namespace {

namespace fs = std::filesystem;

class DocumentSaveTest : public DocumentTest {
 protected:
  DocumentSaveTest() {
    char pattern[] = "/tmp/dravelin-save-XXXXXX";
    EXPECT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    saved_ = MakeSceneDocument(2);
    ScopedCurrentPage current(saved_->pages[0]);
    FreePoint(7, 7, true);  // an unsaved undo step
  }
  ~DocumentSaveTest() override {
    FreeSketchDocument(saved_);
    fs::remove_all(folder_);
  }
  std::string Path(const char* name) const { return (folder_ / name).string(); }
  static std::vector<uint8_t> FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  size_t Entries() const { return static_cast<size_t>(std::distance(fs::directory_iterator(folder_), {})); }

  fs::path folder_;
  SketchDocument* saved_ = nullptr;
};

TEST_F(DocumentSaveTest, ASaveWritesTheWholeDocumentAndOnlyThenCountsAsSaved) {
  ASSERT_TRUE(DocumentIsModified(saved_));
  std::vector<uint8_t> expected = Write(saved_);
  EXPECT_TRUE(DocumentIsModified(saved_));  // writing alone saves nothing
  std::string path = Path("doc.dvl");
  EXPECT_EQ(SaveDocumentFile(saved_, path.c_str(), false), kResultOk);
  EXPECT_EQ(FileBytes(path), expected);
  EXPECT_FALSE(DocumentIsModified(saved_));
  EXPECT_EQ(Entries(), 1u);  // no temporary file is left

  bool copy = true;
  SketchDocument* opened = nullptr;
  ASSERT_EQ(OpenDocumentFile(path.c_str(), &opened, &copy, nullptr, nullptr, false), kResultOk);
  EXPECT_FALSE(copy);
  EXPECT_EQ(opened->pageCount, 2);
  FreeSketchDocument(opened);
  EXPECT_EQ(OpenDocumentFile(Path("missing.dvl").c_str(), &opened, &copy, nullptr, nullptr, false),
            kResultFileNotFound);
  EXPECT_EQ(opened, nullptr);
}

TEST_F(DocumentSaveTest, AFailedSaveLeavesTheTargetAsItWasAndTheDocumentModified) {
  std::string path = Path("doc.dvl");
  { std::ofstream(path, std::ios::binary) << "the original"; }
  std::vector<uint8_t> original = FileBytes(path);
  // Every allocation from the n-th on refused, until the save goes through.
  ResultCode result = kResultOutOfMemory;
  int64_t n = 0;
  for (; IsFatalError(result) && n < 5000; ++n) {
    {
      ScopedAllocFaults faults({.succeedFirst = n});
      result = SaveDocumentFile(saved_, path.c_str(), false);
    }
    if (IsFatalError(result)) {
      ASSERT_EQ(result, kResultOutOfMemory) << n;
      ASSERT_EQ(FileBytes(path), original) << n;
      ASSERT_TRUE(DocumentIsModified(saved_)) << n;
      ASSERT_EQ(Entries(), 1u) << n;
    }
  }
  EXPECT_EQ(result, kResultOk);
  EXPECT_GT(n, 10);
  EXPECT_FALSE(DocumentIsModified(saved_));
  EXPECT_NE(FileBytes(path), original);
}

TEST_F(DocumentSaveTest, AReplacementThatFailsIsReportedAndSavesNothing) {
  // A folder where the file should go cannot be replaced by it.
  fs::create_directory(folder_ / "taken.dvl");
  EXPECT_TRUE(IsFatalError(SaveDocumentFile(saved_, Path("taken.dvl").c_str(), false)));
  EXPECT_TRUE(DocumentIsModified(saved_));
  EXPECT_TRUE(fs::is_directory(folder_ / "taken.dvl"));
  EXPECT_EQ(Entries(), 1u);
  // A folder that does not exist.
  EXPECT_TRUE(IsFatalError(SaveDocumentFile(saved_, Path("no/such/folder.dvl").c_str(), false)));
  EXPECT_TRUE(DocumentIsModified(saved_));
}

TEST_F(DocumentSaveTest, ASaveThatLeftObjectsOutLeavesTheDocumentChanged) {
  {
    // A point on a "path" that is a point: its parameter has no stored form.
    ScopedCurrentPage current(saved_->pages[1]);
    BuildObject(kCodePointOnPath, {FreePoint(1, 2)}, {0.5});
  }
  EXPECT_EQ(SaveDocumentFile(saved_, Path("doc.dvl").c_str(), false), kResultObjectsLeftOut);
  EXPECT_EQ(PageLastDone(saved_->pages[0]), PageUndoAtSave(saved_->pages[0]));
  EXPECT_TRUE(DocumentIsModified(saved_));
}

TEST_F(DocumentSaveTest, AHandheldSaveLeavesTheDocumentModified) {
  std::string path = Path("doc.dv4");
  EXPECT_EQ(SaveDocumentFile(saved_, path.c_str(), true), kResultHandheldSave);
  EXPECT_TRUE(fs::exists(path));
  EXPECT_TRUE(DocumentIsModified(saved_));
  EXPECT_NE(PageLastDone(saved_->pages[0]), PageUndoAtSave(saved_->pages[0]));
}

}  // namespace
