// burn.cpp -- the burn pass that turns the 8-bit buffer into rising flame
#include "sim/burn.h"

#include "sim/random.h"

void BurnFire() { BurnFireReference(); }
