// Link texts and what they resolve to: the schemes of the program's own,
// their rests made safe (decoded, normalised, encoded again; a rest that
// leaves its folder refused), and everything else copied.
#include <gtest/gtest.h>

#include <string>

#include "core/base/engine_memory.h"
#include "interact/targets/link_targets.h"
#include "tests/support/recording_ui.h"

namespace {

// Outcome of one resolve call, with the text copied out of engine memory so that it can be
// compared after the block is freed. A null result and an empty one both read as "".
struct Resolved {
  ResultCode code;
  std::string text;  // "" for none
};

Resolved Resolve(const char* documentFolder, const char* programFolder, const char* link) {
  // Starts at a value no case expects, so a resolver that left the code unset would fail the
  // comparison.
  ResultCode code = -1;
  char* out = ResolveLinkTarget(documentFolder, programFolder, link, &code);
  // The copy has to be made before EngineFree below. A refused link gives null, which becomes ""
  // because std::string cannot be built from a null pointer.
  Resolved r{code, out ? out : ""};
  EngineFree(out);
  return r;
}

TEST(LinkTargetsTest, LinkTextsResolveAgainstTheirFoldersOrComeBackAsTheyAre) {
  RecordingUi ui;
  struct Case {
    const char* document;
    const char* link;
    ResultCode code;
    const char* text;
  } cases[] = {
      // The folders are used verbatim; the rest goes after them.
      {nullptr, "sketchapp://docs/a.htm", 0, "file:///C:/App/docs/a.htm"},
      {nullptr, "SKETCHAPP://docs/a.htm", 0, "file:///C:/App/docs/a.htm"},
      {"home/u/docs/", "sketchdoc://x.htm", 0, "file:///home/u/docs/x.htm"},
      {nullptr, "sketchdoc://x.htm", 406, ""},
      // Rests are normalised, and one that leaves its folder is refused.
      {"home/u/docs/", "sketchdoc://sub/../x.htm", 0, "file:///home/u/docs/x.htm"},
      {"home/u/docs/", "sketchdoc://./sub/./x.htm#part", 0, "file:///home/u/docs/sub/x.htm#part"},
      {"home/u/docs/", "sketchdoc://../../etc/passwd", 403, ""},
      {"home/u/docs/", "sketchdoc://sub/%2e%2e/%2E%2E/x", 403, ""},
      {"home/u/docs/", "sketchdoc://..\\secret.htm", 403, ""},
      {"home/u/docs/", "sketchdoc://sub\\..\\x.htm", 0, "file:///home/u/docs/x.htm"},
      {"home/u/docs/", "sketchdoc:///etc/passwd", 403, ""},
      {"home/u/docs/", "sketchdoc://C:/x.htm", 403, ""},
      {"home/u/docs/", "sketchdoc://a%00.htm", 403, ""},
      {"home/u/docs/", "sketchdoc://..x/y.htm", 0, "file:///home/u/docs/..x/y.htm"},
      // Names are encoded: spaces, "#", "%" and other characters of names.
      {"home/u/docs/", "sketchdoc://my%20notes/%E4%B8%AD.htm", 0, "file:///home/u/docs/my%20notes/%E4%B8%AD.htm"},
      {"home/u/docs/", "sketchdoc://中 文.htm", 0, "file:///home/u/docs/%E4%B8%AD%20%E6%96%87.htm"},
      {"home/u/docs/", "sketchdoc://a%23b%25c.htm", 0, "file:///home/u/docs/a%23b%25c.htm"},
      // Without one of the three schemes the text comes back unchanged.
      {"home/u/docs/", "mailto:someone@example.org", 0, "mailto:someone@example.org"},
      {"home/u/docs/", "http://example.org/a/../b", 0, "http://example.org/a/../b"},
      {"home/u/docs/", "sketchdoc:/x.htm", 0, "sketchdoc:/x.htm"},
      {"home/u/docs/", ":sketchdoc://x", 0, ":sketchdoc://x"},
      {"home/u/docs/", "help://index.htm", 408, ""},
  };
  for (const Case& c : cases) {
    Resolved r = Resolve(c.document, "C:/App/", c.link);
    EXPECT_EQ(r.code, c.code) << c.link;
    EXPECT_EQ(r.text, c.text) << c.link;
  }
}

TEST(LinkTargetsTest, AHelpLinkInCapitalsResolvesAgainstTheHelpFolder) {
  RecordingUi ui;
  // A lambda without captures converts to the plain function pointer the service table holds. Its
  // folder already contains "%20", and the expected text keeps it as it is: encoding the folder
  // again would give "%2520".
  ui.Services().GetHelpFolderUrl = []() -> char* {
    char* out = nullptr;
    ConcatLink(&out, "file:///opt/Dravelin%20Help/", nullptr, nullptr);
    return out;
  };
  EXPECT_EQ(Resolve(nullptr, "C:/App/", "HELP://topics/a.htm").text, "file:///opt/Dravelin%20Help/topics/a.htm");
  EXPECT_EQ(Resolve(nullptr, "C:/App/", "help://../a.htm").code, 403);
}

TEST(LinkTargetsTest, SchemesAreAsciiLettersThenAColon) {
  const char* text = "sketchdoc://x";
  // Nine letters of "sketchdoc" and the three characters of "://" make 12.
  EXPECT_EQ(SchemeRest(text), text + 12);
  const char* one = "a:b";
  // With no slashes after the colon, the rest starts right behind it.
  EXPECT_EQ(SchemeRest(one), one + 2);
  EXPECT_EQ(SchemeRest("\xc3\xa9t\xc3\xa9://x"), nullptr) << "letters of other alphabets are no scheme";
  EXPECT_EQ(SchemeRest(":x"), nullptr);
  EXPECT_EQ(SchemeRest("noscheme"), nullptr);
  EXPECT_EQ(SchemeRest(""), nullptr);
  const char* three = "file:///x";
  // "file:" is five characters and two slashes make seven, so the third slash stays as the first
  // character of the rest.
  EXPECT_EQ(SchemeRest(three), three + 7) << "at most two slashes are skipped";
}

TEST(LinkTargetsTest, ShortOfMemoryNothingIsResolvedAndNothingLeaks) {
  RecordingUi ui;
  // With n = 0 the first allocation already fails; each further round lets one more succeed. Both
  // outcomes are accepted below, so the test does not depend on how many allocations a resolve
  // needs.
  for (uint32_t n = 0; n < 3; ++n) {
    int64_t before = EngineLiveBlocks();
    AllocFaultPlan plan;
    plan.succeedFirst = n;
    ResultCode code = 0;
    char* out = nullptr;
    {
      // The faults end with this block, so they reach the resolver alone and not the checks that
      // follow.
      ScopedAllocFaults faults(plan);
      out = ResolveLinkTarget("home/u/", "app/", "sketchdoc://a/b.htm", &code);
    }
    if (out) {
      EXPECT_EQ(code, kResultOk);
      EngineFree(out);
    } else {
      EXPECT_EQ(code, kResultOutOfMemory) << n;
    }
    // Holds on both paths: after a success the result has been freed, and after a failure any
    // partial block must be gone too.
    EXPECT_EQ(EngineLiveBlocks(), before) << n;
  }
}

}  // namespace
