#include "text/labels/auto_labels.h"

#include <charconv>
#include <cstring>

#include "core/base/engine_memory.h"
#include "core/base/string_lists.h"
#include "core/base/utf8_text.h"
#include "core/base/work_array.h"
#include "core/model/construction_codes.h"
#include "core/model/dependency_walks.h"
#include "core/model/label_text.h"
#include "core/model/object_kinds.h"
#include "core/model/sketch.h"
#include "core/model/sketch_object.h"
#include "core/model/text_object_ops.h"
#include "core/model/type_hierarchy.h"
#include "text/labels/label_placement.h"
#include "text/labels/object_text.h"

namespace {

constexpr int kLetterList = 10;
constexpr int kPlaceholderItem = 18;
constexpr size_t kMaxLetters = 40;
constexpr size_t kInlineLabelBytes = 4;
constexpr size_t kLabelBuffer = 256;  // 255 characters of ASCII and the NUL; longer texts are cut on a boundary

// Types the label rules name.
constexpr int32_t kTypeValue = 28;
constexpr int32_t kTypeFunction = 54;
constexpr int32_t kTypeFunctionPlot = 55;
constexpr int32_t kTypeDerivative = 57;
constexpr int32_t kMaxDerivedPolygonVertices = 6;

ButtonCaptionSource g_buttonCaption = nullptr;
PlotLabelSource g_plotLabel = nullptr;

/* The sequence's letters (string list 10 item n), at most 40 characters. */
std::string_view Letters(int32_t sequence) {
  std::string_view all = ListString(kLetterList, sequence);
  return all.substr(0, Utf8PrefixBytes(all, kMaxLetters));
}

int32_t CharacterCount(std::string_view text) {
  int32_t n = 0;
  for (unsigned char c : text) n += (c & 0xC0) != 0x80;
  return n;
}

/*
** A sequence's letters (Letters) walked once: where each of its first 40
** characters starts, as Utf8PrefixBytes would find them, and their count as
** CharacterCount gives it. Every label of a lettered sequence needs the
** count and one letter, which three walks of the list's item (the cut at 40,
** the count, and two prefixes for the letter) took about a fifth of a new
** point's labelling to find.
*/
struct SequenceLetters {
  explicit SequenceLetters(std::string_view all) : text(all) {
    size_t i = 0, chars = 0;
    while (i < all.size() && chars < kMaxLetters) {
      starts[chars] = i;
      ++i;
      while (i < all.size() && (static_cast<unsigned char>(all[i]) & 0xC0) == 0x80) ++i;
      ++chars;
    }
    starts[chars] = i;
    // Only the first character may begin with a continuation byte, which
    // CharacterCount does not count.
    const bool strayFirst = !all.empty() && (static_cast<unsigned char>(all[0]) & 0xC0) == 0x80;
    count = static_cast<int32_t>(chars) - (strayFirst ? 1 : 0);
  }
  /* The letter at index (0 <= index < count), the index-th character of Letters. */
  std::string_view At(int32_t index) const {
    const size_t k = static_cast<size_t>(index);
    return text.substr(starts[k], starts[k + 1] - starts[k]);
  }
  std::string_view text;
  size_t starts[kMaxLetters + 1];  // written up to the count of characters walked
  int32_t count = 0;
};

/*
** A label put together in 64 bytes piece by piece, as snprintf's "%.*s" and
** "%d" would put it: each piece ends at its first NUL, and the whole at 63
** bytes. Labels are made for every object created, read or lettered, and the
** formatter took most of that time.
*/
class LabelPieces {
 public:
  LabelPieces() { text_[0] = '\0'; }
  void Put(std::string_view piece) {
    for (char c : piece) {
      if (c == '\0' || n_ + 1 >= sizeof text_) break;
      text_[n_++] = c;
    }
    text_[n_] = '\0';
  }
  void PutNumber(int32_t value) {
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    Put(std::string_view(digits, static_cast<size_t>(end - digits)));
  }
  std::string_view Text() const { return {text_, n_}; }

