# emulated.cmake -- the core's tests, the palette rows and the recorded run again on emulated
# lesser x86-64 CPUs (qemu-user), so that the paths this machine would never choose run on
# every test run, and the dispatch is seen choosing them:
#   qemu64   SSE2 only, the oldest x86-64
#   Nehalem  up to SSE4.2, no AVX
#   Haswell  AVX2, no AVX-512
# qemu-x86_64 is looked up when the tests run, not when the tree is configured.
if(WIN32 OR CINDER_SANITIZE OR CINDER_TSAN OR NOT CMAKE_SYSTEM_PROCESSOR STREQUAL "x86_64")
  return()
endif()

# The renderer's "kernels:" line each CPU should give.
set(CINDER_EMULATED_CPUS qemu64 Nehalem Haswell)
set(CINDER_KERNELS_qemu64 "burn sse2, palette rows plain, trig batches scalar")
set(CINDER_KERNELS_Nehalem "burn sse2, palette rows plain, trig batches scalar")
set(CINDER_KERNELS_Haswell "burn avx2, palette rows plain, trig batches scalar")

foreach(cpu IN LISTS CINDER_EMULATED_CPUS)
  set(binaries sim_tests support_tests)
  foreach(binary IN LISTS binaries)
    add_test(NAME emulated_${cpu}.${binary} COMMAND qemu-x86_64 -cpu ${cpu} $<TARGET_FILE:${binary}> --gtest_brief=1)
  endforeach()
  add_test(NAME emulated_${cpu}.palette_rows
    COMMAND qemu-x86_64 -cpu ${cpu} $<TARGET_FILE:platform_tests> --gtest_brief=1
            --gtest_filter=PaletteRows.*:PaletteBlit.*)
  add_test(NAME emulated_${cpu}.recorded_run
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/render_on_cpu.sh $<TARGET_FILE:cinderwick-render> ${cpu}
            "${CINDER_KERNELS_${cpu}}")
endforeach()

# Emulation is some five times slower than the machine; the test binaries choose their
# kernels themselves, and the platform ones need a video driver that needs no screen.
get_property(emulated_tests DIRECTORY PROPERTY TESTS)
list(FILTER emulated_tests INCLUDE REGEX "^emulated_")
if(emulated_tests)
  set_tests_properties(${emulated_tests} PROPERTIES TIMEOUT 600
    ENVIRONMENT "SDL_VIDEODRIVER=offscreen;SDL_AUDIODRIVER=dummy")
endif()
