#include "interact/toolfolder/tool_menus.h"

#include <cstddef>
#include <string_view>

#include "core/base/engine_memory.h"
#include "core/base/string_lists.h"
#include "core/base/utf8_text.h"
#include "core/base/work_array.h"
#include "core/document/document_layout.h"
#include "core/document/page_stream.h"
#include "core/document/sketch_document.h"
#include "core/model/sketch.h"
#include "core/services/engine_alerts.h"
#include "core/services/ui_services.h"
#include "interact/docoptions/document_options.h"
#include "interact/toolbox/toolbox.h"
#include "interact/toolfolder/tool_folder.h"
#include "interact/tools/stored_construction.h"
#include "interact/tools/tool_list.h"

namespace {

// Texts of string list 3.
constexpr int kMenuList = 3;
enum MenuText : int {
  kTextCreate = 3,               // "创建新工具..."
  kTextOptions = 4,              // "工具选项..."
  kTextShowScript = 5,           // "显示脚本视图"
  kTextHideScript = 6,           // "隐藏脚本视图"
  kTextThisDocument = 11,        // "-- 这篇文档 --"
  kTextOtherDocuments = 12,      // "-- 其他文档 --"
  kTextToolFolder = 13,          // "-- 工具文件夹 --"
  kTextOtherDocumentsCopy = 14,  // the same, copy mode
  kTextToolFolderCopy = 15,
  kTextNoTools = 16,             // "没有可用的工具"
};

// Item types of AppendPopupMenuItem.
enum PopupItemType : int32_t {
  kPopupSeparator = 0,
  kPopupGreyed = 1,
  kPopupEnabled = 3,
};

constexpr int kProgressCopying = 3;  // string list 19: "Copying..."
constexpr size_t kToolNameBytes = 4 * kToolMenuNameCharacters + 1;
constexpr size_t kTitleBytes = 4 * kToolMenuTitleCharacters + 1;
constexpr size_t kDocumentTitleBytes = 1024;

/* The open documents in the window side's order. */
using Documents = WorkArray<SketchDocument*, 8>;

void CollectDocument(SketchDocument* document, Sketch* /*page*/, void* data) {
  auto* documents = static_cast<Documents*>(data);
  if (document) documents->Push(document);
}

/* The open documents other than the active one that have tools. */
void OtherDocumentsWithTools(Documents* out) {
  Documents all;
  ForEachDocument(CollectDocument, &all);
  for (size_t i = 0; i < all.Size(); ++i) {
    SketchDocument* d = all[i];
    if (d != g_currentSketch.frontDocument && ToolCount(d->tools) > 0) out->Push(d);
  }
}

/* Whether the list is still one of the program's: the active document's, another open one's or a Tool Folder list. */
bool ListIsAlive(const ToolList* list) {
  if (!list) return false;
  if (g_currentSketch.frontDocument && g_currentSketch.frontDocument->tools == list) return true;
  for (int32_t i = 0; i < ToolFolderCount(); ++i) {
    if (ToolFolderAt(i)->tools == list) return true;
  }
  Documents all;
  ForEachDocument(CollectDocument, &all);
  for (size_t i = 0; i < all.Size(); ++i) {
    if (all[i]->tools == list) return true;
  }
  return false;
}

/* Builds one menu: appends to the pop-up and records every id with what it stands for. */
class MenuBuilder {
 public:
  MenuBuilder(void* menu, CustomToolMenuList* list, int32_t* nextId) : menu_(menu), list_(list), nextId_(nextId) {}

  bool failed() const { return failed_; }
  bool empty() const { return topItems_ == 0; }

  /* An item of the top menu or a submenu; enabled items take an id and are recorded. */
  void Item(void* into, const char* text, bool enabled, bool checked, ToolList* source, int32_t value) {
    if (failed_) return;
    int32_t id = 0;
    if (!AppendPopupMenuItem(into, enabled ? kPopupEnabled : kPopupGreyed, text, checked ? 1 : 0, 0,
                             enabled ? nextId_ : nullptr, enabled ? &id : nullptr)) {
      failed_ = true;
      return;
    }
    if (into == menu_) ++topItems_;
    if (enabled && !Record(id, source, value)) failed_ = true;
  }

