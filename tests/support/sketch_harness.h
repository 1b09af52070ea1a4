// SketchHarness: the engine scripted as the window side drives it, with no
// window system. One document page, made the front page, with the window
// origin (0, 0) and the visible rectangle (0, 0, 800, 600), the factory
// preferences (base speed 0.6), the construction kinds and the interaction
// layer installed, the recording services (alerts, questions, menus,
// scrolling, status texts) with a tick clock that moves only when the
// script waits, and the engine's random generator seeded.
//
// Events go in through the entries the view calls (pointer presses, moves,
// releases and double clicks with their flags: 3 Shift, 0x10 Alt, 4 the
// right button), menu commands and idle passes; waiting advances the clock
// in 16 ms steps, an idle pass after each, so the page's tick runs its
// frames as it would in the program.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "core/base/geometry_types.h"
#include "interact/targets/pointer_point.h"
#include "tests/support/installed_kinds.h"
#include "tests/support/recording_ui.h"

struct Sketch;
struct SketchObject;

/* A free point at (x, y) on the current page, as the point tool makes it; null on failure. */
SketchObject* MakeFreePoint(double x, double y);

/*
** A parameter (type 62, or 63 distance and 64 angle) with a value and its
** settings: range, amount per step and its seconds, flags (bits 0-1 the
** direction, bit 2 in steps); null on failure.
*/
SketchObject* MakeParameter(double value, double low, double high, double amount, double seconds, uint16_t flags,
                            int32_t type = 62);

/* Links the objects through their scratch links in the order given; the first, or null. */
SketchObject* ChainOf(std::initializer_list<SketchObject*> objects);

/* An object of the construction on the parents with the value block's doubles, recomputed when new; null on failure. */
SketchObject* MakeObject(int32_t code, std::initializer_list<SketchObject*> parents,
                         std::initializer_list<double> values = {}, void* creationArgument = nullptr);

class SketchHarness {
 public:
  explicit SketchHarness(uint32_t seed = 1);
  ~SketchHarness();
  SketchHarness(const SketchHarness&) = delete;
  SketchHarness& operator=(const SketchHarness&) = delete;

  Sketch* page() { return page_; }
  RecordingUi& ui() { return ui_; }

  // Objects, made as the tools make them.
  SketchObject* Point(double x, double y) { return MakeFreePoint(x, y); }
  SketchObject* Build(int32_t code, std::initializer_list<SketchObject*> parents,
                      std::initializer_list<double> values = {}) {
    return MakeObject(code, parents, values);
  }

  // Events.
  void Press(int16_t x, int16_t y, int32_t flags = 0);
  void Move(int16_t x, int16_t y, int32_t flags = 0);
  void Release(int16_t x, int16_t y, int32_t flags = 0);
  void DoubleClick(int16_t x, int16_t y, int32_t flags = 0);
  /* A press and a release at the point, holdMs apart on the clock. */
  void Click(int16_t x, int16_t y, int32_t flags = 0, uint32_t holdMs = 100);
  /* Press at from, moves in steps toward to with a frame between them, release at to. */
  void Drag(PointerPoint from, PointerPoint to, int32_t steps = 4, int32_t flags = 0);
  /* Begins a drag of the objects from the point through the motion manager; false when it did not start. */
  bool BeginDrag(std::initializer_list<SketchObject*> objects, PointerPoint at, int32_t mode);
  /* Runs a menu entry's command. */
  int32_t Menu(int32_t entry);
  /* One idle pass; true while tasks stay queued. */
  bool Idle();
  /* Advances the clock by ms, an idle pass after every step of at most 16 ms. */
  void Wait(uint32_t ms);
  /* Advances the clock without running anything. */
  void AdvanceClock(uint32_t ms) { ui_.AdvanceTick(ms); }

  // Observables.
  static PointD PositionOf(const SketchObject* point);
  /* The selection, oldest first. */
  std::vector<SketchObject*> Selection() const;
  /* The records on the undo side of the page's chain. */
  int32_t UndoDepth() const;
  int32_t PointerStateNow() const;
  int32_t CountOfKind(int32_t kind) const;
  int32_t CountOfCode(int32_t code) const;

 private:
  RecordingUi ui_;
  InstalledKinds kinds_;
  Sketch* page_ = nullptr;
  Sketch* previous_ = nullptr;
};