 private:
  char text_[64];
  size_t n_ = 0;
};

/*
** The numbered placeholder of the sequence: the format of string list 10
** item 18 ("#%d") with the sequence's counter in place of its "%d" (the item
** is never handed to printf), after which the counter grows.
*/
size_t Placeholder(int32_t sequence, char* buffer, size_t size) {
  Sketch* page = CurrentPage();
  if (!page || sequence < 0 || sequence >= kLabelSequenceCount) return CopyUtf8(buffer, size, "");
  LabelSequence& s = page->labelSequences[sequence];
  const int32_t number = s.counter;
  ++s.counter;
  const std::string_view format = ListString(kLetterList, kPlaceholderItem);
  const size_t at = format.find("%d");
  LabelPieces text;
  text.Put(format.substr(0, at));
  text.PutNumber(number);
  if (at != std::string_view::npos) text.Put(format.substr(at + 2));
  return CopyUtf8(buffer, size, text.Text());
}

const ConstructionCodeRow* RowOf(const SketchObject* o) { return GetConstructionCodeRow(o->constructionCode); }

bool IsTransformedImage(const SketchObject* o) {
  const ConstructionCodeRow* row = RowOf(o);
  return row && row->transformVariant != kNotTransform;
}
bool IsDerivative(const SketchObject* o) { return TypeIsA(o->type, kTypeDerivative); }
bool IsFunctionPlot(const SketchObject* o) { return o->type == kTypeFunctionPlot; }
bool IsButton(const SketchObject* o) { return o->kind == kKindActionButton; }

/* The parents of a polygon interior without the trailing ones equal to its first (the closing vertex). */
uint32_t PolygonVertexCount(const SketchObject* o) {
  uint32_t n = ListCount(o->parents);
  while (n > 1 && ListItemAt(o->parents, static_cast<uint16_t>(n - 1)) == ListItemAt(o->parents, 0)) --n;
  return n;
}

bool IsSmallPolygon(const SketchObject* o) {
  return o->constructionCode == kCodePolygonInterior && PolygonVertexCount(o) <= kMaxDerivedPolygonVertices;
}

// Marks the object busy (origin 8) while its label is derived, and gives its origin back.
class BusyLabel {
 public:
  explicit BusyLabel(SketchObject* o) : o_(o), origin_(o->label.origin) { o->label.origin = kLabelBusy; }
  ~BusyLabel() { o_->label.origin = origin_; }
  BusyLabel(const BusyLabel&) = delete;
  BusyLabel& operator=(const BusyLabel&) = delete;

