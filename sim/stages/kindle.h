// kindle.h -- fresh heat for the kindling row near the bottom of the buffer
#pragma once

// Rewrites columns 4 .. simWidth-5 of row simHeight-2 of lockInfo's buffer: a random walk
// along the row that builds on the row's previous values (perlinFire off; simWidth-7
// draws), or a row of fireNoise at time noiseTime, which advances by noiseStep first
// (perlinFire on; no draws). Called by the frame step once per drawn frame, after the
// particles and before BurnFire. Without a buffer (null bits) or with fewer than three
// rows it does nothing.
void KindleFire();