  void Separator() {
    if (failed_) return;
    if (!AppendPopupMenuItem(menu_, kPopupSeparator, nullptr, 0, 0, nullptr, nullptr)) failed_ = true;
    ++topItems_;
  }

  /* A section's header, after a separator when the menu has items already. */
  void Header(int item) {
    if (!empty()) Separator();
    Item(menu_, ListString(kMenuList, item).data(), false, false, nullptr, 0);
  }

  /* The tools of a list as entries of a menu; in mode 0 the current custom tool is checked. */
  void Tools(void* into, ToolList* tools) {
    ToolList* current = nullptr;
    int32_t currentIndex = -1;
    bool checks = list_->mode == kToolMenuToolbox && GetCurrentCustomTool(&current, &currentIndex);
    for (int32_t i = 0; i < ToolCount(tools) && !failed_; ++i) {
      char name[kToolNameBytes];
      GetToolName(tools, i, name, sizeof name);
      name[Utf8PrefixBytes(name, kToolMenuNameCharacters)] = '\0';
      Item(into, name, true, checks && current == tools && currentIndex == i, tools, i);
    }
  }

  /* A submenu titled by a document's title or a folder entry's name, holding its tools. */
  void Submenu(std::string_view name, ToolList* tools) {
    if (failed_) return;
    char title[kTitleBytes];
    ToolFolderDisplayName(name, title, sizeof title);
    void* sub = nullptr;
    if (!AppendPopupSubmenu(menu_, &sub, title) || !sub) {
      failed_ = true;
      return;
    }
    ++topItems_;
    Tools(sub, tools);
  }

 private:
  bool Record(int32_t id, ToolList* source, int32_t value) {
    if (list_->count == list_->capacity) {
      int32_t capacity = list_->capacity ? list_->capacity * 2 : 8;
      if (!EngineReallocT(&list_->items, sizeof(CustomToolMenuItem) * static_cast<size_t>(capacity), false)) {
        return false;
      }
      list_->capacity = capacity;
    }
    list_->items[list_->count++] = {id, source, value};
    return true;
  }

  void* menu_;
  CustomToolMenuList* list_;
  int32_t* nextId_;
  int32_t topItems_ = 0;
  bool failed_ = false;
};

/* Mode 0's fixed entries, the separator and the active document's tools under their header. */
void BuildToolboxPart(MenuBuilder& b, void* menu) {
  Sketch* front = FrontPage();
  bool any = AnyCustomToolsAvailable(false);
  b.Item(menu, ListString(kMenuList, kTextCreate).data(), front && front->selectionHead, false, nullptr,
         kToolMenuCreate);
  b.Item(menu, ListString(kMenuList, kTextOptions).data(), any && front, false, nullptr, kToolMenuOptions);
  int text = IsScriptViewVisible() ? kTextHideScript : kTextShowScript;
  b.Item(menu, ListString(kMenuList, text).data(), any, false, nullptr, kToolMenuScriptView);
  b.Header(kTextThisDocument);
  if (SketchDocument* active = g_currentSketch.frontDocument) b.Tools(menu, active->tools);
}

/* The other documents' and the Tool Folder's tools, each section under its header. */
void BuildSubmenus(MenuBuilder& b, bool copyMode) {
  Documents others;
  OtherDocumentsWithTools(&others);
  for (size_t i = 0; i < others.Size(); ++i) {
    if (i == 0) b.Header(copyMode ? kTextOtherDocumentsCopy : kTextOtherDocuments);
    char title[kDocumentTitleBytes] = "";
    GetDocumentTitle(others[i], title, sizeof title);
    b.Submenu(title, others[i]->tools);
  }
  bool headed = false;
  for (int32_t i = 0; i < ToolFolderCount(); ++i) {
    ToolFolderEntry* entry = ToolFolderAt(i);
    if (ToolCount(entry->tools) == 0) continue;
    if (!headed) b.Header(copyMode ? kTextToolFolderCopy : kTextToolFolder);
    headed = true;
    b.Submenu(entry->displayName, entry->tools);
  }
}

/* A copy of a tool: written as a clip into memory and read back as a new stored construction. */
ResultCode CopyToolSketch(Sketch* tool, Sketch** copy) {
  ProgressRecord* progress = nullptr;
  BeginProgress(kProgressCopying, 0, 0, &progress);
  ResultCode result = CopySketchThroughMemory(tool, kStreamClip, nullptr, progress, copy);
  EndProgress(progress);
  return IsFatalError(result) ? result : kResultOk;
}

/* Mode 1: the tool goes into the target document as its last tool, flagged as copied in. */
bool CopyToolInto(ToolList* source, int32_t index, SketchDocument* target) {
  Sketch* tool = nullptr;
  if (ResultCode r = AcquireTool(source, index, &tool)) {
    ShowEngineAlert(r);
    return false;
  }
  Sketch* copy = nullptr;
  ResultCode r = CopyToolSketch(tool, &copy);
  ReleaseTool(source, index);
  if (!r) r = AttachDocumentItem(target, copy, kDocumentTools);
  if (r) {
    FreeStoredConstruction(copy);
    ShowEngineAlert(r);
    return false;
  }
  SetToolFlags(target->tools, ToolCount(target->tools) - 1, kToolChanged);
  return true;
}

/* Mode 0: a tool on the Toolbox's custom-tool entry. */
bool SelectMenuTool(ToolList* source, int32_t index, bool shift) {
  ToolboxPosition entry = FindToolboxTool(kToolCustomEntry);
  if (entry.group >= 0) SelectToolboxItem(entry.group, entry.item);
  if (!SelectCustomTool(source, index)) {
    SelectDefaultTool();
    return false;
  }
  if (shift) ShowScriptView(1);
  return true;
}

}  // namespace

