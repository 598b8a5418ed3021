# golden_run.sh -- the recorded run: 10000 particles through explosions, a comet, the
# emitter, noise, one leader chasing the pointer and gravity switched off. Any change to
# what the program draws or how its particles move changes these digests; a deliberate
# change records new ones (and says why in its commit). Every recorded digest of the tests
# lives here. Sourced by the renderer's tests (tests/e2e/render_e2e.sh,
# tests/emulated/render_on_cpu.sh).
golden_args=(--seed 1234 --start-time 2000000000 --frames 400 --particles 10000
  --input '50:explode=100,100;120:comet;200:emitter;260:perlin=1;300:multi=0;330:down;330:mouse=600,50;360:gravity=0')
# With the renderer's own thread count (the cores it may run on, at most 4).
golden_expected="buffer_sha256 45f03e363ad3ff695316a13a201ce3abefc5bdc989f1f55e6caa53c32541fbac particles_sha256 574cd968dc919e2a550ce8dabe409ee4f0df58417ef634dc1aaeb27461a8329b "
# With --threads N: one thread runs every round alone; four cut the particles into chunks
# and the burn into bands. Recorded at each count on its own; they draw the same bytes.
golden_thread_counts=(1 4)
declare -A golden_expected_at_threads=(
  [1]="buffer_sha256 45f03e363ad3ff695316a13a201ce3abefc5bdc989f1f55e6caa53c32541fbac particles_sha256 574cd968dc919e2a550ce8dabe409ee4f0df58417ef634dc1aaeb27461a8329b "
  [4]="buffer_sha256 45f03e363ad3ff695316a13a201ce3abefc5bdc989f1f55e6caa53c32541fbac particles_sha256 574cd968dc919e2a550ce8dabe409ee4f0df58417ef634dc1aaeb27461a8329b "
)
