// The default captions of action buttons (string list 18) and the Hide/Show
// mode of toggling buttons, with the first word of a user's caption
// exchanged for the other mode's.
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "core/base/message_argument.h"
#include "core/base/string_lists.h"
#include "core/base/utf8_text.h"
#include "core/document/sketch_document.h"
#include "core/model/page_extent.h"
#include "core/model/sketch.h"
#include "core/model/sketch_object.h"
#include "core/model/type_hierarchy.h"
#include "interact/targets/action_buttons.h"
#include "kinds/data/kind_access.h"
#include "text/labels/auto_labels.h"
#include "text/labels/templates.h"

namespace {

constexpr int kCaptionList = 18;
enum CaptionItem : int {
  kCaptionHide = 0,
  kCaptionShow = 1,
  kCaptionAnimate = 2,
  kCaptionMove = 4,
  kCaptionMoveTo = 5,
  kCaptionScroll = 6,
  kCaptionLink = 7,
  kCaptionLinkTo = 8,
  kCaptionUrl = 9,
  kCaptionPresent = 10,
  kCaptionPresentOne = 11,
  kCaptionSequence = 12,
  kFirstWordPair = 13,  // 13/14, 15/16, 17/18, 19/20: Hide/Show, Hide/Show, hide/show, HIDE/SHOW
  // The Hide word of the last pair; its Show word is item 20.
  kLastWordPair = 19,
};
// Counted in characters, not bytes; the buffer that holds the cut name allows four bytes for each.
constexpr size_t kPageNameLimit = 255;

std::string_view Item(int item) { return ListString(kCaptionList, item); }

/* Whether an object names itself by a label of its own (origin above 2). */
bool HasOwnLabel(const SketchObject* o) { return o && o->label.origin > kLabelDerived; }

/* The targets' common type, or 0 when there are none. */
int32_t CommonType(const SketchObject* button, uint32_t count) {
  int32_t type = 0;
  for (uint32_t i = 0; i < count; ++i) {
    SketchObject* p = ParentAt(button, static_cast<uint16_t>(i));
    if (!p) continue;
    // The first target's type is taken as it is, and each later one widens it to the nearest type
    // that covers both. Null parents are skipped.
    type = type == 0 ? p->type : CommonAncestorType(type, p->type);
  }
  return type;
}

/*
** The ^A of a hide, show or move caption: one target with a label of its
** own by its type and label (origin 4 reported); otherwise the targets'
** common type, plural for several.
*/
MessageArgument TargetsArgument(SketchObject* button, uint32_t count, int32_t* origin) {
  // The origin is written only in this branch, so the caller must set its default beforehand.
  if (count == 1 && HasOwnLabel(ParentAt(button, 0))) {
    *origin = kLabelDerivedImage;
    return {kArgumentTypeAndLabel, ParentAt(button, 0), kLabelAskedShown, 0};
  }
  return {kArgumentTypeName, nullptr, CommonType(button, count), count > 1 ? 1 : 0};
}

/* The name of the page a link button leads to, when the button lies on a page and the target has one. */
const char* TargetPageName(const SketchObject* button, const ActionButton& b) {
  Sketch* page = CurrentPage();
  // The range is checked before the id is narrowed to 16 bits; otherwise 65537 would look up page
  // 1.
  if (!page || !page->document || b.link.pageId < 0 || b.link.pageId > 0xFFFF) return nullptr;
  int32_t index = -1;
  Sketch* target = FindPageById(page->document, static_cast<uint16_t>(b.link.pageId), &index);
  return target && target->name && target->name[0] ? target->name : nullptr;
}

void Expand(int item, std::span<const MessageArgument> arguments, char* buffer, int32_t size) {
  ExpandMessageTemplate(Item(item), buffer, arguments, static_cast<size_t>(size));
}

/* Whether the word begins the caption and ends at a word boundary (not before a letter or digit). */
bool BeginsWithWord(std::string_view caption, std::string_view word) {
  // "Hide" matches "Hide Points" and "Hide" alone, but not "Hideout".
  if (word.empty() || caption.substr(0, word.size()) != word) return false;
  if (caption.size() == word.size()) return true;
  // Made unsigned so that bytes of multibyte characters compare as 0x80 and above. They count as
  // letters, so a word running on into an accented letter does not match.
  unsigned char next = static_cast<unsigned char>(caption[word.size()]);
  bool letterOrDigit = (next >= 'a' && next <= 'z') || (next >= 'A' && next <= 'Z') || (next >= '0' && next <= '9') ||
                       next >= 0x80 || next == '_';
  return !letterOrDigit;
}

void RegenerateCaption(SketchObject* button) {
  // Invalidated before and after the change, because the new caption can give the button's face a
  // different extent.
  InvalidateObject(button);
  button->label.origin = -1;
  AssignAutoLabel(button, kLabelPlaceholder, {}, false, false);
  LayoutButtonFace(button);
  InvalidateObject(button);
}

}  // namespace

