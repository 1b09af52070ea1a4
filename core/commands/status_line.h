// The status-line provider: one replaceable record tells the window side
// what the status line should say. The pointer hints, the progress display
// and the selection summary each install their own provider when they want
// the line; the window side asks for the text when it refreshes the line.
#pragma once

#include <cstdint>

struct StatusProvider;

/* Builds the status text into a new engine block (*text; null for none). */
using StatusTextFn = void (*)(char** text, StatusProvider* provider);

// A caller-owned provider. The id changes only when the text must be rebuilt.
struct StatusProvider {
  StatusTextFn callback;
  int32_t id;
};

/*
** Makes the provider current unless the same callback and id are current
** already; marks the text stale and refreshes the status line at once (now)
** or through the status line's idle task.
*/
void SetStatusProvider(StatusProvider* provider, int32_t now);

/* When a provider is current, drops it, marks the text stale and refreshes as above. */
void ClearStatusProvider(int32_t now);

/* Drops the provider and marks the text stale without refreshing (start-up). */
void ResetStatusProvider();

/*
** Gives the status text (null when none) in *text, rebuilding it when it is
** stale: the cached text is freed and the current provider, if any, asked
** for a new one. Answers whether the text was rebuilt.
*/
bool GetStatusText(const char** text);

/* Frees the cached text (shut-down). */
void FreeStatusText();

/* The current provider, or null. */
StatusProvider* CurrentStatusProvider();
