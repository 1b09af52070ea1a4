/*
 * Parses markup strings into trees, writes the trees back as markup or plain text, and compares
 * the results with exact strings. Text goes through ParseTree into an owning Tree, and from there
 * to MarkupText, PlainTextOf or direct checks of the nodes. Options carry flags and callbacks into
 * the parser and the writer, with a user pointer for the state a callback needs. The failure tests
 * compare EngineLiveBlocks before and after, so a parse that gives no tree must also release every
 * node it had built. Numbers in the markup are hexadecimal, which many of the expected strings
 * depend on.
 */
#include "text/markup/markup_language.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/base/engine_memory.h"
#include "tests/support/markup_test_util.h"
#include "text/markup/leaf_nodes.h"

namespace {

// One input, the parse result expected for it, and the canonical text its tree writes.
struct Case {
  std::string input;
  int32_t result;
  std::string written;
};

// --- Round trips -------------------------------------------------------------------

TEST(MarkupLanguageTest, CanonicalStringsParseAndWriteBackUnchanged) {
  // A counted run may hold markup characters: the five bytes of "<T5x<T1x>>" are the text "<T1x>".
  // The count is in bytes, so two Chinese characters need T6.
  const std::vector<std::string> canonical = {
      "<T5xHello>", "<Tx>", "<0>", "<!70>", "<!100>", "<!D7>",
      "<H<T1xa></<T1x1><T1x2>><T1xb>>", "<+<T1xx><T1x2>>", "<-<T1xa><T1x1>>", "<R<T1x2>>",
      "<(<T1xa>>", "<[<T1xa>>", "<{<T1xa>>", "<|<T1xa>>", "<VL<T3xone><T3xtwo>>", "<VR<T1xa><0>>",
      "<VC<T1xa>>", "<S#C<T1xa>>", "<SW2R100G1L1<T3xRed>>", "<S+2</<T1xa><T1xb>>>",
      "<SP3#18W2S2U2O5T3R1G2L3+1<T1xa>>", "<?2<T1xa><T1xb>>", "<?1x5<T1xa>>", "<?<T1xa>>", "<?>",
      "<T4xIt's>", "<T3xa>b>", "<T5x<T1x>>", "<T6x\xE5\xBA\xA6\xE6\x95\xB0>", "<H>",
  };
  for (const std::string& text : canonical) {
    // Starting at -1, which is none of the results expected here, shows that the parser really
    // stored one.
    int32_t r = -1;
    Tree tree = ParseTree(text, &r);
    ASSERT_TRUE(tree) << text;
    EXPECT_EQ(r, kParseOk) << text;
    EXPECT_EQ(MarkupText(tree.get()), text);
  }
}

TEST(MarkupLanguageTest, ParsedTreesHaveTheirKindsAndData) {
  Tree row = ParseTree("<H<T1xa></<T1x1><T1x2>><T1xb>>");
  ASSERT_EQ(row->kind, kRowNode);
  ASSERT_EQ(ChildCount(row.get()), 3);
  EXPECT_EQ(NodeTextView(ChildAt(row.get(), 0)), "a");
  EXPECT_EQ(ChildAt(row.get(), 1)->kind, kFractionNode);
  EXPECT_EQ(NodeTextView(ChildAt(row.get(), 1)->firstChild->nextSibling), "2");

  // The code is read as hexadecimal: 100 is 256.
  Tree symbol = ParseTree("<!100>");
  EXPECT_EQ(AsSymbol(symbol.get())->code, 256);

  Tree span = ParseTree("<SW2R100G1L1<T3xRed>>");
  // R100 is 256 while G1 and L1 are 1. No # field is given, so the size stays 0.
  const TextStyle& s = AsStyleSpan(span.get())->style;
  EXPECT_EQ(s.bold, 2);
  EXPECT_EQ(s.red, 256);
  EXPECT_EQ(s.green, 1);
  EXPECT_EQ(s.blue, 1);
  EXPECT_EQ(s.size, 0);

  // The digits after ? are the index of the shown alternative, counted from 1, and those after x
  // are the user word. Index 1 of one alternative is therefore the last valid one.
  Tree choice = ParseTree("<?1x5<T1xa>>");
  EXPECT_EQ(ShownAlternativeIndex(choice.get()), 1);
  EXPECT_EQ(choice->userWord, 5);
  EXPECT_EQ(AlternativeCount(choice.get()), 1);
  EXPECT_EQ(choice->firstChild, nullptr);  // alternatives are trees of their own

  Tree stack = ParseTree("<VR<T1xa><0>>");
  EXPECT_EQ(AsLineStack(stack.get())->alignment, kLineAlignRight);
  // Without a line-break record the wrap width is 0; a record that is read without keeping its
  // width gives -1 instead.
  EXPECT_EQ(AsLineStack(stack.get())->wrapWidth, 0);
  EXPECT_EQ(ChildAt(stack.get(), 1)->kind, kEmptyNode);
}

TEST(MarkupLanguageTest, NonCanonicalInputsReadAndRewrite) {
  // Result 1 marks a replacement, as when the unknown alignment Q becomes C. Other input is
  // normalised or dropped with result 0, such as the unknown style field Z5 or an F element, which
  // turns into an empty node.
  const std::vector<Case> cases = {
      {"<T'Hello'>", 0, "<T5xHello>"},
      {"<T\"Hello\">", 0, "<T5xHello>"},
      {"<T\"It's\">", 0, "<T4xIt's>"},
      {"<T0x>", 0, "<Tx>"},
      {"<T''>", 0, "<Tx>"},
      {"<VQ<T1xa><T1xb>>", 1, "<VC<T1xa><T1xb>>"},
      {"<SZ5<T1xa>>", 0, "<S<T1xa>>"},
      {"<S#c<T1xa>>", 0, "<S#C<T1xa>>"},
      {"<!d7>", 0, "<!D7>"},
      {"<H<%a>>", 1, "<H<0>>"},
      {"<Fq3xabc>", 0, "<0>"},
      {"<Fq>", 0, "<0>"},
      {"<H<F13xabc><T1xa>>", 0, "<H<0><T1xa>>"},
      {"<Fq<T1xa><!3>>", 0, "<0>"},
      {"<T1xa>trailing", 0, "<T1xa>"},
      {"<T100000005xHello>", 0, "<T5xHello>"},  // lengths accumulate in 32 bits
      {"<S<T1xa><T1xb>>", 0, "<S<H<T1xa><T1xb>>>"},  // several children of a span go in a row
      {"<!FFFF>", 1, "<!FF>"},                       // codes beyond the drawn signs draw "?"
      {"<!80000000>", 1, "<!FF>"},
      {"<S#FFFF<T1xa>>", 1, "<S#3E7<T1xa>>"},       // sizes at most 999
      {"<SR1FF<T1xa>>", 1, "<SR100<T1xa>>"},
      {"<SW80000000<T1xa>>", 1, "<SW7FFF<T1xa>>"},
      {"<T2x\xE9t>", 1, "<T3x\xC3\xA9t>"},          // Windows-1252 bytes become UTF-8
      {"<T1x\x93>", 1, "<T3x\xE2\x80\x9C>"},
  };
  for (const Case& c : cases) {
    int32_t r = -1;
    Tree tree = ParseTree(c.input, &r);
    ASSERT_TRUE(tree) << c.input;
    EXPECT_EQ(r, c.result) << c.input;
    EXPECT_EQ(MarkupText(tree.get()), c.written) << c.input;
  }
}

TEST(MarkupLanguageTest, SyntaxErrorsGiveNoTreeAndLeaveNothingAllocated) {
  // Each string must fail as a whole. In "<T'It's'>" the second quote already ends the run, so the
  // s stands where > is required. The strings with a NUL are given explicit lengths, since
  // construction from a plain literal would stop at it.
  const std::vector<std::string> errors = {
      "<T'It's'>", "<?2<T1xa>>", "<H <T1xa>>", "<X>", "T1xa", "<H<T1xa>", "<T1xa<0>>", "<Tz>",
      "<T9xab>", "<T'abc", "<%'abc", "<%[ab", "<%2xa", "<%ab>", "<Fq5xab>", "<F", "<", "", "<T",
      "<!", "<V", "<VL", "<S#C", "<%",
      // Structures must have exactly their parts.
      "<//>", "</<T1xa>>", "</<T1xa><T1xb><T1xc>>", "<(>", "<(<T1xa><T1xb>>", "<+<T1xx>>", "<R>",
      "<-<T1xa><T1xb><T1xc>>", "<VL>", "<S#C>", "<SW2>",
      // No NUL in a run.
      std::string("<T2xa\0b>", 8), std::string("<T'a\0'>", 7),
      // Choice index beyond the alternatives, compared without sign.
      "<?80000000<T1xa>>", "<?FFFFFFFF>", "<?1>",
      // Line-break records.
      "<VL<T1xa><T1xb><F18xx0x20x8x>>",          // zero width
      "<VL<T1xa><T1xb><F19xx64x20x8xZ>>",        // neither < nor > after the data
      "<VL<T1xa><T1xb><F18xx64x0x8x>>",          // code 0
      "<VL<T1xa><T1xb><F1Axx64x100x8x>>",        // code beyond one character
      "<VL<T1xa><T1xb><F1Axx64x20x8xq>>",        // the fields do not end with the data
      "<VL<T1xa><T1xb><F19xx64x20x8x><F19xx64x20x4x>>",  // a second record
      "<VL<T1xa><T1xb><F19xx64x20x8x<T1xa>>>",   // a nested element that is no record
      "<VL<T1xa><F1FFxx", "<VL<T1xa><F1", "<VL<T1xa><F19", "<VL<T1xa><F14xabcd>>",
      "<VL<T1xa><F15xxx6x>>",
  };
  // Taken once before the loop, so a block left by one input also fails the check for the inputs
  // after it.
  const int64_t live = EngineLiveBlocks();
  for (const std::string& text : errors) {
    int32_t r = -1;
    Tree tree = ParseTree(text, &r);
    EXPECT_FALSE(tree) << text;
    EXPECT_EQ(r, kParseSyntaxError) << text;
    EXPECT_EQ(EngineLiveBlocks(), live) << text;
  }
}

TEST(MarkupLanguageTest, ParserNeverReadsPastTheGivenLength) {
  // Each text is valid only if read beyond its length; the bytes after it are in the buffer.
  const std::string buffer = "<T5xHello><T'abc'>";
  // Nine bytes stop just before the closing > of the first element.
  EXPECT_FALSE(ParseTree(std::string_view(buffer.data(), 9)));
  // These six bytes are "<T'abc", without the closing quote that follows in the buffer.
  EXPECT_FALSE(ParseTree(std::string_view(buffer.data() + 10, 6)));
  for (size_t n = 0; n < buffer.size(); ++n) {
    int32_t r = 0;
    Tree tree = ParseTree(std::string_view(buffer.data(), n), &r);
    // The first element is 10 bytes long, so every shorter prefix fails. Longer ones succeed
    // because text after the root element is ignored.
    EXPECT_EQ(tree != nullptr, n >= 10) << n;
  }
}

TEST(MarkupLanguageTest, NestingDepthIsBounded) {
  // Puts <0> inside the given number of open elements, so the tree is one level deeper than that
  // number.
  auto nested = [](int levels, const char* open) {
    std::string s;
    for (int i = 0; i < levels; ++i) s += open;
    s += "<0>";
    for (int i = 0; i < levels; ++i) s += ">";
    return s;
  };
  int32_t r = -1;
  // The rows and the innermost <0> together reach exactly kMaxMarkupDepth; one more row is
  // refused.
  EXPECT_TRUE(ParseTree(nested(kMaxMarkupDepth - 1, "<H"), &r));
  EXPECT_EQ(r, kParseOk);
  EXPECT_FALSE(ParseTree(nested(kMaxMarkupDepth, "<H"), &r));
  EXPECT_EQ(r, kParseSyntaxError);
  // Input this deep has to end in an ordinary syntax error instead of using up the call stack.
  EXPECT_FALSE(ParseTree(nested(200000, "<H"), &r));
  EXPECT_EQ(r, kParseSyntaxError);
  // Choices count toward the limit too, although their alternatives are trees of their own.
  EXPECT_FALSE(ParseTree(nested(200000, "<?1"), &r));
  // A span of several children gains a row: the depth counts the tree that results.
  std::string deep = nested(kMaxMarkupDepth - 2, "<H");
  // The string deep is kMaxMarkupDepth - 1 levels, so one element around it just fits.
  EXPECT_TRUE(ParseTree("<S" + deep + ">"));
  EXPECT_TRUE(ParseTree("<H" + deep + ">"));
  EXPECT_TRUE(ParseTree("<H<0>" + deep + ">"));
  EXPECT_FALSE(ParseTree("<S<0>" + deep + ">"));
  // Here the need for a row shows only after the deep child has been read, so the limit must also
  // hold when a finished subtree is pushed down a level.
  EXPECT_FALSE(ParseTree("<S" + deep + "<0>>"));
}

// --- Line-break records ---------------------------------------------------------------

TEST(MarkupLanguageTest, LineBreakRecordsRoundTripWithTheStoredWidth) {
  const ParseOptions keep = {.flags = kParseKeepWrapWidth};
  const std::vector<std::string> records = {
      "<VL<T5xhello><T5xworld><F19xx64x20x8x>>",
      "<VL<T1xa><T1xb><T1xc><F18xx64x1x8x<F19xx64x20x4x>>>",
      "<VL<T1xa><T1xb><T1xc><T1xd><T1xe><T1xf><F1Axx50x20xD0x>>",
  };
  for (const std::string& text : records) {
    int32_t r = -1;
    Tree tree = ParseTree(text, &r, &keep);
    ASSERT_TRUE(tree) << text;
    EXPECT_EQ(r, kParseOk);
    EXPECT_EQ(MarkupText(tree.get()), text);
  }
  Tree two = ParseTree(records[1], nullptr, &keep);
  const LineStackNode* stack = AsLineStack(two.get());
  EXPECT_EQ(stack->wrapWidth, 100);
  ASSERT_GE(stack->codeCapacity, 32);
  // Each line has one code: mask 8 gives the first line code 1, the nested mask 4 gives the second
  // a space, and the last line keeps 0 for no soft break.
  EXPECT_EQ(stack->codeCount, 3);
  EXPECT_EQ(stack->breakCodes[0], 1);
  EXPECT_EQ(stack->breakCodes[1], 0x20);
  EXPECT_EQ(stack->breakCodes[2], 0);
}

TEST(MarkupLanguageTest, LineBreakRecordOptions) {
  const std::string text = "<VL<T5xhello><T5xworld><F19xx64x20x8x>>";
  // Without keeping the width the stack fits its widest line (-1).
  Tree fit = ParseTree(text);
  EXPECT_EQ(AsLineStack(fit.get())->wrapWidth, -1);
  // The width -1 is written as eight F digits, which makes the data 15 characters long, hence the
  // length F.
  EXPECT_EQ(MarkupText(fit.get()), "<VL<T5xhello><T5xworld><F1Fxx" "FFFFFFFFx20x8x>>");
  // Writing and parsing again without the flag must change nothing more.
  EXPECT_EQ(Reparse(MarkupText(fit.get())), MarkupText(fit.get()));
  // Ignored records are read for syntax only.
  const ParseOptions ignore = {.flags = kParseIgnoreLineBreaks};
  Tree plain = ParseTree(text, nullptr, &ignore);
  EXPECT_EQ(AsLineStack(plain.get())->wrapWidth, 0);
  EXPECT_EQ(MarkupText(plain.get()), "<VL<T5xhello><T5xworld>>");
  EXPECT_FALSE(ParseTree("<VL<T1xa><T1xb><F18xx0x20x8x>>", nullptr, &ignore));
  // Mask digits beyond the lines are ignored.
  const ParseOptions keep = {.flags = kParseKeepWrapWidth};
  int32_t r = -1;
  // Two lines use only the two highest bits of the mask, so FFFFF is written back as the single
  // digit C, and the data shrinks from D to 9 characters.
  Tree longMask = ParseTree("<VL<T1xa><T1xb><F1Dxx64x20xFFFFFx>>", &r, &keep);
  ASSERT_TRUE(longMask);
  EXPECT_EQ(r, kParseOk);
  EXPECT_EQ(MarkupText(longMask.get()), "<VL<T1xa><T1xb><F19xx64x20xCx>>");
  // A stack of one line, or without a soft break, writes no record.
  EXPECT_EQ(MarkupText(ParseTree("<VL<T1xa><F19xx64x20x8x>>", nullptr, &keep).get()), "<VL<T1xa>>");
}

// --- Placeholders and callbacks ---------------------------------------------------------

struct PlaceholderLog {
  // State shared between a test and RecordPlaceholder through options.user: the names received, in
  // order, and the result the callback is to give.
  std::vector<std::string> names;
  int32_t answer = kParseOk;
};

// Stands in for a placeholder with a text run of its name. The name is taken with its length, so
// it need not end in a NUL.
int32_t RecordPlaceholder(MarkupNode** out, const char* name, int32_t length, MarkupNode* parent,
                          const ParseOptions* options) {
  auto* log = static_cast<PlaceholderLog*>(options->user);
  log->names.emplace_back(name, static_cast<size_t>(length));
  // Results from kParseOutOfMemory upward are failures and return before a node is made, leaving
  // nothing for the parser to free. kParseRecovered still delivers a node.
  if (log->answer >= kParseOutOfMemory) return log->answer;
  MarkupNode* run = NewMarkupNode(kTextRunNode, parent, 0);
  if (!run) return kParseOutOfMemory;
  SetNodeText(run, name, length);
  *out = run;
  return log->answer;
}

TEST(MarkupLanguageTest, PlaceholdersGoThroughTheCallback) {
  // The bare, quoted, bracketed and counted forms all hand over just the name, without its
  // delimiters, and an empty name is allowed.
  const std::string text = "<H<%1><%'ab'><%[ab]><%2xab><%>>";
  PlaceholderLog log;
  const ParseOptions options = {.placeholder = RecordPlaceholder, .user = &log};
  int32_t r = -1;
  Tree tree = ParseTree(text, &r, &options);
  ASSERT_TRUE(tree);
  EXPECT_EQ(r, kParseOk);
  EXPECT_EQ(log.names, (std::vector<std::string>{"1", "ab", "ab", "ab", ""}));
  EXPECT_EQ(MarkupText(tree.get()), "<H<T1x1><T2xab><T2xab><T2xab><Tx>>");

  // Assigning in place resets the names and the answer while options.user keeps pointing at the
  // same log.
  log = {};
  // The counted and bracketed forms let a name contain markup of its own: the six characters of
  // "E<T0x>" arrive unparsed.
  Tree templates = ParseTree("<H<%1xC><%2xd0><%6xE<T0x>><%\"q\"><%[R<H<%0>>]>>", &r, &options);
  ASSERT_TRUE(templates);
  EXPECT_EQ(log.names, (std::vector<std::string>{"C", "d0", "E<T0x>", "q", "R<H<%0>>"}));

  // Without a callback each placeholder becomes an EmptyNode, result 1.
  Tree empties = ParseTree(text, &r);
  ASSERT_TRUE(empties);
  EXPECT_EQ(r, kParseRecovered);
  EXPECT_EQ(MarkupText(empties.get()), "<H<0><0><0><0><0>>");

  // A placeholder at the root is the callback's node.
  log = {};
  // No digits stand before this x, so it is the name itself and not the mark after a count.
  Tree root = ParseTree("<%x>", &r, &options);
  ASSERT_TRUE(root);
  EXPECT_EQ(MarkupText(root.get()), "<T1xx>");

  // The callback's failures end the parse and free what was built.
  const int64_t live = EngineLiveBlocks();
  for (int32_t failure : {kParseOutOfMemory, kParseSyntaxError}) {
    log = {};
    log.answer = failure;
    // The run before the placeholder is already built when the callback fails, so it has to be
    // released with the row.
    EXPECT_FALSE(ParseTree("<H<T1xa><%1><T1xb>>", &r, &options));
    EXPECT_EQ(r, failure);
    EXPECT_EQ(EngineLiveBlocks(), live);
  }
  log = {};
  log.answer = kParseRecovered;
  Tree recovered = ParseTree("<H<%1>>", &r, &options);
  EXPECT_EQ(r, kParseRecovered);
}

TEST(MarkupLanguageTest, FontNumbersPassThroughTheCallbacks) {
  // The stored font 3 becomes 13 on reading. The matching writer callback turns it back into 3;
  // without one, 13 is written as D.
  const ParseOptions in = {.fontNumber = [](int32_t stored, const ParseOptions*) { return stored + 10; }};
  Tree tree = ParseTree("<SP3W2<T1xa>>", nullptr, &in);
  ASSERT_TRUE(tree);
  EXPECT_EQ(AsStyleSpan(tree.get())->style.font, 13);
  const WriteOptions out = {.fontNumber = [](int32_t index, const WriteOptions*) { return index - 10; }};
  EXPECT_EQ(MarkupText(tree.get(), 0, &out), "<SP3W2<T1xa>>");
  EXPECT_EQ(MarkupText(tree.get()), "<SPDW2<T1xa>>");
}

// --- The writer ------------------------------------------------------------------------

TEST(MarkupLanguageTest, WriterOptions) {
  // Paired by position with the expected strings below, so an entry added here needs one there.
  const std::vector<std::pair<std::string, uint16_t>> inputs = {
      {"<SW2<H<T1xa><T1xb>>>", kWriteNoStyleSpans},
      {"<H<T1xa><?2<T1xb><T1xc>>>", kWriteShownChoice},
      {"<?<T1xa>>", kWriteShownChoice},
      {"<VL<T1xa><T1xb><T1xc>>", kWriteStacksAsRows},
  };
  // With kWriteShownChoice index 2 leaves only c, and a choice with index 0 shows nothing and
  // becomes <0>. Stacks written as rows get a run of one space between lines.
  const std::vector<std::string> expected = {
      "<H<T1xa><T1xb>>",
      "<H<T1xa><T1xc>>",
      "<0>",
      "<H<T1xa><T1x ><T1xb><T1x ><T1xc>>",
  };
  for (size_t i = 0; i < inputs.size(); ++i) {
    Tree tree = ParseTree(inputs[i].first);
    ASSERT_TRUE(tree);
    EXPECT_EQ(MarkupText(tree.get(), inputs[i].second), expected[i]) << inputs[i].first;
  }
  // A wrapping stack written as a row writes no record.
  const ParseOptions keep = {.flags = kParseKeepWrapWidth};
  Tree wrapped = ParseTree("<VL<T5xhello><T5xworld><F19xx64x20x8x>>", nullptr, &keep);
  EXPECT_EQ(MarkupText(wrapped.get(), kWriteStacksAsRows), "<H<T5xhello><T1x ><T5xworld>>");
}

TEST(MarkupLanguageTest, CountingGivesExactlyWhatWritingFillsAndNoNul) {
  Tree tree = ParseTree("<H<T2xy=></<T1x1><T1x2>><SW2<!70>><?1<T1xq>>>");
  // An empty span only counts; the second call then fills a buffer of exactly that size. The four
  // extra Z bytes would reveal a terminator or an overrun.
  const size_t n = WriteMarkup(tree.get(), {}, nullptr);
  std::string buffer(n + 4, 'Z');
  EXPECT_EQ(WriteMarkup(tree.get(), std::span<char>(buffer.data(), n), nullptr), n);
  EXPECT_EQ(buffer.substr(0, n), "<H<T2xy=></<T1x1><T1x2>><SW2<!70>><?1<T1xq>>>");
  EXPECT_EQ(buffer.substr(n), "ZZZZ");
  // A short buffer is filled and never overrun; the answer is still the full count.
  std::string small(6, 'Z');
  EXPECT_EQ(WriteMarkup(tree.get(), std::span<char>(small.data(), 4), nullptr), n);
  EXPECT_EQ(small, "<H<TZZ");
  EXPECT_EQ(WriteMarkup(nullptr, {}, nullptr), 0u);
}

TEST(MarkupLanguageTest, NodeCallbackWritesNodesItself) {
  // Returning 0 leaves the node to the writer, and 1 says the callback has written it.
  const WriteOptions options = {.writeNode = [](const MarkupNode* node, MarkupWriteCursor* cursor,
                                                const WriteOptions*) -> int32_t {
    if (node->kind != kSymbolNode) return 0;
    WriteMarkupChars(cursor, "<T1x*>");
    return 1;
  }};
  Tree tree = ParseTree("<H<T1xa><!D7><T1xb>>");
  EXPECT_EQ(MarkupText(tree.get(), 0, &options), "<H<T1xa><T1x*><T1xb>>");
}

TEST(MarkupLanguageTest, WriteRunReplacingPutsTheNodeInPlaceOfTheText) {
  Tree run = ParseTree("<T5xa+b+c>");
  Tree node = ParseTree("<!B1>");
  // Runs twice, first with no buffer to learn the size and then into a string of that size; both
  // passes must agree.
  auto write = [&](std::string_view sub) {
    MarkupWriteCursor count = {nullptr, 0, 0};
    WriteRunReplacing(run.get(), sub, node.get(), &count, nullptr);
    std::string out(count.count, '\0');
    MarkupWriteCursor c = {out.data(), out.size(), 0};
    EXPECT_EQ(WriteRunReplacing(run.get(), sub, node.get(), &c, nullptr), out.size());
    return out;
  };
  // Only the first match is replaced, so the later + stays in the remaining text.
  EXPECT_EQ(write("+"), "<H<T1xa><!B1><T3xb+c>>");
  // A match at the very start still writes the empty run before the node.
  EXPECT_EQ(write("a"), "<H<Tx><!B1><T4x+b+c>>");
  EXPECT_EQ(write("-"), "<T5xa+b+c>");
  // The node is only borrowed for writing and must not be attached to any tree.
  EXPECT_EQ(node->parent, nullptr);
}

TEST(MarkupLanguageTest, HexNumbers) {
  auto hex = [](uint32_t v) {
    MarkupWriteCursor count = {nullptr, 0, 0};
    const int32_t digits = WriteHex(&count, v);
    std::string out(count.count, '\0');
    MarkupWriteCursor c = {out.data(), out.size(), 0};
    EXPECT_EQ(WriteHex(&c, v), digits);
    return out;
  };
  // Zero has no digits at all, which is why an empty run is written as <Tx> and a choice showing
  // nothing as a bare ?.
  EXPECT_EQ(hex(0), "");
  EXPECT_EQ(hex(0x64), "64");
  EXPECT_EQ(hex(0xABCDEF), "ABCDEF");
  EXPECT_EQ(hex(static_cast<uint32_t>(-1)), "FFFFFFFF");
  const std::string text = "fF09xyz";
  MarkupParseCursor c = {text.data(), text.data() + text.size(), 0, 0};
  // Both letter cases are accepted, and reading stops at the first character that is no hex digit,
  // leaving the cursor on it.
  EXPECT_EQ(ReadHex(&c), 0xFF09u);
  EXPECT_EQ(*c.at, 'x');
  // Starts at "xyz", so there is no digit to read and the value is 0.
  MarkupParseCursor none = {text.data() + 4, text.data() + text.size(), 0, 0};
  EXPECT_EQ(ReadHex(&none), 0u);
}

// --- Plain text --------------------------------------------------------------------------

TEST(MarkupLanguageTest, PlainTextOfEveryKind) {
  Tree mixed = ParseTree(
      "<H<T2xy=></<T1x1><T1x2>><+<T1xx><T1x2>><-<T1xa><T1x1>><R<T1x2>><(<T1xb>><[<T1xc>><{<T1xd>>"
      "<|<T1xe>><!70><!100><!41><0>>");
  ASSERT_TRUE(mixed);
  EXPECT_EQ(PlainTextOf(mixed.get()), "y=(1/2)(x^2)a[1]sqrt(2)(b)[c]{d}|e|piCircle ?");
  Tree symbols = ParseTree("<H<!D0><!71><!B0><!101><!102><!D7><!FF>>");
  EXPECT_EQ(PlainTextOf(symbols.get()), "Angle theta\xE5\xBA\xA6Parallel Triangle *?");
  Tree stack = ParseTree("<VL<T1xa><T1xb>>");
  EXPECT_EQ(PlainTextOf(stack.get()), "a\r\nb");
  EXPECT_EQ(PlainTextOf(stack.get(), kWriteStacksAsRows), "a b");
  // The first choice shows its second alternative, whose style span leaves no trace. The second
  // has index 0 and adds nothing.
  Tree choice = ParseTree("<H<?2<T1xa><SW2<T1xb>>><?<T1xc>>>");
  EXPECT_EQ(PlainTextOf(choice.get()), "b");
}

TEST(MarkupLanguageTest, PlainTextOfWrappedStacksUsesTheBreakCharacters) {
  const ParseOptions keep = {.flags = kParseKeepWrapWidth};
  // Mask 8 marks only the first line's break as soft, so it becomes the stored space; the second
  // is a real line end and stays CR LF.
  Tree wrapped = ParseTree("<VL<T5xhello><T5xworld><T1x!><F19xx64x20x8x>>", nullptr, &keep);
  EXPECT_EQ(PlainTextOf(wrapped.get()), "hello world\r\n!");
  // Code 1 stands for "no character": nothing is written for it.
  Tree none = ParseTree("<VL<T3xabc><T3xdef><F18xx64x1x8x>>", nullptr, &keep);
  EXPECT_EQ(PlainTextOf(none.get()), "abcdef");
}

TEST(MarkupLanguageTest, PlainTextToMarkup) {
  struct Row {
    std::string text;
    bool keep;
    std::string markup;
  };
  // CR LF and LF CR are one break each, but two CRs are two and leave an empty line. A break at
  // the end adds no line. Without keep every break becomes one space, and a NUL is dropped.
  const std::vector<Row> rows = {
      {"abc", true, "<T3xabc>"},
      {"a\r\nb", true, "<VL<T1xa><T1xb>>"},
      {"a\n\rb", true, "<VL<T1xa><T1xb>>"},
      {"a\nb", true, "<VL<T1xa><T1xb>>"},
      {"a\r\rb", true, "<VL<T1xa><0><T1xb>>"},
      {"a\r\n", true, "<VL<T1xa>>"},
      {"\r\nb", true, "<VL<0><T1xb>>"},
      {"a\r\nb", false, "<T3xa b>"},
      {"a\r\n\r\nb", false, "<T4xa  b>"},
      {"", true, "<Tx>"},
      {std::string("a\0b", 3), false, "<T2xab>"},
      {"\xE9", false, "<T2x\xC3\xA9>"},
  };
  for (const Row& r : rows) {
    // The function returns a raw pointer, which the Tree takes over and frees.
    Tree tree(PlainTextToMarkup(r.text.data(), r.text.size(), r.keep));
    ASSERT_TRUE(tree);
    EXPECT_EQ(MarkupText(tree.get()), r.markup);
  }
}

// --- Out of memory ------------------------------------------------------------------------

TEST(MarkupLanguageTest, OutOfMemoryAnywhereGivesResult2AndFreesEverything) {
  const std::vector<std::string> inputs = {
      "<H<T1xa></<T1x1><T1x2>><SW2<!70>><?1<T1xq><0>>>",
      "<VL<T5xhello><T5xworld><F19xx64x20x8x>>",
      "<S<T1xa><T1xb>>",
      "<T2x\xE9t>",
  };
  for (const std::string& text : inputs) {
    const int64_t live = EngineLiveBlocks();
    // Lets one more allocation succeed each round, so every allocation of the parse fails once,
    // until the parse gets through and ends the loop.
    for (int64_t ok = 0;; ++ok) {
      int32_t r = -1;
      Tree tree;
      {
        // The faults last only for this scope, so the checks afterwards allocate normally.
        ScopedAllocFaults faults({.succeedFirst = ok});
        tree = ParseTree(text, &r);
      }
      if (tree) {
        // The Windows-1252 input succeeds with kParseRecovered, so success is not always kParseOk.
        EXPECT_LE(r, kParseRecovered);
        break;
      }
      EXPECT_EQ(r, kParseOutOfMemory) << text << " after " << ok;
      EXPECT_EQ(EngineLiveBlocks(), live) << text << " after " << ok;
    }
  }
  // There is no result code here, so the check is only that nothing remains allocated after the
  // returned tree is freed, wherever the allocation failed.
  for (int64_t ok = 0; ok < 12; ++ok) {
    const int64_t live = EngineLiveBlocks();
    MarkupNode* tree = nullptr;
    {
      ScopedAllocFaults faults({.succeedFirst = ok});
      tree = PlainTextToMarkup("a\r\n\r\nbc", 7, true);
    }
    FreeMarkupNode(tree);
    EXPECT_EQ(EngineLiveBlocks(), live);
  }
}

}  // namespace
