// DVLPropPage: the base of every page of the program's property sheets.
// A page shows an array of FieldRecords; its binding callback names the
// control of each field (0: none) for the page's kind. Every exchange of a
// page requires its real fields (an empty one is refused), and a save that
// refused nothing hands the sheet's field block to the sheet's change
// callback, reloading the page when the engine changed it.
#pragma once

#include <QWidget>
#include <cstdint>

#include "core/services/field_record.h"
#include "shell/controls/control_host.h"

class CDVLPropSheet;
class DataExchange;

class DVLPropPage : public QWidget, public ControlHost {
  Q_OBJECT

 public:
  // The control id of field i of a page of the kind; 0 when the field has none.
  using BindingCallback = int32_t (*)(int32_t pageKind, int32_t fieldIndex);

  /* A page without fields. */
  explicit DVLPropPage(int32_t templateId, QWidget* parent = nullptr);
  /* A page over fields (count of them) bound by the callback; context is what the page shows (an object). */
  DVLPropPage(int32_t templateId, FieldRecord* fields, void* context, BindingCallback bind, int32_t pageKind,
              int32_t fieldCount, QWidget* parent = nullptr);

  int32_t TemplateId() const { return templateId_; }
  int32_t PageKind() const { return pageKind_; }
  FieldRecord* Fields() const { return fields_; }
  int32_t FieldCount() const { return fieldCount_; }
  void* Context() const { return context_; }

  /* Opens the help topic, when there is one. */
  virtual void ShowHelp();
  virtual int32_t GetHelpTopic() const { return helpTopic_; }
  void SetHelpTopic(int32_t topic) { helpTopic_ = topic; }

  /*
  ** Every field with a control is exchanged in the exchange's direction,
  ** required; false when any was refused (every field is still visited).
  ** The page's kind becomes the current page kind first.
  */
  virtual bool ExchangeFields(DataExchange* exchange);
  /* ExchangeFields, failing the exchange on a refusal; after a save, the sheet's change callback. */
  virtual void DoDataExchange(DataExchange* exchange);

  /* The exchange of the page in one direction; false when an entry was refused. */
  bool UpdateData(bool save);
  /* The page comes to the front: its controls are loaded. */
  virtual bool OnSetActive();
  /* The page is left (another page, or OK): its controls are saved; false keeps it. */
  virtual bool OnKillActive();

  /* The sheet the page is in, or null. */
  CDVLPropSheet* Sheet() const;

  // ControlHost.
  bool LeavingDialog() const override;
  int32_t OnFieldsChanged() override { return 1; }
  int32_t HostHelpTopic() const override { return GetHelpTopic(); }

 private:
  int32_t templateId_;
  FieldRecord* fields_ = nullptr;
  void* context_ = nullptr;
  BindingCallback bind_ = nullptr;
  int32_t pageKind_ = 0;
  int32_t fieldCount_ = 0;
  int32_t helpTopic_ = 0;
};

/* The kind of the page that exchanged its fields last (the properties sheet rebuilds its pages by it). */
int32_t CurrentPageKind();