 private:
  SketchObject* o_;
  int32_t origin_;
};

/* Appends to a label under construction, within 255 characters. */
void Append(char* buffer, size_t* length, std::string_view text) {
  const size_t room = kLabelBuffer - 1 - *length;
  const size_t n = Utf8FitLength(text, room);
  std::memcpy(buffer + *length, text.data(), n);
  *length += n;
  buffer[*length] = '\0';
}

/* A button's caption from its source into the buffer; false without one. */
bool ButtonCaption(SketchObject* o, char* buffer, size_t* length, int32_t* origin) {
  if (!IsButton(o) || !g_buttonCaption) return false;
  g_buttonCaption(o, buffer, static_cast<int32_t>(kLabelBuffer), origin);
  *length = std::strlen(buffer);
  return true;
}

/* Whether the object's label is made of its parents' (or a source's) when it is asked for one. */
bool Derivable(const SketchObject* o, bool preferLetter) {
  const ConstructionCodeRow* row = RowOf(o);
  const bool image = IsTransformedImage(o);
  if (preferLetter) return image;
  return (row && (row->flags & kCcLabelFromParents)) || image || IsSmallPolygon(o) || IsDerivative(o) ||
         IsFunctionPlot(o) || IsButton(o);
}

/*
** Gives the sources of a derived label their own labels first, ancestors
** before descendants, with an explicit stack: a chain of images of images
** of any length is labelled without recursion, each label then made from
** parents that have theirs.
*/
void LabelSourcesFirst(SketchObject* o, bool preferLetter) {
  struct Entry {
    SketchObject* object;
    bool preferLetter;
    bool expanded;
  };
  WorkArray<Entry, 16> stack;
  if (!stack.Push({o, preferLetter, false})) return;
  while (!stack.Empty()) {
    Entry& e = stack.Back();
    SketchObject* node = e.object;
    if (node != o && node->label.origin >= kLabelDerived) {
      stack.Pop();
      continue;
    }
    if (!e.expanded) {
      e.expanded = true;
      const bool sourcePreference = IsTransformedImage(node);
      uint32_t first = 0, count = 0;
      LabelSourceParents(node, &first, &count);
      for (uint32_t i = first; i < count; ++i) {
        SketchObject* p = ObjectAt(node->parents, static_cast<uint16_t>(i));
        if (!p || IsNotLinked(p) || p->label.origin >= kLabelDerived) continue;
        if (Derivable(p, sourcePreference && !IsTransformedImage(p)) && !stack.Push({p, sourcePreference, false})) {
          return;
        }
      }
      continue;
    }
    const Entry done = e;
    stack.Pop();
    if (done.object != o) AssignAutoLabel(done.object, kLabelDerived, {}, false, done.preferLetter);
  }
}

/*
** The label derived from the parents, when the construction makes one:
** labels from the parents (flag 0x4000), transformed images, polygon
** interiors of at most 6 vertices, derivatives, function plots and buttons;
** with preferLetter only transformed images. An image's label gets a prime
** before its subscript, a derivative's a prime after each part. False when
** nothing is derived.
*/
bool DeriveLabel(SketchObject* o, bool preferLetter, char* buffer, size_t* length) {
  if (!Derivable(o, preferLetter)) return false;
  const bool image = IsTransformedImage(o);
  const bool derivative = IsDerivative(o);
  *length = 0;
  buffer[0] = '\0';
  if (IsFunctionPlot(o)) {
    if (!g_plotLabel) return false;
    BusyLabel busy(o);
    *length = g_plotLabel(o, buffer, kLabelBuffer);
    return *length > 0;
  }
  if (IsButton(o)) {
    int32_t origin = kLabelDerivedImage;
    return ButtonCaption(o, buffer, length, &origin);
  }
  LabelSourcesFirst(o, preferLetter);
  BusyLabel busy(o);
  uint32_t first = 0, count = 0;
  LabelSourceParents(o, &first, &count);
  for (uint32_t i = first; i < count; ++i) {
    SketchObject* p = ObjectAt(o->parents, static_cast<uint16_t>(i));
    if (!p || IsNotLinked(p)) continue;
    AssignAutoLabel(p, kLabelDerived, {}, false, image);
    const std::string_view text = LabelText(p);
    if (image) {
      const int32_t sub = FindLabelSubscript(text);
      if (sub > 0 && *length + text.size() + 1 < kLabelBuffer) {
        Append(buffer, length, text.substr(0, static_cast<size_t>(sub)));
        Append(buffer, length, "'");
        Append(buffer, length, text.substr(static_cast<size_t>(sub)));
      } else {
        Append(buffer, length, text);
        Append(buffer, length, "'");
      }
    } else {
      Append(buffer, length, text);
      if (derivative) Append(buffer, length, "'");
    }
  }
  return true;
}

/* The next letter of the object's sequence (origin 6). */
size_t NextLetter(SketchObject* o, char* buffer) { return NextSequenceLabel(LabelSequenceOf(o), buffer, kLabelBuffer); }

const TextObjectOps* TextOpsOf(const SketchObject* o) {
  const ObjectKind* kind = GetObjectKind(o->kind);
  return kind ? kind->textObjectOps : nullptr;
}

bool MayRefresh(SketchObject* o, int32_t mode) {
  const TextObjectOps* ops = TextOpsOf(o);
  return ops && ops->mayRefreshValues && ops->refreshValues && ops->mayRefreshValues(o, mode);
}

}  // namespace

void LabelSourceParents(const SketchObject* o, uint32_t* first, uint32_t* count) {
  const ConstructionCodeRow* row = RowOf(o);
  *first = row && (row->flags & kCcLabelSkipsFirstParent) ? 1 : 0;
  *count = ListCount(o->parents);
  if (IsTransformedImage(o) || IsDerivative(o)) *count = *count > 0 ? 1 : 0;
  if (o->constructionCode == kCodePolygonInterior) *count = PolygonVertexCount(o);
}

void SetButtonCaptionSource(ButtonCaptionSource source) { g_buttonCaption = source; }
void SetPlotLabelSource(PlotLabelSource source) { g_plotLabel = source; }

void InitLabelSequences(Sketch* page) {
  for (int32_t n = 0; n < kLabelSequenceCount; ++n) {
    LabelSequence& s = page->labelSequences[n];
    s.nextLetter = 0;
    s.counter = 1;
    s.round = CharacterCount(Letters(n)) < 2 ? 1 : 0;
  }
}

