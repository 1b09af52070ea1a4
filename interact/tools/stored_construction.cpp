#include "interact/tools/stored_construction.h"

#include <cstring>
#include <string_view>

#include "core/base/engine_memory.h"
#include "core/model/sketch.h"
#include "core/model/type_hierarchy.h"
#include "interact/toolbox/toolbox.h"
#include "interact/tools/construction.h"
#include "interact/tools/construction_mapping.h"
#include "interact/tools/custom_tools.h"
#include "text/labels/auto_labels.h"

namespace {

constexpr int32_t kCoordinateSystemType = 34;
constexpr int32_t kLabelBytes = 256;

/*
** The source page's construction fields for the length of a copy: the
** object array and givens map installed on it, each object given its
** script index. The destructor puts the page back on every way out.
*/
class TemporarySource {
 public:
  TemporarySource(Sketch* page, std::span<const RoleEntry> roles, int32_t givenCount)
      : page_(page), roles_(roles), objects_(page->toolObjects), givens_(page->givensMap),
        objectCount_(page->toolObjectCount), givenCount_(page->givenCount) {
    size_t n = roles.size();
    array_ = static_cast<SketchObject**>(EngineAlloc(sizeof(SketchObject*) * n, 0));
    map_ = static_cast<GivenEntry*>(EngineAlloc(sizeof(GivenEntry) * (givenCount > 0 ? givenCount : 1), 0));
    if (!array_ || !map_) return;
    for (size_t i = 0; i < n; ++i) {
      array_[i] = roles[i].object;
      roles[i].object->scriptIndex = static_cast<int32_t>(i);
    }
    for (int32_t i = 0; i < givenCount; ++i) map_[i] = {roles[i].object->handle, roles[i].requiredType};
    page->toolObjects = array_;
    page->givensMap = map_;
    page->toolObjectCount = static_cast<int32_t>(n);
    page->givenCount = givenCount;
    ready_ = true;
  }
  ~TemporarySource() {
    page_->toolObjects = objects_;
    page_->givensMap = givens_;
    page_->toolObjectCount = objectCount_;
    page_->givenCount = givenCount_;
    for (const RoleEntry& role : roles_) role.object->scriptIndex = -1;
    EngineFree(array_);
    EngineFree(map_);
  }
  TemporarySource(const TemporarySource&) = delete;
  TemporarySource& operator=(const TemporarySource&) = delete;
  bool ready() const { return ready_; }

 private:
  Sketch* page_;
  std::span<const RoleEntry> roles_;
  SketchObject** objects_;
  GivenEntry* givens_;
  int32_t objectCount_;
  int32_t givenCount_;
  SketchObject** array_ = nullptr;
  GivenEntry* map_ = nullptr;
  bool ready_ = false;
};

/* Gives the stored object the hidden state of its role for the length of its copy. */
class HiddenForCopy {
 public:
  HiddenForCopy(SketchObject* object, int32_t hidden) : object_(object), saved_(object->hidden) {
    object->hidden = hidden;
  }
  ~HiddenForCopy() { object_->hidden = saved_; }
  HiddenForCopy(const HiddenForCopy&) = delete;
  HiddenForCopy& operator=(const HiddenForCopy&) = delete;

 private:
  SketchObject* object_;
  int32_t saved_;
};

/* The new page's own object array and givens map, from the map of the mapping; false when memory is short. */
bool InstallArrays(Sketch* tool, const ConstructionMapping& m, std::span<const RoleEntry> roles, int32_t givenCount) {
  size_t n = roles.size();
  auto* array = static_cast<SketchObject**>(EngineAlloc(sizeof(SketchObject*) * n, 0));
  auto* givens = static_cast<GivenEntry*>(EngineAlloc(sizeof(GivenEntry) * (givenCount > 0 ? givenCount : 1), 0));
  if (!array || !givens) {
    EngineFree(array);
    EngineFree(givens);
    return false;
  }
  for (size_t i = 0; i < n; ++i) {
    array[i] = m.map[i].object;
    array[i]->scriptIndex = static_cast<int32_t>(i);
  }
  for (int32_t i = 0; i < givenCount; ++i) givens[i] = {array[i]->handle, roles[i].requiredType};
  tool->toolObjects = array;
  tool->givensMap = givens;
  tool->toolObjectCount = static_cast<int32_t>(n);
  tool->givenCount = givenCount;
  return true;
}

/* Whether another given than `self` carries exactly this label as one the user gave. */
bool UserLabelTaken(std::span<const MapEntry> givens, const SketchObject* self, std::string_view label) {
  for (const MapEntry& e : givens) {
    const SketchObject* g = e.object;
    if (g && g != self && g->label.origin == kLabelTyped && LabelText(g) == label) return true;
  }
  return false;
}

}  // namespace

