#include "core/model/motion_state.h"

#include "core/base/screen_rects.h"
#include "core/model/sketch.h"

uint16_t g_runningModes = 0;

/*
** The page's tick task unqueued, the page pointer, no deadlines, empty
** controller and moving lists and an empty moving rectangle.
*/
void InitSketchMotionRecord(Sketch* page) {
  SketchMotionRecord& m = page->motion;
  m = SketchMotionRecord{};
  m.page = page;
  EmptyRect(&m.movingRect);
}
