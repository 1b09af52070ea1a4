// Links opened from a document, through the real resolver and the real
// opening, with only the last step (handing a URL to the desktop) and the
// shell's opening of the program's own documents recorded: what reaches
// them for each link text, in a document folder whose name holds a space,
// "#", "%" and Chinese characters, beside a folder outside it.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QUrl>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/document/sketch_document.h"
#include "core/model/sketch.h"
#include "platform/modal_qt.h"
#include "tests/support/recording_ui.h"
#include "winport/link_opening.h"
#include "winport/shell_services.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> g_desktop;    // URLs handed to the desktop
std::vector<std::string> g_documents;  // documents opened in the program
std::string g_documentPath;

bool RecordDesktop(const std::string& url) {
  g_desktop.push_back(url);
  return true;
}

void Touch(const fs::path& path, fs::perms perms = fs::perms::owner_read | fs::perms::owner_write) {
  std::ofstream(path) << "x";
  fs::permissions(path, perms);
}

class LinkOpeningTest : public ::testing::Test {
 protected:
  LinkOpeningTest() {
    g_desktop.clear();
    g_documents.clear();
    previous_ = winport::SetUrlOpener(RecordDesktop);
    root_ = fs::path(dir_.path().toStdString());
    folder_ = root_ / "Docs #%41 中文";
    fs::create_directories(folder_ / "sub");
    Touch(root_ / "outside.htm");
    Touch(folder_ / "a.htm");
    Touch(folder_ / "sub" / "b.htm");
    Touch(folder_ / "中文.htm");
    Touch(folder_ / "Lesson.DVL");
    Touch(folder_ / "run.sh", fs::perms::owner_all);
    Touch(folder_ / "viewer.desktop");
    fs::create_symlink(root_ / "outside.htm", folder_ / "out.htm");
    fs::create_symlink(folder_ / "run.sh", folder_ / "harmless.htm");
    g_documentPath = (folder_ / "lesson.dvl").string();
    services_.documentPath = [](const SketchDocument*) { return g_documentPath; };
    services_.openDocument = [](const std::string& path) {
      g_documents.push_back(path);
      return true;
    };
    winport::InstallShellServices(&services_);
    NewSketchDocument(&document_, nullptr);
    AddPage(document_, &page_, 1);
    previousPage_ = SetCurrentPage(page_);
  }
  ~LinkOpeningTest() override {
    SetCurrentPage(previousPage_);
    FreeSketchDocument(document_);
    winport::InstallShellServices(nullptr);
    winport::SetUrlOpener(previous_);
  }

  /* The folder's URL form as the desktop gets it. */
  std::string Url(const std::string& encodedName) const {
    std::string encodedRoot = QUrl::fromLocalFile(dir_.path()).toString(QUrl::FullyEncoded).toStdString();
    return encodedRoot + "/Docs%20%23%2541%20%E4%B8%AD%E6%96%87/" + encodedName;
  }

  QTemporaryDir dir_;
  fs::path root_, folder_;
  RecordingUi ui_;
  winport::ShellServices services_{};
  SketchDocument* document_ = nullptr;
  Sketch* page_ = nullptr;
  Sketch* previousPage_ = nullptr;
  winport::UrlOpener previous_ = nullptr;
};

TEST_F(LinkOpeningTest, WhatEachLinkTextHandsToTheDesktop) {
  struct Case {
    const char* link;
    ResultCode code;
    const char* opened;  // the name in the folder (encoded) the desktop gets, or null for nothing
  } cases[] = {
      {"sketchdoc://a.htm", 0, "a.htm"},
      {"SketchDoc://sub/../a.htm", 0, "a.htm"},
      {"sketchdoc://sub/b.htm", 0, "sub/b.htm"},
      {"sketchdoc://%E4%B8%AD%E6%96%87.htm", 0, "%E4%B8%AD%E6%96%87.htm"},
      {"sketchdoc://中文.htm", 0, "%E4%B8%AD%E6%96%87.htm"},
      {"sketchdoc://../outside.htm", 403, nullptr},
      {"sketchdoc://%2e%2e/outside.htm", 403, nullptr},
      {"sketchdoc://..\\outside.htm", 403, nullptr},
      {"sketchdoc:///etc/hostname", 403, nullptr},
      {"sketchdoc://out.htm", 403, nullptr},       // a symbolic link out of the folder
      {"sketchdoc://harmless.htm", 403, nullptr},  // a link to a program inside it
      {"sketchdoc://run.sh", 403, nullptr},
      {"sketchdoc://viewer.desktop", 403, nullptr},
      {"sketchdoc://sub", 403, nullptr},  // a folder
      {"sketchdoc://missing.htm", 403, nullptr},
  };
  for (const Case& c : cases) {
    g_desktop.clear();
    EXPECT_EQ(winport::OpenLinkTarget(c.link), c.code) << c.link;
    if (c.opened) {
      EXPECT_EQ(g_desktop, std::vector<std::string>{Url(c.opened)}) << c.link;
    } else {
      EXPECT_TRUE(g_desktop.empty()) << c.link << " gave " << (g_desktop.empty() ? "" : g_desktop[0]);
    }
  }
  EXPECT_TRUE(g_documents.empty());
}

TEST_F(LinkOpeningTest, DocumentsOfTheProgramOpenInTheProgram) {
  EXPECT_EQ(winport::OpenLinkTarget("sketchdoc://Lesson.DVL"), kResultOk);
  EXPECT_TRUE(g_desktop.empty());
  EXPECT_EQ(g_documents, std::vector<std::string>{(folder_ / "Lesson.DVL").string()});
}

TEST_F(LinkOpeningTest, OtherSchemesAreAskedAboutAndWebLinksOpenAsTheyAre) {
  int asked = 0;
  ModalDriver previous = SetModalDriver([&](QDialog* d) {
    ++asked;
    qobject_cast<QMessageBox*>(d)->button(QMessageBox::No)->click();
  });
  EXPECT_EQ(winport::OpenLinkTarget("smb://server/share"), 403);
  EXPECT_EQ(winport::OpenLinkTarget("HTTPS://example.org/a"), kResultOk);
  EXPECT_EQ(winport::OpenLinkTarget(("file://" + (folder_ / "run.sh").string()).c_str()), 403);
  SetModalDriver(previous);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(g_desktop, std::vector<std::string>{"HTTPS://example.org/a"});
}

}  // namespace