int32_t LabelSequenceOf(const SketchObject* object) {
  if (object->kind != kKindCalculation) {
    return object->kind >= 0 && object->kind < kLabelSequenceCount ? object->kind : kFillerSequence;
  }
  if (object->type == kTypeFunction) return 11;
  if (object->type >= 62 && object->type <= 64) return 0;
  return 7;
}

/*
** A letter index at or past the letters (a stored sequence may hold any) is
** taken back to the last letter; a sequence without letters (buttons,
** iterations, pictures) gives its numbered placeholder.
*/
size_t NextSequenceLabel(int32_t sequence, char* buffer, size_t size) {
  if (!buffer || size == 0) return 0;
  buffer[0] = '\0';
  Sketch* page = CurrentPage();
  if (!page || sequence < 0 || sequence >= kLabelSequenceCount) return 0;
  LabelSequence& s = page->labelSequences[sequence];
  SequenceLetters letters(ListString(kLetterList, sequence));
  const int32_t count = letters.count;
  if (count == 0) return Placeholder(sequence, buffer, size);
  if (s.nextLetter >= count) s.nextLetter = count - 1;
  if (s.nextLetter < 0) s.nextLetter = 0;
  const std::string_view letter = letters.At(s.nextLetter);
  LabelPieces text;
  text.Put(letter);
  if (s.round > 0) {
    text.Put("[");
    text.PutNumber(s.round);
    text.Put("]");
  }
  if (++s.nextLetter >= count) {
    s.nextLetter = 0;
    ++s.round;
  }
  return CopyUtf8(buffer, size, text.Text());
}

void InitObjectLabel(SketchObject* object) {
  const ObjectKind* kind = GetObjectKind(object->kind);
  LabelBlock& label = object->label;
  label.anchorParameter = kLabelAnchorUnset;
  label.offsetX = 8;
  label.offsetY = 5;
  label.width = -1;
  label.origin = -1;  // below every origin, so that the first one is given
  const int32_t origin = kind && kind->textCategory < 5 && object->hidden < 2 ? kLabelPlaceholder : kLabelFiller;
  AssignAutoLabel(object, origin, {}, false, false);
}

ResultCode AssignAutoLabel(SketchObject* object, int32_t originWanted, std::string_view text, bool relabel,
                           bool preferLetter) {
  int32_t w = originWanted;
  if (preferLetter && !IsTransformedImage(object) && w < kLabelLetter) w = kLabelLetter;
  if (object->label.origin >= w) return kResultOk;
  char buffer[kLabelBuffer] = "";
  size_t length = 0;
  int32_t origin = w;
  switch (w) {
    case kLabelFiller:
      length = NextSequenceLabel(kFillerSequence, buffer, sizeof buffer);
      break;
    case kLabelPlaceholder:
      if (!ButtonCaption(object, buffer, &length, &origin)) {
        length = Placeholder(LabelSequenceOf(object), buffer, sizeof buffer);
      }
      break;
    case kLabelDerived:
    case kLabelAskedShown:
    case kLabelDerivedImage:
      if (w == kLabelDerived && DeriveLabel(object, preferLetter, buffer, &length)) break;
      if (w != kLabelDerivedImage && TypeIsA(object->type, kTypeValue)) {
        length = NextLetter(object, buffer);
        origin = kLabelLetter;
        break;
      }
      if ((IsTransformedImage(object) || IsFunctionPlot(object) || IsDerivative(object) || IsButton(object)) &&
          DeriveLabel(object, false, buffer, &length)) {
        origin = kLabelDerivedImage;
        break;
      }
      length = NextLetter(object, buffer);
      origin = kLabelLetter;
      break;
    case kLabelTyped:
    case kLabelBusy:
      length = CopyUtf8(buffer, sizeof buffer, text.substr(0, Utf8PrefixBytes(text, kMaxLabelCharacters)));
      origin = kLabelTyped;
      break;
    default:  // 5 and 6: the next letter, a button its caption
      origin = kLabelLetter;
      if (!ButtonCaption(object, buffer, &length, &origin)) length = NextLetter(object, buffer);
      break;
  }
  const ResultCode r = StoreLabelText(object, std::string_view(buffer, length));
  if (r != kResultOk) return r;
  object->label.origin = origin;
  if (relabel) RelabelDependents(object);
  return kResultOk;
}

