// The page tick: a priority-0 idle task per page that drives motion frames,
// trace fading, the text caret and action-button timers in 16 ms frames.
#pragma once

#include <cstdint>

struct IdleTask;
struct Sketch;

inline constexpr uint32_t kTickFrameMs = 16;
inline constexpr uint32_t kTickLatenessMs = 100;

/* Queues the page's tick (priority 0) unless it is queued: due at once, late after 100 ms. */
void StartSketchTick(Sketch* page);

/* Stops the page's motion and removes its tick (every view of the front page is invalidated). */
void StopSketchTick(Sketch* page);

/* Runs the current page's tick once now when it is queued, optionally due at once. */
void RunSketchTickNow(bool resetDeadline);

/*
** The tick's callback (a null task means the current page's): nothing until
** the frame deadline has passed; then, with the page current, one frame: the
** next frame 16 ms ahead (plus the idle loop's extra delay for background
** pages when the preference slows them), lateness reported, a motion frame,
** a fade step when due, the caret and the button timers, and the page's
** invalid rectangle repainted (at once when it is not the front page).
** Answers whether the task stays queued.
*/
int32_t SketchTick(IdleTask* task, int32_t mode);

/* Whether the page's tick is queued. */
bool SketchTickActive(const Sketch* page);
