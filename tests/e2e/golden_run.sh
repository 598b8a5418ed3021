# golden_run.sh -- the recorded run: 10000 particles through explosions, a comet, the
# emitter, noise, one leader chasing the pointer and gravity switched off. Any change to
# what the program draws or how its particles move changes these digests; a deliberate
# change records new ones (and says why in its commit). Every recorded digest of the tests
# lives here. Sourced by the renderer's tests (tests/e2e/render_e2e.sh,
# tests/emulated/render_on_cpu.sh).
golden_args=(--seed 1234 --start-time 2000000000 --frames 400 --particles 10000
  --input '50:explode=100,100;120:comet;200:emitter;260:perlin=1;300:multi=0;330:down;330:mouse=600,50;360:gravity=0')
# With the renderer's own thread count (the cores it may run on, at most 4).
golden_expected="buffer_sha256 44a181708d76cd3f672bbea7e9e6d7a102e926e89b5f956dd7c2ff18c5708adc particles_sha256 30dd09facafdb54b23cb85e06fcfe0a423e4e5cf31cd65689674ae871c295a1d "
# With --threads N: one thread runs every round alone; four cut the particles into chunks
# and the burn into bands. Recorded at each count on its own; they draw the same bytes.
golden_thread_counts=(1 4)
declare -A golden_expected_at_threads=(
  [1]="buffer_sha256 44a181708d76cd3f672bbea7e9e6d7a102e926e89b5f956dd7c2ff18c5708adc particles_sha256 30dd09facafdb54b23cb85e06fcfe0a423e4e5cf31cd65689674ae871c295a1d "
  [4]="buffer_sha256 44a181708d76cd3f672bbea7e9e6d7a102e926e89b5f956dd7c2ff18c5708adc particles_sha256 30dd09facafdb54b23cb85e06fcfe0a423e4e5cf31cd65689674ae871c295a1d "
)
