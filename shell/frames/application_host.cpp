/*
 * Holds the one application pointer the frames share; it is borrowed, never deleted here.
 */
#include "shell/frames/application_host.h"

namespace shell {

namespace {

ApplicationHost* g_application = nullptr;

}  // namespace

ApplicationHost* Application() { return g_application; }

void SetApplication(ApplicationHost* application) { g_application = application; }

}  // namespace shell