CustomToolMenuList* NewCustomToolMenuList(int32_t mode) {
  auto* list = static_cast<CustomToolMenuList*>(EngineAlloc(sizeof(CustomToolMenuList), kAllocZeroFill));
  if (list) list->mode = mode == kToolMenuCopy ? kToolMenuCopy : kToolMenuToolbox;
  return list;
}

void FreeCustomToolMenuList(CustomToolMenuList* list) {
  if (!list) return;
  EngineFree(list->items);
  EngineFree(list);
}

bool AnyCustomToolsAvailable(bool excludeActive) {
  SketchDocument* active = g_currentSketch.frontDocument;
  if (!excludeActive && active && ToolCount(active->tools) > 0) return true;
  for (int32_t i = 0; i < ToolFolderCount(); ++i) {
    if (ToolCount(ToolFolderAt(i)->tools) > 0) return true;
  }
  Documents others;
  OtherDocumentsWithTools(&others);
  return others.Size() > 0;
}

bool BuildCustomToolMenu(void* menu, CustomToolMenuList** list, int32_t* nextId) {
  if (!*list) return false;
  bool copyMode = (*list)->mode == kToolMenuCopy;
  MenuBuilder b(menu, *list, nextId);
  if (!copyMode) BuildToolboxPart(b, menu);
  if (!copyMode || AnyCustomToolsAvailable(true)) {
    BuildSubmenus(b, copyMode);
  } else {
    b.Item(menu, ListString(kMenuList, kTextNoTools).data(), false, false, nullptr, 0);
  }
  if (!b.failed()) return true;
  FreeCustomToolMenuList(*list);
  *list = nullptr;
  return false;
}

bool ChooseCustomToolMenuItem(int32_t id, const CustomToolMenuList* list, SketchDocument* target, bool shift) {
  if (!list || id == 0) return false;
  const CustomToolMenuItem* item = nullptr;
  for (int32_t i = 0; i < list->count && !item; ++i) {
    if (list->items[i].id == id) item = &list->items[i];
  }
  if (!item) return false;
  if (!item->source) {
    if (list->mode != kToolMenuToolbox) return false;
    switch (item->value) {
      case kToolMenuCreate: CreateNewCustomTool(); break;
      case kToolMenuOptions: RunDocumentOptions(false); break;
      case kToolMenuScriptView: ShowScriptView(IsScriptViewVisible() ? 0 : 1); break;
      default: break;
    }
    return false;
  }
  // The list may have gone with its document while the menu was open.
  if (!ListIsAlive(item->source) || item->value < 0 || item->value >= ToolCount(item->source)) return false;
  if (list->mode == kToolMenuCopy) return target && CopyToolInto(item->source, item->value, target);
  return SelectMenuTool(item->source, item->value, shift);
}
