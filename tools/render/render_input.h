// render_input.h -- scripted input delivered through the real window and dialog procedures
#pragma once

#include <string>

#include "tools/render/render_options.h"

// Sends one scripted item to the main window or the control dialog as the user's key,
// click or typing would reach them. False with a message when a window is missing.
bool ApplyScriptedInput(const ScriptedInput& input, std::string& error);
