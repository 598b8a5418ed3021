# mpfr.cmake -- the cinderwick_mpfr target (MPFR and GMP) when both are installed: the trig
# checks against MPFR and the generator of the trigonometry tables use it (native only).
include_guard(GLOBAL)
find_path(CINDER_MPFR_INCLUDE mpfr.h)
find_library(CINDER_MPFR_LIBRARY mpfr)
find_library(CINDER_GMP_LIBRARY gmp)
if(CINDER_MPFR_INCLUDE AND CINDER_MPFR_LIBRARY AND CINDER_GMP_LIBRARY)
  add_library(cinderwick_mpfr INTERFACE)
  target_include_directories(cinderwick_mpfr INTERFACE ${CINDER_MPFR_INCLUDE})
  target_link_libraries(cinderwick_mpfr INTERFACE ${CINDER_MPFR_LIBRARY} ${CINDER_GMP_LIBRARY})
else()
  # make test installs every package first; a tree for make run alone goes without.
  message(WARNING "MPFR not found: no trig checks against it and no table generator (tools/install-deps.sh checks installs libmpfr-dev)")
endif()
