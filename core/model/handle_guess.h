// Guessing by handle which object records a walk reads next. Along a chain
// of dependents the next object is known only once the one before it has
// been read, so no list or array tells it ahead, and on a page larger than
// the caches every object of such a walk waits on memory. But handles are
// given in creation order and a page's records are carved one after another
// in that order, so the objects a few handles on, in the direction the walk
// has been moving, are the ones it most likely reads next. A walk tells the
// guess each handle it reaches and fetches the lines it will read of the
// objects the guess names: what is fetched never changes a result, and a
// wrong guess costs a fetch and, for the near object, a read of its record.
#pragma once

#include <cstdint>

#include "core/base/prefetch.h"
#include "core/model/object_handle.h"
#include "core/model/sketch_object.h"

// Below this many objects in the process the records stay in a core's
// caches and a guess only costs its instructions.
inline constexpr uint32_t kGuessFromObjects = 4096;

class HandleGuess {
 public:
  // How far on the guess looks: the far object's record lines are asked
  // for, the near one's record (asked for kFar - kNear handles ago) is read
  // to ask for what it names.
  static constexpr uint32_t kFarHandles = 24;
  static constexpr uint32_t kNearHandles = 12;

  struct Guess {
    const SketchObject* far;   // null when the handle names no object
    const SketchObject* near;
  };

  /* On only when the process holds enough objects for their records to leave the caches. */
  HandleGuess() : on_(LiveObjectHandles() >= kGuessFromObjects) {}

  bool On() const { return on_; }

  /* The objects kFarHandles and kNearHandles on from handle, in the direction of the last step. */
  Guess Step(uint32_t handle) {
    bool up = handle >= last_;
    last_ = handle;
    return {Object(up ? handle + kFarHandles : handle - kFarHandles),
            Object(up ? handle + kNearHandles : handle - kNearHandles)};
  }

 private:
  /* The object of a handle, or null (none, the sentinel, a free slot, past the table). */
  static const SketchObject* Object(uint32_t handle) {
    if (handle >= ObjectHandleLimit()) return nullptr;
    const SketchObject* p = ObjectFromHandle(handle);
    return IsNotLinked(p) ? nullptr : p;
  }

  bool on_;
  uint32_t last_ = 0;
};

/*
** Fetches the walk fields (the first two lines' worth, wherever the record
** starts) and the label's shown flag (which the moving area's bounds ask
** for, on the line after them unless the record starts 16 bytes into a
** line) of every object a few handles ahead of a walk that goes up the
** construction order and also reads objects made beside the ones it reaches
** (a fan's still anchors, made just before their segments): each step asks
** for the records from where the last step stopped up to kAheadHandles on,
** at most kMostPerStep of them after a jump. A walk that goes down asks for
** nothing.
*/
class HandleRangeFetch {
 public:
  static constexpr uint32_t kAheadHandles = 24;
  static constexpr uint32_t kMostPerStep = 4;

  /* On only when the process holds enough objects for their records to leave the caches. */
  HandleRangeFetch() : on_(LiveObjectHandles() >= kGuessFromObjects) {}

  void Step(uint32_t handle) {
    if (!on_) return;
    uint32_t to = handle + kAheadHandles;
    if (to < handle || to >= ObjectHandleLimit()) to = ObjectHandleLimit() - 1;
    uint32_t from = next_ > handle ? next_ : handle + 1;
    if (from > to) return;
    if (to - from >= kMostPerStep) from = to - (kMostPerStep - 1);
    for (uint32_t h = from; h <= to; ++h) {
      const SketchObject* p = ObjectFromHandle(h);
      if (!p || IsNotLinked(p)) continue;
      const char* record = reinterpret_cast<const char*>(p);
      FetchLine(record);
      FetchLine(record + 64);
      FetchLine(record + 127);
      FetchLine(&p->label);
    }
    next_ = to + 1;
  }

 private:
  bool on_;
  uint32_t next_ = 0;
};