std::string_view LabelText(const SketchObject* object) {
  const LabelBlock& label = object->label;
  if (label.heapLength > 0 && label.heapText) return {label.heapText, static_cast<size_t>(label.heapLength)};
  size_t n = 0;
  while (n < kInlineLabelBytes && label.inlineText[n] != '\0') ++n;
  return {label.inlineText, n};
}

std::string_view GetLabelText(SketchObject* object, int32_t originWanted) {
  if (object->label.origin < originWanted) AssignAutoLabel(object, originWanted, {}, false, false);
  return LabelText(object);
}

size_t GetTypeAndLabelText(SketchObject* object, int32_t form, int32_t originWanted, char* buffer, size_t size,
                           bool terminate) {
  char name[kLabelBuffer] = "";
  TypeName(EffectiveObjectType(object), false, form, name, sizeof name);
  const std::string_view label = GetLabelText(object, originWanted);
  const size_t full = std::strlen(name) + 1 + label.size();
  if (buffer && size > 0) {
    const size_t room = terminate ? size - 1 : size;
    size_t n = Utf8FitLength(std::string_view(name, std::strlen(name)), room);
    std::memcpy(buffer, name, n);
    if (n < room) buffer[n++] = ' ';
    const size_t m = Utf8FitLength(label, room - n);
    std::memcpy(buffer + n, label.data(), m);
    n += m;
    if (terminate) buffer[n] = '\0';
  }
  return full + (terminate ? 1 : 0);
}

ResultCode SetLabelText(SketchObject* object, std::string_view text, bool invalidate) {
  if (invalidate) InvalidateLabel(object);
  text = text.substr(0, Utf8PrefixBytes(text, kMaxLabelCharacters));
  const ResultCode r = StoreLabelText(object, text);
  if (r != kResultOk) return r;
  object->label.origin = kLabelTyped;
  RelabelDependents(object);
  return kResultOk;
}

ResultCode StoreLabelText(SketchObject* object, std::string_view text, bool relabel) {
  LabelBlock& label = object->label;
  text = text.substr(0, Utf8PrefixBytes(text, kMaxLabelCharacters));
  if (text == LabelText(object) && (text.size() > 0 || label.heapLength == 0)) return kResultOk;
  // The new text is made first: a failure leaves the label as it was.
  char* heap = nullptr;
  if (text.size() > kInlineLabelBytes) {
    heap = NewPooledLabelText(text);
    if (!heap) return kResultOutOfMemory;
  }
  if (label.shown) InvalidateLabel(object);
  FreeLabelText(&label);
  std::memset(label.inlineText, 0, sizeof label.inlineText);
  if (heap) {
    label.heapText = heap;
    label.heapLength = static_cast<int16_t>(text.size());
    label.textPooled = 1;
  } else if (!text.empty()) {
    std::memcpy(label.inlineText, text.data(), text.size());
  }
  label.subscriptPosition = static_cast<int16_t>(FindLabelSubscript(text));
  const ObjectKind* kind = GetObjectKind(object->kind);
  if (kind && kind->textCategory != kTextCaption && kind->textCategory != kTextNone) {
    RelayoutObjectText(object, label.shown || IsButton(object));
  }
  if (label.shown) {
    PlaceLabel(object);
    InvalidateLabel(object);
  }
  if (relabel) RelabelDependents(object);
  return kResultOk;
}

int32_t FindLabelSubscript(std::string_view text) {
  if (CharacterCount(text) <= 3 || text.back() != ']' || text.ends_with("[]")) return 0;
  int32_t depth = 0;
  for (size_t i = text.size(); i-- > 0;) {
    if (text[i] == ']') ++depth;
    if (text[i] == '[' && --depth == 0) return i > 0 ? static_cast<int32_t>(i) : 0;
  }
  return 0;
}

void FreeLabelText(LabelBlock* label) {
  FreeLabelBlockText(label);
}

void ReleaseObjectLabel(SketchObject* object) {
  object->label.shown = 0;
  FreeLabelText(&object->label);
}

