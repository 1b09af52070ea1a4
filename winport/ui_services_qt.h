// The user-interface services table that the program installs for the engine.
#pragma once

/* Installs the platform's services table for the engine. */
void InstallPlatformUiServices();
