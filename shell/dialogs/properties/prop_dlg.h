// CPropDlg: the object Properties sheet (dialog kind 4) over the engine's
// PropertyPageSet (interact/properties/property_pages.h): one page for each
// page kind the set holds records for, in a fixed order, captioned with the
// object's type and label. A pick in the sketch or a choice in the Object
// page's parents and children menus takes every page but the Object page
// down and builds them again for the new object.
#pragma once

#include <QSize>
#include <cstdint>

#include "core/services/field_record.h"
#include "shell/dialogs/dvl_prop_sheet.h"

struct PropertyPageSet;
struct SketchObject;
class QString;

// The tab control's id, whose area the Animation page grows.
inline constexpr int32_t kIdSheetTabs = 12320;
// The longest caption, in characters, before the label alone stands for the object.
inline constexpr int kPropertiesCaptionCharacters = 45;

class CPropDlg : public CDVLPropSheet {
  Q_OBJECT

 public:
  /* The sheet over the set, opening its page kind to open. */
  CPropDlg(PropertyPageSet* set, bool pick, bool hasCallback, FieldChangeCallback onChange);
  /* Deletes the pages; the page kind shown is stored in the set. */
  ~CPropDlg() override;

  PropertyPageSet* Set() const;
  /* The object shown: item 0 of the Object page. */
  SketchObject* Object() const;

  /*
  ** Adds a page for each page kind with records after the Object page (made
  ** when missing, else loaded again), in the order Label, Locus, Value,
  ** Animation, Hide/show, Move, Presentation, Scroll, Link, Iteration,
  ** Parameter, Table; the page of the kind becomes the front page when there
  ** is one, else the Object page; the caption follows the object.
  */
  void BuildPages(int32_t kind);
  /* The page shown is saved; every page but the Object page is taken out and deleted. */
  void RemovePages();
  void SuspendPages(bool suspend) override;

  /* Grows (or, negative, shrinks) the sheet; its tabs and buttons follow. Before it is shown, once it is. */
  void Grow(QSize delta);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void UpdateCaption();

  QSize pendingGrowth_;  // asked for before the sheet took its first size
};

/* The caption "^A 的属性" for the object; past 45 characters the label stands for ^A, past that the label alone. */
QString PropertiesCaption(SketchObject* object);

/* The control of each page's item; 0 for an item without one. */
int32_t PropFieldControlId(int32_t pageKind, int32_t item);

/* The text style dialog over a two-record block (the style record, the title); true on OK. */
bool RunTextStyleDialog(FieldRecord* block);

/* Registers the sheet as the window side's dialog of kind 4 (null: removes it). */
void InstallPropertiesSheet(bool install = true);
