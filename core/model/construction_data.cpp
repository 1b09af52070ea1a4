#include "core/model/construction_data.h"

#include <cstring>

#include "core/model/transfer_context.h"

namespace {

TransformParamsConverter g_transformParams = nullptr;

constexpr uint32_t kColorModeBytes = 4;

/* The colour block: the mode word, then whole 8-byte items (the two doubles). */
void CopyColorBlock(void* destination, const void* source, uint32_t byteCount, int32_t direction) {
  uint32_t head = byteCount < kColorModeBytes ? byteCount : kColorModeBytes;
  std::memmove(destination, source, head);
  CopyEightByteValueItems(static_cast<uint8_t*>(destination) + head,
                          static_cast<const uint8_t*>(source) + head, byteCount - head, direction);
}

/*
** A transformation's parameter block through the registered converter.
** Until the transformation kinds register theirs, the block moves as plain
** bytes, which keeps it whole between memory forms.
*/
ResultCode ConvertTransformParamsOf(TransferContext* context, int32_t variant) {
  if (g_transformParams) return g_transformParams(context, variant);
  return TransferRawValueBlock(context);
}

}  // namespace

ResultCode TransferEightByteValueBlock(TransferContext* context) { return TransferRealValueBlock(context); }

ResultCode TransferSixteenByteValueBlock(TransferContext* context) {
  return TransferWholeValueBlock(context, true, CopySixteenByteValueItems);
}

ResultCode StreamParamColorBlock(TransferContext* context) {
  return TransferWholeValueBlock(context, false, CopyColorBlock);
}

/*
** Stand-in until the path kinds register the path row's parameter stream:
** the parameter moves as a block of doubles, which is the form of every path
** but the polygon's.
*/
ResultCode StreamPathParameter(TransferContext* context) { return TransferRealValueBlock(context); }

/*
** The button data as plain bytes; the buttons register their own entry for
** the handheld form of animate buttons.
*/
ResultCode StreamButtonData(TransferContext* context) { return TransferRawValueBlock(context); }

void RegisterTransformParamsConverter(TransformParamsConverter converter) { g_transformParams = converter; }

ResultCode ConvertTransformParamsVariant1(TransferContext* c) { return ConvertTransformParamsOf(c, 1); }
ResultCode ConvertTransformParamsVariant2(TransferContext* c) { return ConvertTransformParamsOf(c, 2); }
ResultCode ConvertTransformParamsVariant3(TransferContext* c) { return ConvertTransformParamsOf(c, 3); }
ResultCode ConvertTransformParamsVariant5(TransferContext* c) { return ConvertTransformParamsOf(c, 5); }
ResultCode ConvertTransformParamsVariant6(TransferContext* c) { return ConvertTransformParamsOf(c, 6); }
ResultCode ConvertTransformParamsVariant7(TransferContext* c) { return ConvertTransformParamsOf(c, 7); }
ResultCode ConvertTransformParamsVariant8(TransferContext* c) { return ConvertTransformParamsOf(c, 8); }
ResultCode ConvertTransformParamsVariant11(TransferContext* c) { return ConvertTransformParamsOf(c, 11); }
ResultCode ConvertTransformParamsVariant14(TransferContext* c) { return ConvertTransformParamsOf(c, 14); }
