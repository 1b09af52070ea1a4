// A document's calls to the rooms above it: the views', the frames' and the
// application's installers together fill every entry of the document host.
#include "shell/documents/document_host.h"

#include <gtest/gtest.h>

#include <cstring>

#include "shell/app/sketch_app.h"
#include "shell/frames/document_services.h"
#include "shell/views/dvl_view.h"

namespace {

using Entry = void (*)();
static_assert(sizeof(DocumentHost) % sizeof(Entry) == 0, "the table holds function pointers only");
constexpr size_t kEntryCount = sizeof(DocumentHost) / sizeof(Entry);

TEST(DocumentHostTest, TheRoomsAboveFillEveryEntry) {
  DocumentHost saved = *MutableDocumentHost();
  ResetDocumentHost();
  InstallViewDocumentHost();
  shell::InstallFrameDocumentHost();
  InstallAppDocumentHost();
  Entry entries[kEntryCount];
  std::memcpy(entries, MutableDocumentHost(), sizeof entries);
  *MutableDocumentHost() = saved;
  for (size_t i = 0; i < kEntryCount; ++i) EXPECT_NE(entries[i], nullptr) << "entry " << i << " is left empty";
}

}  // namespace
