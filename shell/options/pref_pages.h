// The six pages of the Preferences sheet (pref_dlg.h): units, colours,
// text, export, sampling and system. Each page shows one FieldRecord array
// of the preferences model (interact/preferences/preference_pages.h);
// PrefFieldControlId names the control of each record. Beside the records
// the units, colour and text pages show the shared apply-to boxes, the
// colour page its swatches, the sampling page the live maximum and the
// system page the math symbol font list, Reset and the colour menu.
#pragma once

#include <QPushButton>
#include <cstdint>

#include "shell/dialogs/dvl_prop_page.h"

class QCheckBox;
class QComboBox;
class QSlider;
struct PreferencePageBlock;

// The controls of the pages that carry no record.
enum PrefControlId : int32_t {
  kIdApplyCurrentPage = 1263,  // "当前画板"
  kIdApplyNewPages = 1264,     // "所有新建画板"
  kIdFirstSwatch = 1008,       // 1008-1015: the swatch of record id - 1005
  kIdLastSwatch = 1015,
  kIdMaxLocusSamples = 1258,
  kIdResetAll = 1260,
  kIdEditColourMenu = 1262,
  kIdSymbolFont = 1280,
};

// The help topics of the pages: item 21 + page kind of the help topics.
inline constexpr int32_t kFirstPrefPageTopic = 21;
inline constexpr int32_t kColourMenuTopic = 48;

/* The control of record index of a page kind; 0 for a record without one or outside the table. */
int32_t PrefFieldControlId(int32_t pageKind, int32_t index);

/*
** The page of a kind over its records, with its caption and help topic;
** null for a kind outside 0-5. The system page's Reset works on the block.
*/
DVLPropPage* MakePreferencePage(int32_t kind, FieldRecord* records, PreferencePageBlock* block);

// The colour page's swatch: a rectangle outlined in black and filled with
// its record's colour; a click opens the colour chooser on it.
class PrefColourSwatch : public QPushButton {
  Q_OBJECT

 public:
  PrefColourSwatch(FieldRecord* record, QWidget* parent);
  void ChooseColour();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  FieldRecord* record_;
};

// A page with the apply-to boxes: loading shows the model's scope, saving
// stores it, and a click that leaves neither box checked checks the other.
class PrefScopePage : public DVLPropPage {
  Q_OBJECT

 public:
  PrefScopePage(int32_t templateId, FieldRecord* records, int32_t kind, QWidget* parent = nullptr);
  bool ExchangeFields(DataExchange* exchange) override;

 protected:
  /* Adds the boxes under "应用于" to the page's layout. */
  QWidget* MakeScopeBoxes();

 private:
  void KeepOneChecked(QCheckBox* clicked, QCheckBox* other);

  QCheckBox* current_ = nullptr;
  QCheckBox* newPages_ = nullptr;
};
