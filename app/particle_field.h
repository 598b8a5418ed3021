// particle_field.h -- the control dialog's reading of its Particles field
#pragma once

#include <cstdint>

#include "platform/platform.h"

// The particle count the Particles field of `dialog` asks for: its text as an unsigned
// number (GetDlgItemInt), held at MAX_PARTICLES. Called by the dialog procedure at each
// change of the field's text.
int32_t ReadParticleField(HWND dialog);
