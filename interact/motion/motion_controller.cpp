/*
 * Keeps one operations row per controller type and creates, frees and queries controller records
 * through it; a type whose row has no init yields no controller. The record and its type data
 * share one zero-filled block, so a single free releases both, but anything the type owns outside
 * that block must go through the type's free operation first. ControllerDrivenObject hides whether
 * a type drives several objects or just the record's own.
 */
#include "interact/motion/motion_controller.h"

#include "core/base/engine_memory.h"
#include "interact/targets/action_buttons.h"

namespace {

// One row per controller type, filled by the motion controllers.
MotionControllerOps g_ops[kMotionControllerTypes] = {};

}  // namespace

const MotionControllerOps* GetMotionControllerOps(int32_t type) {
  return type >= 0 && type < kMotionControllerTypes ? &g_ops[type] : nullptr;
}

MotionControllerOps* MutableMotionControllerOps(int32_t type) {
  return type >= 0 && type < kMotionControllerTypes ? &g_ops[type] : nullptr;
}

void ResetMotionControllerOps() {
  for (MotionControllerOps& row : g_ops) row = MotionControllerOps{};
}

MotionController* NewMotionController(SketchObject* object, void* target, int32_t type, int32_t mode,
                                      int32_t forward, const double* speed) {
  const MotionControllerOps* ops = GetMotionControllerOps(type);
  if (!ops || !ops->init || ops->typeDataSize < 0) return nullptr;
  auto* c = static_cast<MotionController*>(
      EngineAlloc(sizeof(MotionController) + static_cast<size_t>(ops->typeDataSize), kAllocZeroFill));
  if (!c) return nullptr;
  c->temporaryLink = NotLinkedController();
  c->next = NotLinkedController();
  c->type = type;
  c->driven = object;
  // Runs last, so init finds the type, the driven object and both unlinked links already set.
  ops->init(c, target, type, mode, forward, speed);
  return c;
}

void FreeMotionController(MotionController* controller) {
  if (!controller) return;
  if (controller->startingButton) EndButtonRun(controller->startingButton);
  EngineFree(controller);
}

int32_t ControllerDrivenObject(MotionController* controller, int32_t index, SketchObject** object,
                               int32_t* valueDriven) {
  *object = nullptr;
  *valueDriven = 0;
  const MotionControllerOps* ops = GetMotionControllerOps(controller->type);
  if (ops && ops->drivenObject) return ops->drivenObject(controller, index, object, valueDriven);
  // Without the operation, index 0 answers 1 and index 1 answers 0, which ends the caller's count.
  if (index != 0 || !controller->driven) return 0;
  *object = controller->driven;
  return 1;
}