bool IsAssumedGiven(const SketchObject* object) { return object && (object->label.flags & kLabelAutoMatch) != 0; }

/*
** A stable partition through a copy of the map, so that a tool read from a
** file with many givens costs one pass; short of memory, the entries are
** moved in place one by one instead.
*/
void SortAssumedFirst(Sketch* tool) {
  if (!tool || !tool->givensMap || tool->givenCount < 2) return;
  GivenEntry* map = tool->givensMap;
  size_t n = static_cast<size_t>(tool->givenCount);
  auto assumed = [&](const GivenEntry& e) { return IsAssumedGiven(ObjectFromHandle(e.object)); };
  auto* copy = static_cast<GivenEntry*>(EngineAlloc(n * sizeof(GivenEntry), 0));
  if (copy) {
    std::memcpy(copy, map, n * sizeof(GivenEntry));
    size_t at = 0;
    for (size_t i = 0; i < n; ++i) {
      if (assumed(copy[i])) map[at++] = copy[i];
    }
    for (size_t i = 0; i < n; ++i) {
      if (!assumed(copy[i])) map[at++] = copy[i];
    }
    EngineFree(copy);
    return;
  }
  size_t front = 0;
  for (size_t i = 0; i < n; ++i) {
    if (!assumed(map[i])) continue;
    GivenEntry moved = map[i];
    std::memmove(map + front + 1, map + front, (i - front) * sizeof(GivenEntry));
    map[front++] = moved;
  }
}

void RelabelGivenPlaceholders(std::span<const MapEntry> givens) {
  bool systemAssumed = false;
  for (size_t i = givens.size(); i-- > 0;) {
    SketchObject* g = givens[i].object;
    if (!g) continue;
    if (!systemAssumed && g->type == kCoordinateSystemType) {
      g->label.flags |= kLabelAutoMatch;
      systemAssumed = true;
    }
    if (g->label.origin >= kLabelLetter) continue;
    char label[kLabelBytes];
    // A sequence runs through its letters and then their rounds, so it soon passes every taken label.
    for (int32_t tries = 0; tries < 1024; ++tries) {
      NextSequenceLabel(LabelSequenceOf(g), label, sizeof label);
      if (!UserLabelTaken(givens, g, label)) break;
    }
    if (StoreLabelText(g, label) == kResultOk) g->label.origin = kLabelLetter;
  }
}

ResultCode CopyObjectsToSketch(std::span<const RoleEntry> roles, bool copy, int32_t givenCount, const char* name,
                               Sketch** out) {
  *out = nullptr;
  Sketch* source = CurrentPage();
  int32_t count = static_cast<int32_t>(roles.size());
  if (!source || count == 0 || givenCount < 0 || givenCount > count || count > kMaxMappedObjects) {
    return kResultDamaged;
  }
  TemporarySource installed(source, roles, givenCount);
  if (!installed.ready()) return kResultOutOfMemory;
  Sketch* tool = NewSketch(0, nullptr);
  if (!tool) return kResultOutOfMemory;
  ResultCode result = SetSketchName(tool, name, kToolNameMaxCharacters);
  ConstructionMapping m;
  if (!result && !BeginMapping(&m, source, false, false)) result = kResultOutOfMemory;
  if (result) {
    DisposeSketch(tool);
    return result;
  }
  {
    ScopedCurrentPage page(tool);
    tool->creationContext = copy ? kCreateCopyingForClipboard : kCreateDefiningTool;
    for (int32_t i = 0; i < count && !result; ++i) {
      const RoleEntry& role = roles[i];
      HiddenForCopy hidden(role.object, role.hidden);
      SketchObject* made = nullptr;
      if (i < givenCount) {
        result = CreateGivenPlaceholder(&m, i, &made, copy);
        if (made && !copy) made->type = role.requiredType;
        continue;
      }
      if (i == givenCount) RelabelGivenPlaceholders({m.map, static_cast<size_t>(givenCount)});
      result = InstantiateStoredObject(&m, role.object, &made);
    }
    tool->creationContext = kCreateStoredConstruction;
    if (!result && !InstallArrays(tool, m, roles, givenCount)) result = kResultOutOfMemory;
    if (!result) SortAssumedFirst(tool);
  }
  EndMapping(&m, false);
  if (result) {
    DisposeSketch(tool);
    return result;
  }
  *out = tool;
  return kResultOk;
}

/*
** Nothing may keep the tool once it is gone: the Script View forgets it,
** and a construction tool using it gives way to the default tool.
*/
void FreeStoredConstruction(Sketch* sketch) {
  if (!sketch) return;
  ForgetCurrentTool(sketch);
  if (ConstructionToolSketch() == sketch) {
    SelectDefaultTool();
    if (ConstructionToolSketch() == sketch) SelectTool(kToolTranslateArrow);
  }
  DisposeSketch(sketch);
}
