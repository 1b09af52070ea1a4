// Engine alerts: result and message codes shown to the user through the
// message table.
#pragma once

#include "core/result_code.h"

/*
** Shows the alert of a result or message code and returns the dialog's
** answer; codes 0 and 104 are never shown (answer 0).
*/
int ShowEngineAlert(ResultCode code);