namespace {

/*
** Walks the object's dependents in construction order (parents before
** children, so each label is made from current parent labels). With
** `renewLabels` a dependent whose parent's label changed gets its derived
** label (origins 2 and 4) again, or its asked-for label (3); the object
** itself counts as changed either way. The texts that show the changed names
** are refreshed: the object's own (mode 0, when `refreshSelf`), those of the
** dependents of a changed label (mode 1) and those of the dependents of a
** refreshed text (mode 2). Visit stamps mark what changed and what was
** refreshed.
*/
void RefreshAlongDependents(SketchObject* object, bool renewLabels, bool refreshSelf) {
  SketchObject* head = object;
  object->scratchLink = nullptr;
  CollectDependents(&head, true);
  WorkArray<SketchObject*, 32> chain;
  for (SketchObject* o = head; o; o = o->scratchLink) {
    if (!chain.Push(o)) break;
  }
  const int32_t changed = NextVisitStamp();
  const int32_t refreshed = NextVisitStamp();
  const int32_t both = NextVisitStamp();
  auto mark = [&](SketchObject* o, bool labelChanged, bool textRefreshed) {
    if (labelChanged && textRefreshed) {
      o->visitStamp = both;
    } else if (labelChanged) {
      o->visitStamp = changed;
    } else if (textRefreshed) {
      o->visitStamp = refreshed;
    }
  };
  auto wasChanged = [&](const SketchObject* o) { return o->visitStamp == changed || o->visitStamp == both; };
  auto wasRefreshed = [&](const SketchObject* o) { return o->visitStamp == refreshed || o->visitStamp == both; };
  for (size_t k = 0; k < chain.Size(); ++k) {
    SketchObject* o = chain[k];
    if (k == 0) {
      const bool refresh = refreshSelf && MayRefresh(o, 0);
      mark(o, true, refresh);
      if (refresh) TextOpsOf(o)->refreshValues(o);
      continue;
    }
    bool parentChanged = false, parentRefreshed = false;
    for (uint32_t i = 0, n = ListCount(o->parents); i < n; ++i) {
      SketchObject* p = ObjectAt(o->parents, static_cast<uint16_t>(i));
      if (!p || IsNotLinked(p)) continue;
      parentChanged = parentChanged || wasChanged(p);
      parentRefreshed = parentRefreshed || wasRefreshed(p);
    }
    bool labelChanged = false;
    if (parentChanged && renewLabels) {
      const int32_t origin = o->label.origin;
      if (origin == kLabelDerived || origin == kLabelDerivedImage || origin == kLabelAskedShown) {
        char before[kLabelBuffer];
        CopyUtf8(before, sizeof before, LabelText(o));
        o->label.origin = kLabelFiller;
        AssignAutoLabel(o, origin == kLabelAskedShown ? kLabelAskedShown : kLabelDerived, {}, false, false);
        if (origin != kLabelAskedShown) o->label.origin = origin;
        labelChanged = LabelText(o) != before;
      }
    }
    const bool refresh = (parentChanged && MayRefresh(o, 1)) || (parentRefreshed && MayRefresh(o, 2));
    if (refresh) TextOpsOf(o)->refreshValues(o);
    mark(o, labelChanged, refresh);
  }
}

}  // namespace

/*
** Makes again the labels derived from the object's and refreshes the texts
** that show the changed names, the object's own first. An object outside the
** construction order has no dependents to walk: its own text alone.
*/
void RelabelDependents(SketchObject* object) {
  if (!InOrder(object)) {
    if (MayRefresh(object, 0)) TextOpsOf(object)->refreshValues(object);
    return;
  }
  RefreshAlongDependents(object, true, true);
}

/*
** The object's name changed while its label stayed (a value named by its
** definition whose definition was set): the texts of its children that show
** their parents' names are refreshed, and those of their dependents that
** show the refreshed ones. The object's own text is its caller's. A look at
** the children first: when none shows its parents' names nothing is walked,
** so a set of a value whose dependents are figures costs no walk.
*/
void RefreshTextsShowingName(SketchObject* object) {
  if (!InOrder(object)) return;
  bool shown = false;
  for (uint32_t i = 0, n = ListCount(object->children); i < n && !shown; ++i) {
    SketchObject* c = ObjectAt(object->children, static_cast<uint16_t>(i));
    shown = c && !IsNotLinked(c) && MayRefresh(c, 1);
  }
  if (shown) RefreshAlongDependents(object, false, false);
}