void DefaultButtonCaption(SketchObject* button, char* buffer, int32_t size, int32_t* origin) {
  if (!buffer || size <= 0) return;
  buffer[0] = '\0';
  // Stands unless the caption quotes a target's own label, which makes it kLabelDerivedImage.
  int32_t reported = kLabelLetter;
  const ActionButton* b = ButtonData(button);
  const uint32_t count = ListCount(button->parents);
  // A button without data is handled as inert, so the cases below can use b without checking it.
  switch (b ? ButtonType(button) : kButtonInert) {
    case kButtonHide:
    case kButtonShow:
      // Without targets there is nothing to name, and the caption stays empty.
      if (count > 0) {
        MessageArgument a = TargetsArgument(button, count, &reported);
        Expand(ButtonType(button) == kButtonHide ? kCaptionHide : kCaptionShow, {&a, 1}, buffer, size);
      }
      break;
    case kButtonMove:
      // Only two targets that both have labels of their own are named one by one. If either lacks
      // one, or the count differs, the caption falls back to the general move form.
      if (count == 2 && HasOwnLabel(ParentAt(button, 0)) && HasOwnLabel(ParentAt(button, 1))) {
        MessageArgument a[2] = {{kArgumentLabel, ParentAt(button, 0), kLabelAskedShown, 0},
                                {kArgumentLabel, ParentAt(button, 1), kLabelAskedShown, 0}};
        reported = kLabelDerivedImage;
        Expand(kCaptionMoveTo, a, buffer, size);
      } else if (count > 0) {
        MessageArgument a = TargetsArgument(button, count, &reported);
        Expand(kCaptionMove, {&a, 1}, buffer, size);
      }
      break;
    case kButtonAnimate:
      CopyUtf8(buffer, static_cast<size_t>(size), Item(kCaptionAnimate));
      break;
    case kButtonScroll:
      CopyUtf8(buffer, static_cast<size_t>(size), Item(kCaptionScroll));
      break;
    case kButtonLinkPage:
      if (const char* name = TargetPageName(button, *b)) {
        char cut[4 * kPageNameLimit + 1] = "";
        std::string_view text(name);
        // Cut at a whole character, so a long name does not end in a broken byte sequence.
        CopyUtf8(cut, sizeof cut, text.substr(0, Utf8PrefixBytes(text, kPageNameLimit)));
        MessageArgument a{kArgumentText, cut, 0, 0};
        Expand(kCaptionLinkTo, {&a, 1}, buffer, size);
      } else {
        CopyUtf8(buffer, static_cast<size_t>(size), Item(kCaptionLink));
      }
      break;
    case kButtonLinkUrl:
      // An address is not shortened: with its terminating zero it must fit into size, so a size of
      // 10 takes at most 9 bytes. A longer or empty one gets the plain link caption.
      if (b->url && b->url[0] && std::strlen(b->url) < static_cast<size_t>(size)) {
        MessageArgument a{kArgumentText, b->url, 0, 0};
        Expand(kCaptionUrl, {&a, 1}, buffer, size);
      } else {
        CopyUtf8(buffer, static_cast<size_t>(size), Item(kCaptionLink));
      }
      break;
    case kButtonPresentation: {
      // Enough for the ten digits of the largest 32-bit count and the terminating zero.
      char number[16];
      std::snprintf(number, sizeof number, "%u", count);
      MessageArgument a{kArgumentText, number, 0, 0};
      // The sequential option is tested first, so it decides the caption even for a single target.
      int item = (b->options & kPresentSequential) ? kCaptionSequence : count == 1 ? kCaptionPresentOne : kCaptionPresent;
      Expand(item, {&a, 1}, buffer, size);
      break;
    }
    default:
      break;  // an inert button has no caption of its own
  }
  if (origin) *origin = reported;
}

