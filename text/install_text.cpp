#include "text/install_text.h"

#include "core/model/layer_hooks.h"
#include "text/auto_labels.h"
#include "text/label_records.h"
#include "text/markup_editor.h"

void InstallTextEngine() {
  InstallTextLayerHooks();
  // The text-like kinds' text entries are installed from here as they are built.
}

void InstallTextLayerHooks() {
  LayerHooks* hooks = MutableLayerHooks();
  hooks->InitObjectLabel = InitObjectLabel;
  hooks->ReleaseObjectLabel = ReleaseObjectLabel;
  hooks->PlaceLabel = PlaceLabel;
  hooks->InvalidateLabel = InvalidateLabel;
  hooks->GetLabelRect = GetLabelRect;
  hooks->DrawLabel = DrawLabel;
  hooks->InitLabelSequences = InitLabelSequences;
  hooks->GetEditorFrame = GetEditorFrame;
  hooks->BlinkEditorCaret = BlinkEditorCaret;
  hooks->TransferLabelText = TransferLabelText;
  hooks->TransferLabelSequence = TransferLabelSequence;
  hooks->TransferLabelSequences = TransferLabelSequences;
}
