/*
 * Connects the text layer to the core by running the installers of its parts in turn and by
 * writing function pointers into the core's table of layer hooks. The core then reaches labels,
 * label sequences, the editor's frame and caret, message templates and page charset translation
 * through that table. Since the hooks are plain assignments, filling them again leaves the same
 * table.
 */
#include "text/install_text.h"

#include "core/model/layer_hooks.h"
#include "text/editor/markup_editor.h"
#include "text/labels/applet_text_sources.h"
#include "text/labels/auto_labels.h"
#include "text/labels/captions.h"
#include "text/labels/charset_translation.h"
#include "text/labels/label_records.h"
#include "text/labels/old_caption_payload.h"
#include "text/labels/templates.h"
#include "text/labels/text_styles.h"
#include "text/merged/merged_text.h"
#include "text/sketch/caption_edit.h"
#include "text/sketch/text_styles.h"
#include "text/sketch/text_width.h"

void InstallTextEngine() {
  InstallTextLayerHooks();
  InstallCaptionKind();
  InstallSharedKindMethods();
  InstallCharsetTranslation();
  InstallCaptionEditing();
  InstallTextWidth();
  InstallTextStyleCommands();
  InstallMergedText();
  InstallOldTextReaders();
  InstallAppletTextSources();
}

namespace {

/* ExpandMessageTemplate as the core's layer hook calls it. */
size_t ExpandMessageTemplateHook(const char* pattern, char* buffer, const MessageArgument* arguments, int32_t count,
                                 size_t size) {
  // The core passes a pointer and a count where the expander takes a span. A null pattern is
  // expanded as an empty one, and a count of 0 or below gives an empty span, since -1 cast
  // straight to size_t would become a huge length.
  return ExpandMessageTemplate(pattern ? pattern : "", buffer,
                               std::span<const MessageArgument>(arguments, count > 0 ? static_cast<size_t>(count) : 0),
                               size);
}

}  // namespace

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
  hooks->ExpandMessageTemplate = ExpandMessageTemplateHook;
  hooks->TranslatePageCharset = TranslatePageCharset;
}