bool SwapHideShowWord(const char* caption, bool toShow, char* buffer, size_t size) {
  if (!caption || !buffer || size == 0) return false;
  std::string_view text(caption);
  // Pairs are tried in list order and the first match wins. The step of 2 keeps item on a Hide
  // word.
  for (int item = kFirstWordPair; item <= kLastWordPair; item += 2) {
    std::string_view hide = Item(item), show = Item(item + 1);
    // Both words of a pair are needed, so an empty one ends the search.
    if (hide.empty() || show.empty()) break;
    std::string_view from = toShow ? hide : show, to = toShow ? show : hide;
    if (!BeginsWithWord(text, from)) continue;
    // The copied length is where the rest of the caption continues: "Hide Points" becomes "Show",
    // then " Points" from offset 4. The buffer is written only after a match.
    size_t n = CopyUtf8(buffer, size, to);
    CopyUtf8(buffer + n, size - n, text.substr(from.size()));
    return true;
  }
  return false;
}

void SetHideShowButtonMode(SketchObject* button, bool show) {
  ActionButton* b = ButtonData(button);
  int32_t type = show ? kButtonShow : kButtonHide;
  // Leaves early when the mode is already right, so repeated syncing does not lay out or
  // invalidate the button again. Buttons of other types are left alone.
  if (!b || b->type == type || (b->type != kButtonHide && b->type != kButtonShow)) return;
  // Set before the caption is made, since DefaultButtonCaption chooses its words by the button's
  // type.
  b->type = type;
  // Captions that were not typed are made anew; a typed one keeps its wording apart from the first
  // word.
  if (button->label.origin < kLabelTyped) {
    RegenerateCaption(button);
    return;
  }
  char swapped[4 * kMaxLabelCharacters + 1];
  std::string label(LabelText(button));
  // A typed caption that begins with none of the known words stays as it is, although the button's
  // mode has changed.
  if (SwapHideShowWord(label.c_str(), show, swapped, sizeof swapped)) {
    SetLabelText(button, swapped, true);
    LayoutButtonFace(button);
    InvalidateObject(button);
  }
}

void SyncHideShowButton(SketchObject* button) {
  const ActionButton* b = ButtonData(button);
  if (!b || !(b->options & kHideShowToggles) || (b->type != kButtonHide && b->type != kButtonShow)) return;
  uint32_t count = ListCount(button->parents);
  // Needed because a button without targets would otherwise pass as having them all hidden and
  // switch to Show.
  if (count == 0) return;
  bool allHidden = true;
  for (uint32_t i = 0; i < count && allHidden; ++i) {
    SketchObject* p = ParentAt(button, static_cast<uint16_t>(i));
    // One visible target is enough for Hide: with two of three hidden, the button still offers to
    // hide. A null target counts as not hidden and has the same effect.
    allHidden = p && p->hidden != kShown;
  }
  SetHideShowButtonMode(button, allHidden);
}

void SyncHideShowButtonsOf(SketchObject* object) {
  if (!object) return;
  // A button's targets are its parents, so the buttons to bring up to date are found among the
  // object's children.
  for (uint32_t i = 0, n = ListCount(object->children); i < n; ++i) {
    SketchObject* child = ObjectAt(object->children, static_cast<uint16_t>(i));
    if (child && !IsNotLinked(child) && child->kind == kKindActionButton) SyncHideShowButton(child);
  }
}
