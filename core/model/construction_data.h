// The construction-data functions of the ConstructionCodeTable: small
// adapters that stream a construction's value block through the transfer
// context. The value movers of unit points and plotted points and the colour
// block of parametrically coloured images are complete here; the parameter
// blocks of transformations go through the converter the transformation kinds
// register, the path parameter and the button data through the plain movers
// until their kinds register their own entries (MutableConstructionOps).
#pragma once

#include <cstdint>

#include "core/base/result_code.h"

struct TransferContext;

// Unit points (rows 56-61): a block of 8-byte values.
ResultCode TransferEightByteValueBlock(TransferContext* context);
// Plotted points from values (rows 71, 72): a block of 16-byte values.
ResultCode TransferSixteenByteValueBlock(TransferContext* context);
// The parametrically coloured image (row 79): the 20-byte colour block, a
// 32-bit mode word and two doubles.
ResultCode StreamParamColorBlock(TransferContext* context);
// The point on a path (row 15): its path parameter.
ResultCode StreamPathParameter(TransferContext* context);
// The action button (row 66): its button data.
ResultCode StreamButtonData(TransferContext* context);

// Transformations with a parameter block: the converter of the block by
// transformation variant, registered by the transformation kinds.
using TransformParamsConverter = ResultCode (*)(TransferContext* context, int32_t variant);
void RegisterTransformParamsConverter(TransformParamsConverter converter);

ResultCode ConvertTransformParamsVariant1(TransferContext* context);
ResultCode ConvertTransformParamsVariant2(TransferContext* context);
ResultCode ConvertTransformParamsVariant3(TransferContext* context);
ResultCode ConvertTransformParamsVariant5(TransferContext* context);
ResultCode ConvertTransformParamsVariant6(TransferContext* context);
ResultCode ConvertTransformParamsVariant7(TransferContext* context);
ResultCode ConvertTransformParamsVariant8(TransferContext* context);
ResultCode ConvertTransformParamsVariant11(TransferContext* context);
ResultCode ConvertTransformParamsVariant14(TransferContext* context);
